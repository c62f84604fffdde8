#pragma once

#include "core/cards/CardText.h"
#include "core/todo/Todo.h"

#include <QDialog>
#include <QTime>

#include <functional>
#include <optional>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace pelimo {

class TodoStore;

// The one sheet that creates or changes a to-do: adding (neither a draft nor a to-do), saving a
// message as a to-do (a draft) or editing (a to-do). It keeps its own copy of every value,
// builds the to-do on "추가"/"저장" (Return) and hands it to the store; "취소" (Escape) changes
// nothing. A window-modal dialog of 440 by 560.
class TodoAddSheet : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<Timestamp()>;

    static constexpr int sheetWidth = 440;
    static constexpr int sheetHeight = 560;
    // The longest title the field takes (what a backup keeps).
    static constexpr int maxTitleLength = 200;

    TodoAddSheet(TodoStore& store, std::optional<MessageDraft> draft, std::optional<Todo> editing,
                 QWidget* parent = nullptr, Clock clock = {});

    bool editMode() const { return editing_.has_value(); }

    // Builds the to-do from the sheet's values and saves it, then closes; does nothing while the
    // title is blank.
    void save();

    // The sheet's parts, for tests and screenshots.
    QLabel* caption() const { return caption_; }
    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QCheckBox* importantSwitch() const { return important_; }
    QCheckBox* dueSwitch() const { return dueOn_; }
    QCheckBox* dueTimeSwitch() const { return dueHasTime_; }
    QDateTimeEdit* duePicker() const { return dueAt_; }
    QCheckBox* reminderSwitch() const { return reminderOn_; }
    QDateTimeEdit* reminderPicker() const { return reminderAt_; }
    QLabel* reminderPastNote() const { return reminderPast_; }
    QLabel* sourceLine() const { return source_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    Timestamp now() const;
    void prefill();
    void setDue(const QDateTime& due);
    void updateDueVisibility();
    void updateReminderVisibility();
    void updateConfirm();
    void reminderSwitched(bool on);

    TodoStore& store_;
    std::optional<MessageDraft> draft_;
    std::optional<Todo> editing_;
    Clock clock_;
    bool prefilling_ = false;
    bool saved_ = false;

    QLabel* caption_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QCheckBox* important_ = nullptr;
    QCheckBox* dueOn_ = nullptr;
    QCheckBox* dueHasTime_ = nullptr;
    QWidget* dueDateRow_ = nullptr;
    QDateTimeEdit* dueAt_ = nullptr;
    // The due time while the picker shows the date only (it then holds midnight), put back when
    // "시각 포함" is ticked again.
    QTime dueTime_;
    QCheckBox* reminderOn_ = nullptr;
    QWidget* reminderRow_ = nullptr;
    QDateTimeEdit* reminderAt_ = nullptr;
    QLabel* reminderPast_ = nullptr;
    QLabel* source_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace pelimo
