#include "app/todo/TodoAddSheet.h"

#include "app/common/QtText.h"
#include "app/inbox/InboxPainting.h"
#include "app/sheets/EditorSheetParts.h"
#include "app/sheets/SheetParts.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "app/todo/TodoStore.h"
#include "core/calendar/Calendar.h"
#include "core/todo/TodoScreenRules.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

namespace pelimo {
namespace {

// Treats the Timestamp's count as milliseconds since the epoch, matching fromDateTime and now();
// the QDateTime it gives is in local time.
QDateTime toDateTime(Timestamp t)
{
    return QDateTime::fromMSecsSinceEpoch(t.time_since_epoch().count());
}

Timestamp fromDateTime(const QDateTime& dt)
{
    return Timestamp(std::chrono::milliseconds(dt.toMSecsSinceEpoch()));
}

// 09:00 of the day that holds `t` in the user's calendar (the next time that exists when 09:00
// does not); `t` itself when the calendar cannot form it.
Timestamp nineOClock(const Calendar& calendar, Timestamp t)
{
    return calendar.wallTime(calendar.date(t), 9, 0).value_or(t);
}

// A note below a panel, in line with the panel's text.
QLabel* footer(const QString& text, QWidget* parent)
{
    QLabel* label = SheetParts::caption(text, 11, parent);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

// One section of the grouped form: an optional header above a rounded panel. Returns the panel,
// whose layout the caller fills; the header and the panel go into `form`.
QFrame* section(const QString& header, QWidget* parent, QVBoxLayout* form)
{
    // Spacing goes only between sections, so the first panel sits at the top of the form without a
    // gap.
    if (form->count() > 0)
        form->addSpacing(8);
    if (!header.isEmpty()) {
        auto* label = new QLabel(header, parent);
        label->setTextFormat(Qt::PlainText);
        label->setFont(InboxPainting::font(11, QFont::DemiBold));
        label->setContentsMargins(4, 0, 0, 0);
        InboxPainting::makeSecondary(label);
        form->addWidget(label);
    }
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("formSection"));
    panel->setStyleSheet(QStringLiteral("QFrame#formSection { background: palette(base); border: 1px solid %1;"
                                        " border-radius: 8px; }")
                             .arg(InboxPainting::separator(parent->palette()).name(QColor::HexArgb)));
    // A style sheet of its own stops the dialog's font from reaching the panel's controls.
    panel->setFont(InboxPainting::font(13));
    form->addWidget(panel);
    return panel;
}

template<typename Layout>
Layout* sectionLayout(QFrame* panel)
{
    auto* layout = new Layout(panel);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    return layout;
}

// A message's text as a title: its first line (line breaks and white space at either end go
// first), cut to `limit` user-perceived characters. An empty text stays empty.
QString draftTitle(const QString& text, int limit)
{
    QString line = text.trimmed();
    // Matches CR, LF and the Unicode line and paragraph separators. The trim before it removes
    // leading breaks, so they cannot make the first line empty.
    const qsizetype lineEnd = line.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]")));
    if (lineEnd >= 0)
        line = line.left(lineEnd).trimmed();
    // Counting grapheme boundaries instead of QChars keeps surrogate pairs and combining sequences
    // whole. For "가나다라" with limit 3, the boundaries come at 1, 2 and 3; the third one returns
    // left(3), "가나다".
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    int count = 0;
    while (graphemes.toNextBoundary() >= 0) {
        if (++count == limit)
            return line.left(graphemes.position());
    }
    return line;
}

// A row of a panel that its switch shows and hides: a label, and at the right end the date picker
// that the label names.
struct PickerRow {
    QWidget* row;
    QLabel* label;
    QDateTimeEdit* picker;
};

PickerRow pickerRow(const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, row);
    auto* picker = new QDateTimeEdit(row);
    picker->setCalendarPopup(true);
    // The Korean locale gives the display formats' ddd and AP their Korean weekday names and
    // 오전/오후.
    picker->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    label->setBuddy(picker);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(picker);
    return {row, label, picker};
}

void setPickerFormat(QDateTimeEdit* picker, bool withTime)
{
    // The date-only format has no time sections; updateDueVisibility reads displayedSections to
    // tell which format is set.
    picker->setDisplayFormat(withTime ? QStringLiteral("yyyy. M. d. (ddd) AP h:mm") : QStringLiteral("yyyy. M. d. (ddd)"));
}

} // namespace

