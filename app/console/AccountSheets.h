#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pelimo {

class AccountStore;

// Signing in to a console account. What is typed goes to the store unchanged; the store's busy
// flag holds back the button and Return (the fields stay editable and "취소" still closes: the
// running attempt then only updates the store). Opening, switching to sign-up and cancelling
// clear the store's text.
class LoginSheet : public QDialog {
    Q_OBJECT
public:
    LoginSheet(AccountStore* account, QWidget* parent = nullptr);

    QLineEdit* emailField() const { return email_; }
    QLineEdit* passwordField() const { return password_; }
    QPushButton* confirmButton() const { return confirm_; }
    QLabel* messageLabel() const { return message_; }
    // The primary action: the log-in, when it may be sent.
    void submit();
    void switchToSignup();
    void cancel();

private:
    void update();

    AccountStore* account_;
    QLineEdit* email_;
    QLineEdit* password_;
    QLabel* message_;
    QPushButton* confirm_;
};

// Creating a console account: the password needs 8 or more characters (as the user sees them)
// and a matching confirmation; a mismatch shows in place of the store's text.
class SignupSheet : public QDialog {
    Q_OBJECT
public:
    SignupSheet(AccountStore* account, QWidget* parent = nullptr);

    QLineEdit* emailField() const { return email_; }
    QLineEdit* passwordField() const { return password_; }
    QLineEdit* confirmField() const { return confirm_; }
    QPushButton* signupButton() const { return signup_; }
    QLabel* messageLabel() const { return message_; }
    void submit();
    void switchToLogin();
    void cancel();

private:
    void update();

    AccountStore* account_;
    QLineEdit* email_;
    QLineEdit* password_;
    QLineEdit* confirm_;
    QLabel* message_;
    QPushButton* signup_;
};

// A new operated channel: a name (spaces and tabs trimmed) and an optional description. Success
// closes the sheet and calls `select` with the new channel's id, even when the sheet was closed
// by hand meanwhile.
class ChannelCreateSheet : public QDialog {
    Q_OBJECT
public:
    using Select = std::function<void(const std::string& channelId)>;

    ChannelCreateSheet(AccountStore* account, Select select, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QLineEdit* descriptionField() const { return description_; }
    QPushButton* createButton() const { return create_; }
    QLabel* messageLabel() const { return message_; }
    void submit();
    void cancel();

private:
    void update();

    AccountStore* account_;
    Select select_;
    QLineEdit* name_;
    QLineEdit* description_;
    QLabel* message_;
    QPushButton* create_;
};

} // namespace pelimo
