/*
 * Tests ExternalIDEditorModel, which submits an external ID for a subscription through an
 * ExternalIDBinding on a thread pool and exposes the result as a step. The first test blocks the
 * binder on a promise to show that a cancelled attempt's late answer is discarded. The fixture
 * tests use the AppModel's own editor against standin::Service, on channels whose external-ID mode
 * is optional or required, and check both the resulting step and the requests the service
 * recorded.
 */
#include "tests/app/model/ModelFixture.h"

#include "app/model/ExternalIDEditorModel.h"
#include "core/device/DeviceStore.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <future>

namespace pelimo {
namespace {

using testing::RecordingCenter;
using testing::waitFor;

// A binder whose answer the test gives when it likes.
class GatedBinder final : public ExternalIDBinding {
public:
    // Runs on the pool thread: it counts the call, then blocks until the test fulfils `answer`, so
    // the test decides when the submission returns.
    SubmitIDOutcome submitExternalID(const BindTarget&, const std::string&, bool) override
    {
        ++calls;
        return answer.get_future().get();
    }
    bool requestRelease(const std::string&, const std::string&) override { return true; }

    std::promise<SubmitIDOutcome> answer;
    // Atomic because the pool thread increments it while the test thread reads it inside waitFor.
    std::atomic<int> calls{0};
};

TEST(ExternalIDEditorModel, CancelledAttemptsLateAnswerIsDropped)
{
    QThreadPool pool;
    auto binder = std::make_shared<GatedBinder>();
    ExternalIDEditorModel editor(binder, &pool);
    QSignalSpy changed(&editor, &ExternalIDEditorModel::stepChanged);

    auto submitting = editor.submit({"sub-1", std::nullopt}, "me@x.kr");
    EXPECT_EQ(editor.step(), ExternalIDStep::working());
    // Waiting for the call makes sure the binder is already blocked before cancel(), so the cancel
    // hits an attempt that is in flight.
    ASSERT_TRUE(waitFor([&] { return binder->calls == 1; }));
    editor.cancel();
    EXPECT_EQ(editor.step(), ExternalIDStep::idle());

    binder->answer.set_value(SubmitIDOutcome::duplicate(false));
    // Releases the blocked submission with a duplicate answer and lets the coroutine finish; the
    // step must still read idle afterwards.
    QCoro::waitFor(submitting);
    // The user dismissed it: the duplicate question does not come back.
    EXPECT_EQ(editor.step(), ExternalIDStep::idle());
    // Exactly two changes: working on submit and idle on cancel; the dropped answer emits nothing.
    EXPECT_EQ(changed.count(), 2); // working, idle
}

class ExternalIDEditorOnService : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.start();
        model = std::make_unique<AppModel>(testing::setupFor(service, folder, center, tokens, defaults));
        // Finds the id the service gave the device holding this model's token, so the fixture can
        // subscribe that device to channels.
        const std::string token = model->device()->token();
        service.withState([&](standin::State& state) { deviceId = state.deviceByToken(token)->id; });
    }

    // This device's subscription to a channel in `mode` where another member holds "taken@x.kr".
    BindTarget subscriptionIn(const std::string& mode)
    {
        standin::Channel channel;
        channel.name = mode;
        channel.externalIdMode = mode;
        channel = service.addChannel(channel);
        service.subscribe(service.addDevice("ios").id, channel.id, "taken@x.kr");
        // The target pairs this device's new subscription id with the channel's subscribe code.
        return {service.subscribe(deviceId, channel.id).id, channel.subscribeCode};
    }

    standin::Service service;
    QTemporaryDir folder;
    RecordingCenter center;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
    std::unique_ptr<AppModel> model;
    std::string deviceId;
};

TEST_F(ExternalIDEditorOnService, OneEditorMadeOnFirstUse)
{
    // No editor child exists until idEditor() is first called, and later calls return that same
    // object.
    EXPECT_EQ(model->findChild<ExternalIDEditorModel*>(), nullptr);
    ExternalIDEditorModel& first = model->idEditor();
    EXPECT_EQ(&model->idEditor(), &first);
}

TEST_F(ExternalIDEditorOnService, DuplicateConfirmedThenBound)
{
    ExternalIDEditorModel& editor = model->idEditor();
    const BindTarget target = subscriptionIn("optional");
    QCoro::waitFor(editor.submit(target, "taken@x.kr"));
    EXPECT_EQ(editor.step(), ExternalIDStep::confirmDuplicate("taken@x.kr"));
    // In an optional channel a duplicate is only a question: confirming resends the PUT, so two
    // PUTs are recorded, the first without confirm_duplicate and the second with it set to true.
    QCoro::waitFor(editor.confirmDuplicate());
    EXPECT_EQ(editor.step(), ExternalIDStep::done());
    const auto binds = service.requestsTo("PUT", "/v1/subscriptions/" + target.subscriptionID + "/external");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_FALSE(binds[0].json().contains("confirm_duplicate"));
    EXPECT_EQ(binds[1].json().value("confirm_duplicate", false), true);
}

TEST_F(ExternalIDEditorOnService, RequiredChannelBlocksAndReleaseIsAsked)
{
    ExternalIDEditorModel& editor = model->idEditor();
    const BindTarget target = subscriptionIn("required");
    QCoro::waitFor(editor.submit(target, "taken@x.kr"));
    EXPECT_EQ(editor.step(), ExternalIDStep::blockedRequired("taken@x.kr", false));
    // From blockedRequired, confirmDuplicate changes nothing, because a required channel cannot
    // take a duplicate.
    QCoro::waitFor(editor.confirmDuplicate()); // not from this step
    EXPECT_EQ(editor.step(), ExternalIDStep::blockedRequired("taken@x.kr", false));
    // Asking for a release posts one release request and sets the step's flag to true, keeping the
    // same ID.
    QCoro::waitFor(editor.requestRelease());
    EXPECT_EQ(editor.step(), ExternalIDStep::blockedRequired("taken@x.kr", true));
    EXPECT_EQ(service.requestsTo("POST", "/v1/external-release-requests").size(), 1u);
}

} // namespace
} // namespace pelimo