TodoAddSheet::TodoAddSheet(TodoStore& store, std::optional<MessageDraft> draft, std::optional<Todo> editing,
                           QWidget* parent, Clock clock)
    : QDialog(parent)
    , store_(store)
    , draft_(std::move(draft))
    , editing_(std::move(editing))
    , clock_(std::move(clock))
{
    setObjectName(QStringLiteral("todoAddSheet"));
    // Window-modal: only the parent window is blocked while the sheet is open.
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);
    setWindowTitle(editMode() ? QStringLiteral("할 일 편집") : QStringLiteral("할 일"));
    setFont(InboxPainting::font(13));

    // ---- header
    const EditorSheetParts::Header header = EditorSheetParts::header(
        editMode() ? QStringLiteral("할 일 편집") : (draft_ ? QStringLiteral("할 일로 저장") : QStringLiteral("새 할 일")),
        this);
    caption_ = header.caption;
    title_ = header.title;
    title_->setObjectName(QStringLiteral("todoTitle"));
    title_->setAccessibleName(QStringLiteral("제목"));
    title_->setPlaceholderText(QStringLiteral("예: 회신서 제출"));
    // QLineEdit counts this limit in UTF-16 units, while draftTitle counts graphemes against the
    // same limit.
    title_->setMaxLength(maxTitleLength);

    // ---- form
    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 12, 16, 12);
    formLayout->setSpacing(6);

    auto* notesBox = section(QStringLiteral("메모"), form, formLayout);
    auto* notesLayout = sectionLayout<QVBoxLayout>(notesBox);
    notes_ = new QPlainTextEdit(notesBox);
    notes_->setObjectName(QStringLiteral("todoNotes"));
    notes_->setFont(InboxPainting::font(13));
    // Qt shows the placeholder only while the text is completely empty.
    notes_->setPlaceholderText(QStringLiteral("메모(선택)"));
    notes_->setMinimumHeight(46);
    notes_->setMaximumHeight(96);
    notes_->setFixedHeight(64);
    notes_->setFrameShape(QFrame::NoFrame);
    // Tab moves the focus to the next control instead of inserting a tab character.
    notes_->setTabChangesFocus(true);
    notesLayout->addWidget(notes_);

    auto* importantBox = section(QString(), form, formLayout);
    auto* importantLayout = sectionLayout<QHBoxLayout>(importantBox);
    important_ = new QCheckBox(QStringLiteral("중요"), importantBox);
    important_->setIcon(SymbolIcons::icon("exclamationmark.circle", Palette::accent()));
    importantLayout->addWidget(important_);
    importantLayout->addStretch(1);

    auto* dueBox = section(QString(), form, formLayout);
    auto* dueLayout = sectionLayout<QVBoxLayout>(dueBox);
    dueOn_ = new QCheckBox(QStringLiteral("기한"), dueBox);
    dueHasTime_ = new QCheckBox(QStringLiteral("시각 포함"), dueBox);
    const PickerRow due = pickerRow(QStringLiteral("기한 날짜"), dueBox);
    dueDateRow_ = due.row;
    dueAt_ = due.picker;
    dueLayout->addWidget(dueOn_);
    dueLayout->addWidget(dueHasTime_);
    dueLayout->addWidget(dueDateRow_);
    formLayout->addWidget(footer(QStringLiteral("기한이 지나면 \u2018오늘\u2019 그룹 상단에 모입니다."), form));

    auto* reminderBox = section(QStringLiteral("알림"), form, formLayout);
    auto* reminderLayout = sectionLayout<QVBoxLayout>(reminderBox);
    reminderOn_ = new QCheckBox(QStringLiteral("알림"), reminderBox);
    const PickerRow reminder = pickerRow(QStringLiteral("알림 시각"), reminderBox);
    reminderRow_ = reminder.row;
    reminderAt_ = reminder.picker;
    // The reminder picker always shows the time; the due picker gets its format from
    // updateDueVisibility.
    setPickerFormat(reminderAt_, true);
    reminderPast_ = new QLabel(QStringLiteral("이미 지난 시각이라 이 알림은 울리지 않습니다."), reminderBox);
    reminderPast_->setTextFormat(Qt::PlainText);
    reminderPast_->setWordWrap(true);
    reminderPast_->setFont(InboxPainting::font(11));
    reminderPast_->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(Palette::accent().name()));
    reminderLayout->addWidget(reminderOn_);
    reminderLayout->addWidget(reminderRow_);
    reminderLayout->addWidget(reminderPast_);
    // Reminders come from Pelimo itself, so they sound only while it runs.
    formLayout->addWidget(footer(QStringLiteral("Pelimo가 실행 중일 때(로그인 시 자동 실행 포함) 지정한 시각에 이 기기에서 "
                                                    "알림이 울립니다. 꺼져 있던 동안 지난 알림은 다음 실행 때 보여 줍니다(최근 "
                                                    "24시간). 완료하면 알림은 취소됩니다."),
                                 form));

    // An edited to-do's own source name comes first. When it has none and there is a draft, the
    // draft's app name is used.
    std::optional<std::string> sourceName;
    if (editing_ && editing_->sourceAppName)
        sourceName = editing_->sourceAppName;
    else if (draft_)
        sourceName = draft_->appName;
    if (sourceName) {
        auto* sourceBox = section(QString(), form, formLayout);
        source_ = EditorSheetParts::addSourceNote(sectionLayout<QHBoxLayout>(sourceBox), qString(*sourceName), sourceBox);
    }
    formLayout->addStretch(1);
    // The panels' style sheet keeps the dialog's font from their controls: give it to them.
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (qobject_cast<QCheckBox*>(control) || qobject_cast<QDateTimeEdit*>(control) || control == due.label ||
            control == reminder.label)
            control->setFont(InboxPainting::font(13));
    }

    QScrollArea* scroll = SheetParts::formScroll(form, this);

    // ---- buttons
    auto* buttons = new QWidget(this);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(20, 12, 20, 12);
    buttonLayout->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("취소"), buttons);
    // With autoDefault off, Cancel having the focus does not make Return press it; Confirm stays
    // the default button.
    cancel_->setAutoDefault(false);
    confirm_ = new QPushButton(editMode() ? QStringLiteral("저장") : QStringLiteral("추가"), buttons);
    confirm_->setObjectName(QStringLiteral("confirm"));
    confirm_->setDefault(true);
    confirm_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 5px 16px;"
                       " font-weight: 600; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:disabled { background: %4; color: %5; }")
            .arg(Palette::accent().name(), Palette::ink().name(), Palette::accentDeep().name(),
                 InboxPainting::quaternary(palette()).name(QColor::HexArgb),
                 InboxPainting::tertiary(palette()).name(QColor::HexArgb)));
    buttonLayout->addWidget(cancel_);
    buttonLayout->addWidget(confirm_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header.widget);
    layout->addWidget(SheetParts::divider(this));
    layout->addWidget(scroll, 1);
    layout->addWidget(SheetParts::divider(this));
    layout->addWidget(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &TodoAddSheet::save);
    // Return in the title is the title's own action, saving as the confirm button does; the date
    // fields' Return never saves, the notes' starts a new line, Ctrl+Return saves from anywhere;
    // Escape cancels (QDialog's own handling).
    connect(title_, &QLineEdit::returnPressed, this, [this] {
        // returnPressed fires even while Confirm is disabled, so the same enabled check that gates
        // the button is repeated here.
        if (confirm_->isEnabled())
            save();
    });
    connect(title_, &QLineEdit::textChanged, this, &TodoAddSheet::updateConfirm);
    connect(dueOn_, &QCheckBox::toggled, this, &TodoAddSheet::updateDueVisibility);
    connect(dueHasTime_, &QCheckBox::toggled, this, &TodoAddSheet::updateDueVisibility);
    connect(reminderOn_, &QCheckBox::toggled, this, &TodoAddSheet::reminderSwitched);
    // The past-reminder note is checked again whenever the reminder time changes.
    connect(reminderAt_, &QDateTimeEdit::dateTimeChanged, this, &TodoAddSheet::updateReminderVisibility);

    // ---- initial values: 09:00 today for both pickers, also when it has passed (the reminder
    // then says that it will not ring).
    const Timestamp todayNine = nineOClock(Calendar::system(), now());
    // Goes through setDue so that dueTime_ also holds 09:00, the time restored once the time
    // switch is first turned on.
    setDue(toDateTime(todayNine));
    reminderAt_->setDateTime(toDateTime(todayNine));

    // Runs after the defaults, so anything the to-do or draft leaves unset keeps 09:00 today.
    prefill();
    // The title is there to be read or typed on, not replaced at the first key.
    QTimer::singleShot(0, title_, [field = title_] {
        field->deselect();
        field->end(false);
    });
    // Needed for a new to-do, whose switches never toggled and so never fired the slots that set
    // the rows' visibility.
    updateDueVisibility();
    updateReminderVisibility();
    updateConfirm();
    title_->setFocus();
}

