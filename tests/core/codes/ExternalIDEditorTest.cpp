/*
 * Drives ExternalIDEditor through its submit, confirm, release and cancel paths and checks the
 * step it reports after each service answer. Each exchange starts with submit or a follow-up
 * request that returns an attempt. complete then takes that attempt with the service's answer, and
 * returns false without touching the step when the attempt is no longer the latest. The two shared
 * targets differ only in whether they carry a subscription code, and that decides whether a
 * release request can be built.
 */
#include "core/codes/ExternalIDEditor.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using Step = ExternalIDStep;
using Outcome = SubmitIDOutcome;

// Both targets share the subscription id. Only this one carries a code, and the release tests
// expect that code back as subscribeCode.
const BindTarget withCode{"sub-1", "CLASS32"};
const BindTarget withoutCode{"sub-1", std::nullopt};

TEST(ExternalIDEditor, SubmissionOutcomeGivesStep)
{
    struct Case {
        const char* name;
        Outcome outcome;
        Step step;
    };
    const Case cases[] = {
        {"done", Outcome::done(), Step::done()},
        {"duplicate_allowed", Outcome::duplicate(false), Step::confirmDuplicate("me@x.kr")},
        {"duplicate_required", Outcome::duplicate(true), Step::blockedRequired("me@x.kr", false)},
        {"failed_with_message", Outcome::failed("식별자가 필요합니다."), Step::error("식별자가 필요합니다.")},
        {"failed_without_message", Outcome::failed(std::nullopt), Step::error(std::nullopt)},
    };
    // Each case gets a fresh editor, so each outcome is read from the working step that a plain
    // submit leaves, with the duplicate flag off. The id passed to submit is the one the
    // confirm-duplicate and blocked steps echo back.
    for (const Case& c : cases) {
        ExternalIDEditor editor;
        const auto attempt = editor.submit(withCode, "me@x.kr");
        EXPECT_EQ(editor.step(), Step::working()) << c.name;
        EXPECT_EQ(editor.target(), withCode) << c.name;
        EXPECT_EQ(attempt.target, withCode) << c.name;
        EXPECT_EQ(attempt.externalID, "me@x.kr") << c.name;
        EXPECT_FALSE(attempt.confirmDuplicate) << c.name;
        EXPECT_TRUE(editor.complete(attempt, c.outcome)) << c.name;
        EXPECT_EQ(editor.step(), c.step) << c.name;
    }
}

TEST(ExternalIDEditor, ConfirmDuplicateResendsWithTheFlag)
{
    ExternalIDEditor editor;
    // The id is passed with its surrounding blanks. The editor keeps it untrimmed, and the confirm
    // attempt and the later step repeat it exactly.
    editor.complete(editor.submit(withoutCode, "  kept as given "), Outcome::duplicate(false));
    const auto confirm = editor.confirmDuplicate();
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->confirmDuplicate);
    EXPECT_EQ(confirm->externalID, "  kept as given ");
    EXPECT_EQ(confirm->target, withoutCode);
    EXPECT_EQ(editor.step(), Step::working());
    // The service may still refuse; the step follows its answer.
    editor.complete(*confirm, Outcome::duplicate(false));
    EXPECT_EQ(editor.step(), Step::confirmDuplicate("  kept as given "));
    editor.complete(*editor.confirmDuplicate(), Outcome::done());
    EXPECT_EQ(editor.step(), Step::done());
}

TEST(ExternalIDEditor, ConfirmDuplicateOnlyFromItsStep)
{
    // Only the confirm-duplicate step yields a confirm attempt. Idle, blocked-required and
    // cancelled editors all give none, and asking leaves their step as it was.
    ExternalIDEditor idle;
    EXPECT_FALSE(idle.confirmDuplicate());

    ExternalIDEditor blocked;
    blocked.complete(blocked.submit(withCode, "a"), Outcome::duplicate(true));
    EXPECT_FALSE(blocked.confirmDuplicate());
    EXPECT_EQ(blocked.step(), Step::blockedRequired("a", false));

    ExternalIDEditor cancelled;
    cancelled.complete(cancelled.submit(withCode, "a"), Outcome::duplicate(false));
    cancelled.cancel();
    EXPECT_FALSE(cancelled.confirmDuplicate());
    EXPECT_EQ(cancelled.step(), Step::idle());
    EXPECT_EQ(cancelled.target(), std::nullopt);
}

