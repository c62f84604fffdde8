#pragma once

#include "core/cards/ReplyArea.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace pelimo {

class ChoicePill;
class ReplyTextEdit;
struct CardViewState;

// A row of choice pills laid out as a flow. Clicking an enabled pill asks to send that choice.
class ChoiceRowWidget : public QWidget {
    Q_OBJECT
public:
    ChoiceRowWidget(const ChoiceRowPlan& plan, QWidget* parent = nullptr);

    const ChoiceRowPlan& plan() const { return plan_; }
    // While a reply of the card is in flight every pill is disabled and the row dimmed.
    void setBusy(bool busy);
    QList<ChoicePill*> pills() const { return pills_; }

Q_SIGNALS:
    void choiceClicked(const QString& messageId, const QString& choice);

private:
    ChoiceRowPlan plan_;
    QList<ChoicePill*> pills_;
    bool busy_ = false;
};

// One reply area of a message card (under the root, or under a thread's bubbles), built from its
// plan. It keeps its widgets while the plan stays the same, so a feed reload does not take the
// text field's focus or its typed text; only the busy marks and the note change then.
class ReplyAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit ReplyAreaWidget(std::shared_ptr<CardViewState> state, QWidget* parent = nullptr);

    void apply(const ReplyAreaPlan& plan, bool busy, const QString& deadlineHint);
    // Another conversation's state: the next apply() builds the area afresh.
    void setState(std::shared_ptr<CardViewState> state)
    {
        state_ = std::move(state);
        builtPlan_.reset();
    }
    // Takes the note and the typed text again from the view state.
    void refreshFromState();

    const ReplyAreaPlan& plan() const { return plan_; }
    ChoiceRowWidget* choiceRow() const { return choiceRow_; }
    ReplyTextEdit* textEdit() const { return textEdit_; }
    QPushButton* sendButton() const { return sendButton_; }
    QLabel* noteLabel() const { return note_; }

Q_SIGNALS:
    void choiceClicked(const QString& messageId, const QString& choice);
    void textSubmitted(const QString& messageId);
    // The typed text changed the field's height.
    void heightChanged();

private:
    void rebuild(const QString& deadlineHint);
    void updateBusy();
    void updateSendButton();
    QWidget* makeAnsweredView();
    QWidget* makeFreeTextBlock(const QString& deadlineHint);
    QLabel* makeNoteLabel();

    std::shared_ptr<CardViewState> state_;
    std::optional<ReplyAreaPlan> builtPlan_;
    ReplyAreaPlan plan_;
    QString deadlineHint_;
    bool busy_ = false;

    ChoiceRowWidget* choiceRow_ = nullptr;
    ReplyTextEdit* textEdit_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace pelimo
