/*
 * A modal dialog for adding or editing a D-Day, opened to edit an existing D-Day, to save one from
 * a message draft, or blank. Every form value lives in state_. Each widget signal goes through
 * changeState, which applies one edit and calls refresh. refresh writes the whole state back into
 * the widgets, shows or hides sections, redraws the preview and enables confirm only when
 * DDayEditor::saveBlock reports none. The refreshing_ flag and QSignalBlockers keep refresh's own
 * widget writes from feeding back as edits. save builds the final D-Day, upserts it into the store
 * and accepts the dialog.
 */
#include "app/dday/DDayAddSheet.h"

#include "app/common/QtText.h"
#include "app/dday/DDayPickers.h"
#include "app/dday/DDayStoreModel.h"
#include "app/inbox/InboxPainting.h"
#include "app/sheets/EditorSheetParts.h"
#include "app/sheets/SheetParts.h"
#include "app/style/Palette.h"
#include "core/calendar/DateFormatting.h"
#include "core/dday/LunarConversion.h"
#include "core/text/TextLines.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// A titled group box in the section font; an empty title gives an untitled box.
QGroupBox* section(const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setFont(InboxPainting::font(12, QFont::DemiBold));
    return box;
}

// Converts through the store's calendar, so the date edit shows the same civil day the state's
// timestamp has in that calendar.
QDate toQDate(Timestamp t, const Calendar& calendar)
{
    const CivilDate d = calendar.date(t);
    return QDate(d.year, d.month, d.day);
}

} // namespace