TEST(ExternalIDEditor, ReleaseNeedsASubscriptionCode)
{
    struct Case {
        const char* name;
        BindTarget target;
        bool sent;
    };
    const Case cases[] = {
        {"code", withCode, true},
        {"no_code", withoutCode, false},
        {"empty_code", BindTarget{"sub-1", ""}, false},
    };
    // requestRelease needs the blocked step and a code that is present and non-empty. In every
    // case the step stays blocked with its mark off, because building a request changes nothing
    // until its answer arrives.
    for (const Case& c : cases) {
        ExternalIDEditor editor;
        editor.complete(editor.submit(c.target, "a"), Outcome::duplicate(true));
        const auto release = editor.requestRelease();
        EXPECT_EQ(release.has_value(), c.sent) << c.name;
        EXPECT_EQ(editor.step(), Step::blockedRequired("a", false)) << c.name;
        if (release) {
            EXPECT_EQ(release->subscribeCode, "CLASS32");
            EXPECT_EQ(release->externalID, "a");
        }
    }
}

TEST(ExternalIDEditor, ReleaseAnswers)
{
    ExternalIDEditor editor;
    // An accepted release sets the second value of blockedRequired. A later refused answer does
    // not clear it.
    editor.complete(editor.submit(withCode, "a"), Outcome::duplicate(true));
    // Refused: nothing changes.
    EXPECT_TRUE(editor.complete(*editor.requestRelease(), false));
    EXPECT_EQ(editor.step(), Step::blockedRequired("a", false));
    // Accepted: marked; a further request may be sent and keeps the mark.
    EXPECT_TRUE(editor.complete(*editor.requestRelease(), true));
    EXPECT_EQ(editor.step(), Step::blockedRequired("a", true));
    const auto again = editor.requestRelease();
    ASSERT_TRUE(again);
    editor.complete(*again, false);
    EXPECT_EQ(editor.step(), Step::blockedRequired("a", true));
    // Not from any other step.
    editor.complete(editor.submit(withCode, "b"), Outcome::done());
    EXPECT_FALSE(editor.requestRelease());
}

// The late answer of an attempt the user dismissed, or replaced with a newer one, is dropped.
TEST(ExternalIDEditor, StaleAnswersAreDropped)
{
    ExternalIDEditor cancelled;
    const auto first = cancelled.submit(withCode, "a");
    cancelled.cancel();
    EXPECT_FALSE(cancelled.complete(first, Outcome::duplicate(false)));
    EXPECT_EQ(cancelled.step(), Step::idle());

    // With two submits in flight only the newest counts. The older answer, arriving last, is
    // refused and the done step stands.
    ExternalIDEditor raced;
    const auto older = raced.submit(withCode, "a");
    const auto newer = raced.submit(withCode, "b");
    EXPECT_TRUE(raced.complete(newer, Outcome::done()));
    EXPECT_FALSE(raced.complete(older, Outcome::failed("늦은 답")));
    EXPECT_EQ(raced.step(), Step::done());

    // Cancelling also invalidates a pending release request, not only a submission.
    ExternalIDEditor release;
    release.complete(release.submit(withCode, "a"), Outcome::duplicate(true));
    const auto pending = release.requestRelease();
    release.cancel();
    EXPECT_FALSE(release.complete(*pending, true));
    EXPECT_EQ(release.step(), Step::idle());
}

TEST(ExternalIDEditor, SubmitWithConfirmationAlreadyGiven)
{
    ExternalIDEditor editor;
    // The third argument sets the duplicate flag on the first attempt itself, so the confirm step
    // is not needed.
    const auto attempt = editor.submit(withoutCode, "a", true);
    EXPECT_TRUE(attempt.confirmDuplicate);
}

} // namespace
} // namespace pelimo
