#pragma once

#include "core/model/Timestamp.h"

#include <QDialog>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace pelimo {

class RemindBackend;

// Reminds the members who have not answered a question: how many, a prefilled title and body the
// operator may edit, and the send.
class RemindSheet : public QDialog
{
    Q_OBJECT
public:
    // The prefilled (title, body) of a message; the console's rule.
    using ReminderText = std::function<std::pair<std::string, std::string>(
        const std::optional<std::string>& title, const std::string& body, const std::optional<std::string>& deadline)>;

    RemindSheet(RemindBackend* backend, ReminderText reminderText, QWidget* parent = nullptr);

    static std::string deadlineText(Timestamp date);

    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* bodyEditor() const { return body_; }
    QLabel* heading() const { return heading_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* actionButton() const { return action_; }
    QStackedWidget* states() const { return states_; }
    bool prefilled() const { return prefilled_; }

    void prefill();
    void send();

private:
    void refresh();
    QCoro::Task<> performSend();

    QPointer<RemindBackend> backend_;
    ReminderText reminderText_;
    bool prefilled_ = false;
    bool sending_ = false;
    bool lastLoading_ = false;

    QStackedWidget* states_;
    QLabel* heading_;
    QLineEdit* title_;
    QPlainTextEdit* body_;
    QLabel* error_;
    QPushButton* action_;
};

} // namespace pelimo