DDayAddSheet::DDayAddSheet(DDayStoreModel* store, std::optional<MessageDraft> draft, std::optional<DDay> editing,
                           QWidget* parent)
    : QDialog(parent)
    , store_(store)
    , draft_(std::move(draft))
    , editing_(std::move(editing))
{
    setObjectName(QStringLiteral("ddayAddSheet"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(width, height);
    const Calendar& calendar = store_->calendar();
    // One timestamp serves both the initial state and the lunar picker's year range. When both
    // editing and draft are given, editing wins, matching mode().
    const Timestamp started = now();

    // The state the sheet opens with.
    if (editing_)
        state_ = DDayEditor::editState(*editing_, started, calendar);
    else if (draft_)
        state_ = DDayEditor::draftState(draft_->title, started, calendar);
    else
        state_ = DDayEditor::newState(started, calendar);
    // The window title follows the mode: edit, draft or new.
    setWindowTitle(caption());

    // Header: caption and title.
    const EditorSheetParts::Header header = EditorSheetParts::header(caption(), this);
    header.caption->setObjectName(QStringLiteral("sheetCaption"));
    title_ = header.title;
    title_->setObjectName(QStringLiteral("ddayTitle"));
    title_->setAccessibleName(localizedText("제목"));
    title_->setPlaceholderText(localizedText("예: 여권 만료"));

    // The form.
    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 12, 16, 12);
    formLayout->setSpacing(12);

    auto* iconSection = section(localizedText("아이콘"), form);
    auto* iconLayout = new QVBoxLayout(iconSection);
    icons_ = new DDayIconPicker(iconSection);
    iconLayout->addWidget(icons_, 0, Qt::AlignHCenter);
    formLayout->addWidget(iconSection);

    auto* kindSection = section(localizedText("달력 · 반복"), form);
    auto* kindLayout = new QFormLayout(kindSection);
    calendarKind_ = new SegmentedChoice(kindSection);
    calendarKind_->setObjectName(QStringLiteral("calendarKind"));
    calendarKind_->setOptions({localizedText("양력"), localizedText("음력")});
    repeat_ = new SegmentedChoice(kindSection);
    repeat_->setObjectName(QStringLiteral("repeatRule"));
    kindLayout->addRow(localizedText("달력"), calendarKind_);
    kindLayout->addRow(localizedText("반복"), repeat_);
    formLayout->addWidget(kindSection);

    solarSection_ = section(QString(), form);
    auto* solarLayout = new QFormLayout(solarSection_);
    date_ = new QDateEdit(solarSection_);
    date_->setObjectName(QStringLiteral("ddayDate"));
    date_->setCalendarPopup(true);
    // The range 1000 to 9999 keeps every selectable year at four digits, in line with the display
    // format.
    date_->setDisplayFormat(QStringLiteral("yyyy. M. d."));
    date_->setMinimumDate(QDate(1000, 1, 1));
    date_->setMaximumDate(QDate(9999, 12, 31));
    monthLast_ = new QCheckBox(localizedText("매월 말일 (마지막 날)"), solarSection_);
    monthLast_->setObjectName(QStringLiteral("monthLast"));
    solarLayout->addRow(localizedText("날짜"), date_);
    solarLayout->addRow(monthLast_);
    formLayout->addWidget(solarSection_);

    lunarSection_ = section(localizedText("음력 날짜"), form);
    auto* lunarLayout = new QVBoxLayout(lunarSection_);
    // The lunar picker offers only years around the moment the sheet opened.
    lunar_ = new LunarDatePicker(LunarDatePicker::yearsAround(started, calendar), calendar, lunarSection_);
    lunarFooter_ = SheetParts::caption(QString(), 11, lunarSection_);
    lunarFooter_->setObjectName(QStringLiteral("lunarFooter"));
    lunarLayout->addWidget(lunar_);
    lunarLayout->addWidget(lunarFooter_);
    formLayout->addWidget(lunarSection_);

    auto* reminderSection = section(localizedText("알림"), form);
    auto* reminderLayout = new QVBoxLayout(reminderSection);
    reminderOn_ = new QCheckBox(localizedText("알림"), reminderSection);
    reminderOn_->setObjectName(QStringLiteral("reminderOn"));
    reminderDetails_ = new QWidget(reminderSection);
    auto* detailsLayout = new QVBoxLayout(reminderDetails_);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(6);
    auto* leadCaption = new QLabel(localizedText("알림 시점"), reminderDetails_);
    leadCaption->setFont(InboxPainting::font(11.5));
    InboxPainting::makeSecondary(leadCaption);
    leads_ = new ReminderLeadChips(reminderDetails_);
    auto* timeRow = new QFormLayout;
    time_ = new QTimeEdit(reminderDetails_);
    time_->setObjectName(QStringLiteral("reminderTime"));
    time_->setDisplayFormat(QStringLiteral("HH:mm"));
    timeRow->addRow(localizedText("알림 시각"), time_);
    detailsLayout->addWidget(leadCaption);
    detailsLayout->addWidget(leads_);
    detailsLayout->addLayout(timeRow);
    reminderLayout->addWidget(reminderOn_);
    reminderLayout->addWidget(reminderDetails_);
    // Reminders come from this program, so they fire only while it runs.
    reminderLayout->addWidget(SheetParts::caption(
        localizedText("Pelimo가 실행 중일 때(로그인 시 자동 실행 포함) 지정한 시각에 이 기기에서 알림이 울립니다. "
            "꺼져 있던 동안 지난 알림은 다음에 실행할 때 보여 줍니다."),
        11, reminderSection));
    formLayout->addWidget(reminderSection);

    auto* previewSection = section(localizedText("미리보기"), form);
    auto* previewLayout = new QVBoxLayout(previewSection);
    preview_ = new DDaySummaryRow(previewSection);
    previewLayout->addWidget(preview_);
    formLayout->addWidget(previewSection);

    // Editing shows the D-Day's stored source. A draft's app name counts only when it is
    // non-empty. With neither, no source section is added.
    std::optional<std::string> sourceName;
    if (editing_)
        sourceName = editing_->sourceAppName;
    else if (draft_ && !draft_->appName.empty())
        sourceName = draft_->appName;
    if (sourceName) {
        auto* sourceSection = section(QString(), form);
        sourceNote_ = EditorSheetParts::addSourceNote(new QHBoxLayout(sourceSection), qString(*sourceName), sourceSection);
        sourceNote_->setObjectName(QStringLiteral("sourceNote"));
        formLayout->addWidget(sourceSection);
    }
    formLayout->addStretch(1);

    QScrollArea* scroll = SheetParts::formScroll(form, this);

    // Footer.
    auto* footer = new QWidget(this);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(20, 12, 20, 12);
    blockMessage_ = new QLabel(footer);
    blockMessage_->setObjectName(QStringLiteral("saveBlock"));
    blockMessage_->setTextFormat(Qt::PlainText);
    blockMessage_->setWordWrap(true);
    blockMessage_->setFont(InboxPainting::font(11));
    // The save-block message is drawn in the warning colour through the label's palette.
    QPalette warning = blockMessage_->palette();
    warning.setColor(QPalette::WindowText, Palette::warning());
    blockMessage_->setPalette(warning);
    cancel_ = new QPushButton(localizedText("취소"), footer);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAutoDefault(false);
    // The confirm label depends on whether an existing D-Day is being edited.
    confirm_ = new QPushButton(editing_ ? localizedText("저장") : localizedText("추가"), footer);
    confirm_->setObjectName(QStringLiteral("confirm"));
    confirm_->setDefault(true);
    // The disabled background is the accent colour at alpha 90 of 255, written with HexArgb so the
    // style sheet receives the alpha.
    confirm_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                           " border-radius: 6px; padding: 5px 16px; font-weight: 600; }"
                                           "QPushButton:disabled { background: %2; }")
                                .arg(Palette::accent().name(), QColor(Palette::accent().red(), Palette::accent().green(),
                                                                      Palette::accent().blue(), 90)
                                                                   .name(QColor::HexArgb)));
    footerLayout->addWidget(blockMessage_, 1);
    footerLayout->addWidget(cancel_);
    footerLayout->addWidget(confirm_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header.widget);
    layout->addWidget(SheetParts::divider(this));
    layout->addWidget(scroll, 1);
    layout->addWidget(SheetParts::divider(this));
    layout->addWidget(footer);

    // The user's changes.
    connect(title_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        // Text set by refresh is not treated as typing.
        if (refreshing_)
            return;
        // Titles are one line in every list: at most 200 characters.
        const std::string capped = prefixGraphemes(typed.toStdString(), DDayEditor::maxTitleLength);
        // The cap compares byte lengths before and after truncation. Pasting 250 characters keeps
        // the first 200, replaces the field text and restores the cursor. The textChanged that
        // setText raises then finds text already within the cap.
        if (capped.size() != typed.toStdString().size()) {
            const int cursor = title_->cursorPosition();
            title_->setText(qString(capped));
            // Clamped because the old cursor may lie past the end of the shortened text.
            title_->setCursorPosition(std::min(cursor, static_cast<int>(title_->text().size())));
        }
        // capped is captured by reference, which holds because changeState runs the edit before
        // returning.
        changeState([&](DDayEditorState& s) { s.title = capped; });
    });
    connect(icons_, &DDayIconPicker::symbolChanged, this,
            [this] { changeState([this](DDayEditorState& s) { s.symbol = icons_->symbol(); }); });
    connect(calendarKind_, &SegmentedChoice::currentChanged, this, [this](int index) {
        changeState([index](DDayEditorState& s) {
            // Index 1 is lunar, matching the order of the options set above.
            DDayEditor::setCalendarKind(s, index == 1 ? DDayCalendarKind::lunar : DDayCalendarKind::solar);
        });
    });
    connect(repeat_, &SegmentedChoice::currentChanged, this, [this](int index) {
        changeState([index](DDayEditorState& s) {
            // The index maps into the rule list for the current calendar kind, the same list
            // refresh builds the options from. An index outside it changes nothing.
            const auto rules = DDayEditor::allowedRepeatRules(s.calKind);
            if (index >= 0 && index < static_cast<int>(rules.size()))
                DDayEditor::setRepeatRule(s, rules[static_cast<std::size_t>(index)]);
        });
    });
    connect(date_, &QDateEdit::dateChanged, this, [this](QDate picked) {
        changeState([this, picked](DDayEditorState& s) {
            // If the calendar has no start for that day, the state keeps its previous date.
            if (const auto day = store_->calendar().startOfDay(CivilDate{picked.year(), picked.month(), picked.day()}))
                s.date = *day;
        });
    });
    connect(monthLast_, &QCheckBox::toggled, this,
            [this](bool on) { changeState([on](DDayEditorState& s) { s.monthLast = on; }); });
    connect(lunar_, &LunarDatePicker::valueChanged, this, [this] {
        changeState([this](DDayEditorState& s) {
            const LunarChoice& v = lunar_->value();
            s.lunarYear = v.year;
            s.lunarMonth = v.month;
            s.lunarDay = v.day;
            s.isLeap = v.leap;
        });
    });
    connect(reminderOn_, &QCheckBox::toggled, this, [this](bool on) {
        // Turning the reminder on asks the store for authorization every time it is switched on.
        changeState([on](DDayEditorState& s) { s.reminderOn = on; });
        if (on)
            store_->requestAuthorization();
    });
    connect(leads_, &ReminderLeadChips::leadsChanged, this,
            [this] { changeState([this](DDayEditorState& s) { s.reminderLeads = leads_->leads(); }); });
    connect(time_, &QTimeEdit::timeChanged, this, [this](QTime picked) {
        changeState([this, picked](DDayEditorState& s) {
            const Calendar& calendar = store_->calendar();
            // Keeps the reminder's day and replaces only hour and minute. If wallTime yields
            // nothing for that day and time, reminderAt stays as it was.
            if (const auto at = calendar.wallTime(calendar.date(s.reminderAt), picked.hour(), picked.minute()))
                s.reminderAt = *at;
        });
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &DDayAddSheet::save);
    // Return in the title is the title's own action, saving as the confirm button does; the other
    // fields' Return never saves (Ctrl+Return does, from anywhere).
    connect(title_, &QLineEdit::returnPressed, this, [this] {
        // Return in the title saves only while confirm is enabled, that is, while nothing blocks
        // saving.
        if (confirm_->isEnabled())
            save();
    });

    // The first refresh fills every widget from the initial state.
    refresh();
    // Opening a D-Day that has a reminder turns the reminder on, which asks for permission.
    if (state_.reminderOn)
        store_->requestAuthorization();
}

