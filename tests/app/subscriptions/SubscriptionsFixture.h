/*
 * Sets up a running test service with an operator account, a second device called the holder, and
 * three channels whose identifier modes are "off", "optional" and "required", then builds an
 * AppModel over a temporary folder, a recording center, an in-memory token store and defaults, and
 * registers its device. SetUp's order matters: the service must be started before anything is
 * added, and the account and holder must exist before channel() uses their ids. Tests open an
 * AddCodeDialog on the model, find its widgets by object name through part(), fill fields, click
 * buttons and wait until the dialog is no longer busy.
 */
#pragma once

#include "app/inbox/InboxOverview.h"
#include "app/subscriptions/AddCodeDialog.h"
#include "core/api/APIClient.h"
#include "core/device/DeviceStore.h"
#include "tests/app/model/ModelFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelimo::testing {

// A keyring that cannot be read.
class LockedTokenStore final : public TokenStore {
public:
    // Reports the keyring as unavailable, fails every save and ignores clear; pass it to
    // makeModel() for a model whose token cannot be read.
    TokenLoad load() const override { return TokenLoad::unavailable(); }
    bool save(const std::string&) override { return false; }
    void clear() override {}
};

// The stand-in with channels of the three identifier modes (a member of each already holds
// "taken@x.kr"), an operator account, and a model whose device is registered.
class SubscriptionsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.start();
        operatorAccount = service.addAccount("op@pelimo.app", "pw123456");
        holder = service.addDevice("ios", "다른 사람");
        off = channel("NEWS2024", "off");
        optional = channel("BADMIN10", "optional", "동호회 이메일을 입력해 주세요");
        required = channel("BOOKCLUB", "required", "<b>회원 번호</b>를 입력해 주세요");
        // The model is built only after the channels exist, so whatever it loads at start sees all
        // three.
        model = makeModel(tokens);
        registerDevice();
    }

    std::unique_ptr<AppModel> makeModel(std::shared_ptr<TokenStore> store)
    {
        // Only the token store varies between models; the service, folder, center and defaults are
        // the fixture's own, so a second model made in a test works over the same ones.
        auto made = std::make_unique<AppModel>(setupFor(service, folder, center, std::move(store), defaults));
        return made;
    }

    // Registers this device (the keyring must be readable).
    std::string registerDevice()
    {
        const std::string token = model->device()->token();
        // deviceId stays empty until this runs; it is looked up on the service by the token the
        // model's device holds.
        service.withState([&](standin::State& state) { deviceId = state.deviceByToken(token)->id; });
        return deviceId;
    }

    standin::Channel channel(const std::string& code, const std::string& mode, std::optional<std::string> prompt = std::nullopt)
    {
        standin::Channel made = service.addChannel({.name = "채널 " + code,
                                                    .subscribeCode = code,
                                                    .externalIdMode = mode,
                                                    .externalIdPrompt = std::move(prompt),
                                                    .ownerAccountId = operatorAccount.id});
        service.subscribe(holder.id, made.id, std::string("taken@x.kr"));
        return made;
    }

    // This device's subscription to the channel.
    std::optional<standin::Subscription> mine(const standin::Channel& of)
    {
        std::optional<standin::Subscription> found;
        service.withState([&](standin::State& state) {
            // The empty check keeps a subscription whose device id is also empty from matching
            // before registerDevice() has run; on no match the result is nullopt.
            for (const auto& [id, s] : state.subscriptions)
                if (s.channelId == of.id && !deviceId.empty() && s.deviceId == deviceId)
                    found = s;
        });
        return found;
    }

    std::unique_ptr<AddCodeDialog> openDialog()
    {
        auto dialog = std::make_unique<AddCodeDialog>(*model);
        dialog->show();
        return dialog;
    }

    template <class T = QWidget>
    static T* part(QWidget* dialog, const char* name)
    {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        // A missing child is recorded as a non-fatal failure naming the object, and null is
        // returned so the test goes on.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QString shown(QWidget* dialog, const char* label)
    {
        QLabel* found = part<QLabel>(dialog, label);
        // Gives an empty string when the label is missing or hidden relative to the dialog, so
        // tests can compare the visible text directly.
        return found && found->isVisibleTo(dialog) ? found->text() : QString();
    }

    // Presses "연결" with what the field holds and waits for the answer.
    static void connectCode(AddCodeDialog* dialog)
    {
        QPushButton* connect = part<QPushButton>(dialog, "connectButton");
        // ASSERT_ inside a void helper returns only from the helper; the calling test continues
        // after a failure here.
        ASSERT_TRUE(connect->isEnabled());
        connect->click();
        ASSERT_TRUE(waitFor([&] { return !dialog->busy(); }));
    }

    static void enterCode(AddCodeDialog* dialog, const QString& code)
    {
        part<QLineEdit>(dialog, "codeField")->setText(code);
        connectCode(dialog);
    }

    static void submitIdentifier(AddCodeDialog* dialog, const QString& id)
    {
        part<QLineEdit>(dialog, "idField")->setText(id);
        part<QPushButton>(dialog, "idButton")->click();
        ASSERT_TRUE(waitFor([&] { return !dialog->busy(); }));
    }

    // The open duplicate question, once it is shown.
    static QMessageBox* question(QWidget* dialog, const char* name)
    {
        QMessageBox* box = nullptr;
        // Waits up to waitFor's default time; if the box never shows, the result may be null or a
        // box that is still hidden.
        waitFor([&] {
            box = dialog->findChild<QMessageBox*>(QString::fromLatin1(name));
            return box && box->isVisible();
        });
        return box;
    }

    // Writes a screenshot beside the test program.
    static void screenshot(QWidget* widget, const QString& name)
    {
        // Pending events are run first so layout and painting are done before the grab; the file
        // goes to the current working directory.
        QApplication::processEvents();
        widget->grab().save(QDir::current().filePath(name + QStringLiteral(".png")));
    }

    standin::Service service;
    standin::ConsoleAccount operatorAccount;
    standin::Device holder;
    standin::Channel off;
    standin::Channel optional;
    standin::Channel required;
    QTemporaryDir folder;
    RecordingCenter center;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
    // Declared after the folder, center, token store and defaults, so it is destroyed before all
    // of them.
    std::unique_ptr<AppModel> model;
    std::string deviceId;
};

} // namespace pelimo::testing