Timestamp TodoAddSheet::now() const
{
    // An injected clock, when set, replaces the system clock; both give milliseconds.
    if (clock_)
        return clock_();
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

void TodoAddSheet::prefill()
{
    // While set, reminderSwitched skips the authorization request, so opening a to-do with a
    // reminder asks nothing.
    prefilling_ = true;
    if (editing_) {
        const Todo& e = *editing_;
        title_->setText(QString::fromStdString(e.title));
        notes_->setPlainText(QString::fromStdString(e.notes.value_or(std::string())));
        important_->setChecked(e.isImportant());
        if (e.dueAt) {
            dueOn_->setChecked(true);
            // By now the due switch has turned the picker date-only, so it keeps only the day;
            // setDue holds the time in dueTime_ until the time switch below shows it again.
            setDue(toDateTime(*e.dueAt));
            dueHasTime_->setChecked(e.isTimed());
        }
        if (e.reminderAt) {
            reminderOn_->setChecked(true);
            reminderAt_->setDateTime(toDateTime(*e.reminderAt));
        }
    } else if (draft_) {
        // The draft's text is cut to the title's limit; cursor 0 keeps the title's start in view.
        title_->setText(draftTitle(QString::fromStdString(draft_->title), maxTitleLength));
        title_->setCursorPosition(0);
    }
    prefilling_ = false;
}

void TodoAddSheet::setDue(const QDateTime& due)
{
    // Kept aside because a date-only picker cannot hold a time other than midnight.
    dueTime_ = due.time();
    dueAt_->setDateTime(due);
}

void TodoAddSheet::updateDueVisibility()
{
    dueHasTime_->setVisible(dueOn_->isChecked());
    dueDateRow_->setVisible(dueOn_->isChecked());
    const bool withTime = dueHasTime_->isChecked();
    // Returning when the format already matches stops a second date-only pass from reading the
    // pinned 00:00 into dueTime_ and losing the kept time.
    if (bool(dueAt_->displayedSections() & QDateTimeEdit::TimeSections_Mask) == withTime)
        return;
    // A date-only format pins the picker to midnight (its time range shrinks to 00:00): keep the
    // time aside, and give the picker its whole day and that time back when the time is shown.
    if (!withTime)
        dueTime_ = dueAt_->time();
    setPickerFormat(dueAt_, withTime);
    if (withTime) {
        // The date-only format narrowed the picker's time range, so it is widened before the kept
        // time is set.
        dueAt_->clearMinimumTime();
        dueAt_->clearMaximumTime();
        dueAt_->setTime(dueTime_);
    }
}

void TodoAddSheet::updateReminderVisibility()
{
    const bool on = reminderOn_->isChecked();
    reminderRow_->setVisible(on);
    // A reminder at or before now shows the note. This is checked only when the switch or the
    // picker changes, not as time passes.
    reminderPast_->setVisible(on && fromDateTime(reminderAt_->dateTime()) <= now());
}

void TodoAddSheet::reminderSwitched(bool on)
{
    updateReminderVisibility();
    // The store asks for authorization only when the user turns the reminder on.
    if (on && !prefilling_)
        store_.requestAuthorization();
}

void TodoAddSheet::updateConfirm()
{
    confirm_->setEnabled(!TodoScreen::savedTitle(title_->text().toStdString()).empty());
}

void TodoAddSheet::save()
{
    const std::string title = TodoScreen::savedTitle(title_->text().toStdString());
    // saved_ keeps a second Return or click from upserting again before the dialog closes.
    if (title.empty() || saved_)
        return;
    saved_ = true;

    std::optional<Timestamp> due;
    std::optional<bool> hasTime;
    if (dueOn_->isChecked()) {
        const QDateTime picked = dueAt_->dateTime();
        if (dueHasTime_->isChecked()) {
            due = fromDateTime(picked);
        } else {
            const QDate day = picked.date();
            // A date-only due is the start of that day in the system calendar; when the calendar
            // cannot form it, Qt's local start of day is used.
            due = Calendar::system().startOfDay(CivilDate{day.year(), day.month(), day.day()});
            if (!due)
                due = fromDateTime(picked.date().startOfDay());
        }
        // Both due and hasTime stay unset when the due switch is off.
        hasTime = dueHasTime_->isChecked();
    }
    const std::optional<std::string> notes = TodoScreen::savedNotes(notes_->toPlainText().toStdString());
    // Stored as true or left unset, never as false.
    const std::optional<bool> important = important_->isChecked() ? std::optional<bool>(true) : std::nullopt;
    const std::optional<Timestamp> reminder =
        reminderOn_->isChecked() ? std::optional<Timestamp>(fromDateTime(reminderAt_->dateTime())) : std::nullopt;

    Todo todo;
    if (editing_) {
        // An edit keeps the to-do's id, completion, creation and source fields; only the form's
        // fields below are overwritten.
        todo = *editing_;
    } else {
        // A new to-do gets a random id, starts not done, takes the draft's app as its source when
        // there is one, and is stamped with now() as its creation time.
        todo.id = Uuid::random();
        todo.done = false;
        todo.completedAt.reset();
        if (draft_) {
            todo.sourceAppId = draft_->appId;
            todo.sourceAppName = draft_->appName;
            todo.sourceAppIcon = draft_->appIcon;
        }
        todo.createdAt = now();
        todo.updatedAt.reset();
    }
    todo.title = title;
    todo.notes = notes;
    todo.important = important;
    todo.dueAt = due;
    todo.hasTime = hasTime;
    todo.reminderAt = reminder;
    // Inserts or replaces the to-do by its id, then closes the sheet as accepted.
    store_.upsert(todo);
    accept();
}

} // namespace pelimo