DDayAddSheet::Mode DDayAddSheet::mode() const
{
    // Editing takes precedence over a draft, and a draft over a blank sheet.
    if (editing_)
        return Mode::edit;
    return draft_ ? Mode::draft : Mode::create;
}

QString DDayAddSheet::caption() const
{
    switch (mode()) {
    case Mode::edit:
        return localizedText("디데이 편집");
    case Mode::draft:
        return localizedText("디데이로 저장");
    case Mode::create:
        break;
    }
    return localizedText("새 디데이");
}

Timestamp DDayAddSheet::now() const
{
    return store_->now();
}

void DDayAddSheet::changeState(const std::function<void(DDayEditorState&)>& change)
{
    // Ignoring edits during refresh keeps widget writes from turning back into state changes.
    if (refreshing_)
        return;
    change(state_);
    refresh();
}

void DDayAddSheet::refresh()
{
    // title_, icons_, lunar_ and leads_ are written without signal blockers, so this flag is what
    // makes their signals return early in changeState.
    refreshing_ = true;
    const Calendar& calendar = store_->calendar();
    const Timestamp current = now();
    const bool lunar = state_.calKind == DDayCalendarKind::lunar;

    // The title is written only when it differs, so the caret is not reset while the user types.
    if (title_->text().toStdString() != state_.title)
        title_->setText(qString(state_.title));
    icons_->setSymbol(state_.symbol);
    {
        const QSignalBlocker block(calendarKind_);
        calendarKind_->setCurrent(lunar ? 1 : 0);
    }
    {
        const QSignalBlocker block(repeat_);
        const auto rules = DDayEditor::allowedRepeatRules(state_.calKind);
        QStringList names;
        // When the current rule is not in the allowed list, the first option is selected.
        int current = 0;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            names << qString(DDayEditor::repeatRuleName(rules[i]));
            if (rules[i] == state_.repeatRule)
                current = static_cast<int>(i);
        }
        // The option list is rebuilt only when its length changes.
        if (repeat_->count() != names.size())
            repeat_->setOptions(names);
        repeat_->setCurrent(current);
    }
    solarSection_->setVisible(!lunar);
    solarSection_->setTitle(qString(DDayEditor::dateSectionTitle(state_.repeatRule)));
    {
        const QSignalBlocker block(date_);
        date_->setDate(toQDate(state_.date, calendar));
    }
    {
        const QSignalBlocker block(monthLast_);
        monthLast_->setChecked(state_.monthLast);
    }
    // The month-last checkbox is shown only for a monthly repeat.
    monthLast_->setVisible(state_.repeatRule == DDayRepeatRule::monthly);
    lunarSection_->setVisible(lunar);
    lunar_->setValue({state_.lunarYear, state_.lunarMonth, state_.lunarDay, state_.isLeap});
    if (lunar) {
        // The footer shows the lunar text and the matching solar date. When the chosen lunar date
        // does not exist in that year, it shows a notice instead.
        if (DDayEditor::convertedLunarDate(state_, calendar)) {
            const Timestamp solar = DDayEditor::solarFromLunar(state_, calendar);
            lunarFooter_->setText(qString(DDayCalc::lunarText(solar, calendar) + " · 양력 " +
                                       formatDate(solar, "yMMMdE", calendar, currentLocaleId())));
        } else {
            lunarFooter_->setText(localizedText("이 해에는 없는 날짜입니다."));
        }
    }
    {
        const QSignalBlocker block(reminderOn_);
        reminderOn_->setChecked(state_.reminderOn);
    }
    // Hiding the details leaves the leads and time in state_, so switching the reminder back on
    // restores them.
    reminderDetails_->setVisible(state_.reminderOn);
    leads_->setLeads(state_.reminderLeads);
    {
        const QSignalBlocker block(time_);
        const DateParts at = calendar.parts(state_.reminderAt);
        time_->setTime(QTime(at.hour, at.minute));
    }
    // The preview is computed against the current time, not the time the sheet opened.
    preview_->setDDay(DDayEditor::previewDDay(state_, current, calendar), current, calendar);

    const auto block = DDayEditor::saveBlock(state_, current, calendar);
    confirm_->setEnabled(block == DDayEditor::SaveBlock::none);
    blockMessage_->setText(qString(DDayEditor::saveBlockText(block)));
    // Cleared only at the end; nothing in between returns early.
    refreshing_ = false;
}

void DDayAddSheet::save()
{
    DDaySource source;
    // The source comes only from a draft. When editing, savedDDay receives the existing D-Day
    // instead.
    if (draft_) {
        source.appId = draft_->appId;
        source.appName = draft_->appName;
        source.appIcon = draft_->appIcon;
    }
    const auto dday = DDayEditor::savedDDay(state_, editing_ ? &*editing_ : nullptr, source, now(), store_->calendar());
    // If no D-Day can be built, the sheet stays open and nothing is stored.
    if (!dday)
        return;
    // Upserting first means the dialog closes only after the D-Day is in the store.
    store_->upsert(*dday);
    accept();
}

} // namespace pelimo
