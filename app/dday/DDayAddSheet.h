#pragma once

#include "core/cards/CardText.h"
#include "core/dday/DDay.h"
// moc reads headers as C++17 and cannot parse <compare>, which the calendar needs.
#ifndef Q_MOC_RUN
#include "core/ddayscreen/DDayEditor.h"
#endif

#include <QDialog>

#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace pelimo {

class DDayIconPicker;
class DDayStoreModel;
class DDaySummaryRow;
class LunarDatePicker;
class ReminderLeadChips;
class SegmentedChoice;

// The sheet in which the user makes a new D-Day, saves a message as a D-Day (a draft), or edits
// one. 460 x 640, window-modal. Its state and rules are DDayEditorState and DDayEditor; saving
// hands the finished D-Day to the store and closes the sheet. "저장"/"추가" stays disabled while
// the title is blank, and, with a sentence saying why, while the lunar date does not exist or the
// reminder time cannot be formed.
class DDayAddSheet : public QDialog {
    Q_OBJECT
public:
    enum class Mode { create, draft, edit };

    static constexpr int width = 460;
    static constexpr int height = 640;

    DDayAddSheet(DDayStoreModel* store, std::optional<MessageDraft> draft, std::optional<DDay> editing,
                 QWidget* parent = nullptr);

    Mode mode() const;
    const DDayEditorState& state() const { return state_; }
    const std::optional<MessageDraft>& draft() const { return draft_; }

    // "디데이 편집", "디데이로 저장", "새 디데이".
    QString caption() const;
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLineEdit* titleField() const { return title_; }
    QLabel* blockMessage() const { return blockMessage_; }
    QCheckBox* reminderToggle() const { return reminderOn_; }
    QCheckBox* monthLastToggle() const { return monthLast_; }
    SegmentedChoice* calendarChoice() const { return calendarKind_; }
    SegmentedChoice* repeatChoice() const { return repeat_; }
    LunarDatePicker* lunarPicker() const { return lunar_; }
    ReminderLeadChips* leadChips() const { return leads_; }
    DDayIconPicker* iconPicker() const { return icons_; }
    QDateEdit* dateField() const { return date_; }
    QTimeEdit* timeField() const { return time_; }
    DDaySummaryRow* preview() const { return preview_; }
    QLabel* sourceNote() const { return sourceNote_; }
    QLabel* lunarFooter() const { return lunarFooter_; }

    // Runs "저장"/"추가": nothing while blocked; else upsert and close.
    void save();

private:
    void refresh();
    void changeState(const std::function<void(DDayEditorState&)>& change);
    Timestamp now() const;

    DDayStoreModel* store_;
    std::optional<MessageDraft> draft_;
    std::optional<DDay> editing_;
    DDayEditorState state_;
    bool refreshing_ = false;

    QLineEdit* title_;
    DDayIconPicker* icons_;
    SegmentedChoice* calendarKind_;
    SegmentedChoice* repeat_;
    QGroupBox* solarSection_;
    QDateEdit* date_;
    QCheckBox* monthLast_;
    QGroupBox* lunarSection_;
    LunarDatePicker* lunar_;
    QLabel* lunarFooter_;
    QCheckBox* reminderOn_;
    QWidget* reminderDetails_;
    ReminderLeadChips* leads_;
    QTimeEdit* time_;
    DDaySummaryRow* preview_;
    QLabel* sourceNote_ = nullptr;
    QLabel* blockMessage_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

} // namespace pelimo
