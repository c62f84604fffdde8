/*
 * Wraps the editor's D-Day choices in Qt widgets: a lunar date picker, a row of reminder-lead
 * chips, a grid of icon tiles, a segmented control and a one-line summary of a D-Day. Each widget
 * keeps its own value (date, lead set, symbol or index), changes it in a handler when the user
 * acts, then calls a private show() or setter that pushes the value back onto its buttons and
 * boxes before it emits its change signal. The lunar picker and the chips send each user change
 * through the DDayEditor rules first, so what they emit is the corrected value. Values set from
 * code are only shown and raise no signal.
 */
#include "app/dday/DDayPickers.h"

#include "app/inbox/InboxPainting.h"
#include "app/style/SymbolIcons.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"
#include "core/calendar/DateFormatting.h"
#include "core/calendar/Localized.h"
#include "core/ddayscreen/DDayEditor.h"
#include "core/dday/DDayOccurrences.h"
#include "core/ddayscreen/DDayScreen.h"
#include "core/dday/LunarConversion.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// The state the editor rules work on, for the lunar part only.
DDayEditorState lunarState(const LunarChoice& choice)
{
    // Only the lunar fields are filled; every other field of the editor state keeps its default,
    // so only rules that read the lunar part may be given this state.
    DDayEditorState state;
    state.lunarYear = choice.year;
    state.lunarMonth = choice.month;
    state.lunarDay = choice.day;
    state.isLeap = choice.leap;
    return state;
}

LunarChoice lunarChoice(const DDayEditorState& state)
{
    // The reverse of lunarState: only the lunar fields are read back, so a rule's changes to other
    // fields are dropped.
    return {state.lunarYear, state.lunarMonth, state.lunarDay, state.isLeap};
}

} // namespace

// ---- LunarDatePicker ---------------------------------------------------------------------------

LunarDatePicker::LunarDatePicker(std::vector<int> years, Calendar calendar, QWidget* parent)
    : QWidget(parent)
    , years_(std::move(years))
    , calendar_(std::move(calendar))
    , year_(new QComboBox(this))
    , month_(new QComboBox(this))
    , day_(new QComboBox(this))
    , leap_(new QCheckBox(QString::fromStdString(localized("윤달")), this))
{
    setObjectName(QStringLiteral("lunarDatePicker"));
    year_->setObjectName(QStringLiteral("lunarYear"));
    month_->setObjectName(QStringLiteral("lunarMonth"));
    day_->setObjectName(QStringLiteral("lunarDay"));
    leap_->setObjectName(QStringLiteral("lunarLeap"));
    // Each combo item carries its number as item data; show() and the handlers find and read
    // values through that data, not through the item text or index.
    year_->setMaxVisibleItems(15);
    for (int year : years_)
        year_->addItem(QString::number(year) + QStringLiteral("년"), year);
    // Month items sit at index month - 1, which show() relies on when it selects a month by index.
    for (int month = 1; month <= 12; ++month)
        month_->addItem(QString::fromStdString(localizedFormat("%lld월", month)), month);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* yearLabel = new QLabel(QString::fromStdString(localized("연")), this);
    row->addWidget(yearLabel);
    row->addWidget(year_);
    row->addWidget(month_);
    row->addWidget(day_);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(row);
    layout->addWidget(leap_);

    // The handlers are connected only after the boxes are filled, so filling them at construction
    // starts no user-change handling.
    connect(year_, &QComboBox::currentIndexChanged, this, &LunarDatePicker::userChangedYearOrMonth);
    connect(month_, &QComboBox::currentIndexChanged, this, &LunarDatePicker::userChangedYearOrMonth);
    connect(day_, &QComboBox::currentIndexChanged, this, &LunarDatePicker::userChangedDay);
    connect(leap_, &QCheckBox::toggled, this, &LunarDatePicker::userChangedLeap);
    // Fills the day box for the default value and sets every box to it; until this runs the day
    // box is empty.
    show();
}

std::vector<int> LunarDatePicker::yearsAround(Timestamp now, const Calendar& calendar)
{
    // For a year Y the list runs from Y - 100 to Y + 10, 111 years in ascending order.
    const int year = calendar.date(now).year;
    std::vector<int> years;
    for (int y = year - 100; y <= year + 10; ++y)
        years.push_back(y);
    return years;
}

void LunarDatePicker::setValue(const LunarChoice& value)
{
    value_ = value;
    show();
}

// Both guards are needed: the signal blockers keep setCurrentIndex and setChecked from starting
// the handlers, and showing_ stops any handler that still runs during the update from treating it
// as a user change.
void LunarDatePicker::show()
{
    showing_ = true;
    const QSignalBlocker blockYear(year_), blockMonth(month_), blockDay(day_), blockLeap(leap_);
    // The year is found through its item data; a year that is not in the list gets an extra item
    // at the end of the box, so that year is then offered as a choice too.
    int yearIndex = year_->findData(value_.year);
    if (yearIndex < 0) {
        // A stored year outside the offered range is still shown.
        year_->addItem(QString::number(value_.year) + QStringLiteral("년"), value_.year);
        yearIndex = year_->count() - 1;
    }
    year_->setCurrentIndex(yearIndex);
    // The month is clamped to 1 to 12 only for display; value_ keeps what was set.
    month_->setCurrentIndex(std::clamp(value_.month, 1, 12) - 1);
    // The day count comes from the editor rules for the chosen year, month and leap flag, so the
    // day box offers only days that month has.
    const int length = DDayEditor::lunarMonthLength(lunarState(value_), calendar_);
    // The day items are rebuilt only when the count changes, e.g. from 29 to 30 days; the same
    // count keeps the existing items.
    if (day_->count() != length) {
        day_->clear();
        for (int day = 1; day <= length; ++day)
            day_->addItem(QString::fromStdString(localizedFormat("%lld일", day)), day);
    }
    // The day is clamped only on screen: a day of 30 in a 29-day month shows 29, while value_
    // still holds 30 until the user changes something.
    day_->setCurrentIndex(std::clamp(value_.day, 1, length) - 1);
    leap_->setChecked(value_.leap);
    // The leap switch is shown only when that year's month has a leap month; its checked state is
    // still set, so a leap flag set from code stays in value_ even while the switch is hidden.
    leap_->setVisible(DDayCalc::hasLeapMonth(value_.year, value_.month, calendar_));
    showing_ = false;
}

void LunarDatePicker::userChangedYearOrMonth()
{
    if (showing_)
        return;
    // Both boxes are read, because either one can have changed; the editor rule then drops a leap
    // flag the new month cannot have and lowers a day the month lacks, and show() redraws the
    // boxes from the corrected value before the signal goes out.
    DDayEditorState state = lunarState(value_);
    state.lunarYear = year_->currentData().toInt();
    state.lunarMonth = month_->currentData().toInt();
    DDayEditor::lunarYearOrMonthChanged(state, calendar_);
    value_ = lunarChoice(state);
    show();
    Q_EMIT valueChanged();
}

void LunarDatePicker::userChangedLeap()
{
    if (showing_)
        return;
    DDayEditorState state = lunarState(value_);
    state.isLeap = leap_->isChecked();
    // Turning the leap flag on or off can change the month length, so the rule may lower the day
    // before the boxes are refreshed.
    DDayEditor::lunarLeapChanged(state, calendar_);
    value_ = lunarChoice(state);
    show();
    Q_EMIT valueChanged();
}

void LunarDatePicker::userChangedDay()
{
    if (showing_)
        return;
    // No rule is needed here: the day box offers only days the current month has.
    value_.day = day_->currentData().toInt();
    Q_EMIT valueChanged();
}

// ---- ReminderLeadChips ---------------------------------------------------------------------------

ReminderLeadChips::ReminderLeadChips(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reminderLeadChips"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QString accent = Palette::accent().name();
    // The chip background is the accent colour at alpha 26 of 255, about one tenth, so unchecked
    // chips get a faint tint of the checked colour.
    const QString tint = QStringLiteral("rgba(%1, %2, %3, 26)")
                             .arg(Palette::accent().red())
                             .arg(Palette::accent().green())
                             .arg(Palette::accent().blue());
    // One chip per allowed lead value, in that list's order; chips_ keeps the same pairs, and
    // chip() and show() look leads up there.
    for (int lead : DDayCalc::allowedLeadDays) {
        auto* chip = new QPushButton(chipText(lead), this);
        chip->setObjectName(QStringLiteral("leadChip%1").arg(lead));
        chip->setCheckable(true);
        chip->setFlat(true);
        chip->setMinimumHeight(28);
        chip->setFont(InboxPainting::font(12, QFont::DemiBold));
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; padding: 4px 0;"
                                           " background: %1; color: palette(text); }"
                                           "QPushButton:checked { background: %2; color: white; }")
                                .arg(tint, accent));
        layout->addWidget(chip, 1);
        chips_.emplace_back(lead, chip);
        // The checkable button has already flipped itself by the time clicked fires, so the lead
        // set from toggleLead replaces leads_ and show() sets every chip back from it, which
        // undoes any flip the rule refused.
        connect(chip, &QPushButton::clicked, this, [this, lead] {
            leads_ = DDayEditor::toggleLead(leads_, lead);
            show();
            Q_EMIT leadsChanged();
        });
    }
    show();
}

QString ReminderLeadChips::chipText(int lead)
{
    // Lead 0 and lead 7 have their own wording; every other value is formatted as a number of
    // days, e.g. 2 gives the text for "2일 전".
    if (lead == 0)
        return QString::fromStdString(localized("당일"));
    if (lead == 7)
        return QString::fromStdString(localized("1주 전"));
    return QString::fromStdString(localizedFormat("%d일 전", lead));
}

// Sets the chips from code without emitting leadsChanged; a lead that has no chip is kept in
// leads_ but is not shown.
void ReminderLeadChips::setLeads(std::set<int> leads)
{
    leads_ = std::move(leads);
    show();
}

QAbstractButton* ReminderLeadChips::chip(int lead) const
{
    for (const auto& [value, button] : chips_)
        if (value == lead)
            return button;
    return nullptr;
}

void ReminderLeadChips::show()
{
    // A chip is checked exactly when its lead is in leads_.
    for (const auto& [lead, button] : chips_)
        button->setChecked(leads_.contains(lead));
}

// ---- DDayIconPicker ------------------------------------------------------------------------------

namespace {

// A checkable 40 x 40 tile that paints its symbol itself: white on a solid accent rounded square
// when checked, accent on a light accent tint when not.
class IconTile : public QAbstractButton {
public:
    IconTile(std::string symbol, QWidget* parent)
        : QAbstractButton(parent)
        , symbol_(std::move(symbol))
    {
        setCheckable(true);
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QString::fromStdString(symbol_));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, isChecked() ? Palette::accent() : Palette::withAlpha(Palette::accent(), 0.12));
        // A 17 x 17 square centred in the tile, moved half a pixel from the plain centre.
        const QRectF glyph(rect().center().x() - 8.5 + 0.5, rect().center().y() - 8.5 + 0.5, 17, 17);
        SymbolIcons::paint(painter, glyph, symbol_, isChecked() ? QColor(Qt::white) : Palette::accent());
        // The outline is drawn only when FocusRing says the tile should show focus, over the same
        // rounded shape as the fill.
        if (FocusRing::shownOn(*this)) {
            painter.setPen(QPen(Palette::withAlpha(Palette::accent(), 0.7), 1.5));
            painter.drawPath(shape);
        }
    }

private:
    std::string symbol_;
};

} // namespace

DDayIconPicker::DDayIconPicker(QWidget* parent)
    : QWidget(parent)
    , symbol_(DDaySymbols::defaultSymbol)
{
    setObjectName(QStringLiteral("ddayIconPicker"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Tiles fill rows of 8 left to right: the tile at index 10 goes to row 1, column 2.
    constexpr int columns = 8;
    int index = 0;
    for (std::string_view symbol : DDaySymbols::all) {
        auto* tile = new IconTile(std::string(symbol), this);
        grid->addWidget(tile, index / columns, index % columns, Qt::AlignCenter);
        // tiles_ is filled in the order of DDaySymbols::all, so the two share indices; setSymbol()
        // and tile() depend on that order.
        tiles_.push_back(tile);
        connect(tile, &QAbstractButton::clicked, this, [this, name = std::string(symbol)] {
            setSymbol(name);
            Q_EMIT symbolChanged();
        });
        ++index;
    }
    // Checks the tile of the default symbol, which symbol_ already holds.
    setSymbol(symbol_);
}

void DDayIconPicker::setSymbol(std::string symbol)
{
    // A symbol that is not in DDaySymbols::all is stored but leaves every tile unchecked. Setting
    // it from code emits no symbolChanged; only a tile click does.
    symbol_ = std::move(symbol);
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setChecked(DDaySymbols::all[i] == symbol_);
}

QAbstractButton* DDayIconPicker::tile(std::string_view symbol) const
{
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (DDaySymbols::all[i] == symbol)
            return tiles_[i];
    return nullptr;
}

// ---- SegmentedChoice -----------------------------------------------------------------------------

SegmentedChoice::SegmentedChoice(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void SegmentedChoice::setOptions(const QStringList& options)
{
    // The old buttons are deleted later, not at once, so a call made from a button's own click
    // handler does not delete that button while it is still handling the click.
    for (QPushButton* button : buttons_)
        button->deleteLater();
    buttons_.clear();
    const QString accent = Palette::accent().name();
    for (int i = 0; i < options.size(); ++i) {
        auto* button = new QPushButton(options[i], this);
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(26);
        // Only the outer ends are rounded: the first button gets a 6px radius on the left, the
        // last on the right, and a single option gets both.
        const QString corners = QStringLiteral("border-top-left-radius: %1px; border-bottom-left-radius: %1px;"
                                               " border-top-right-radius: %2px; border-bottom-right-radius: %2px;")
                                    .arg(i == 0 ? 6 : 0)
                                    .arg(i == options.size() - 1 ? 6 : 0);
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); %1 padding: 3px 10px;"
                                             " background: palette(base); color: palette(text); }"
                                             "QPushButton:checked { background: %2; color: white; border-color: %2; }")
                                  .arg(corners, accent));
        static_cast<QHBoxLayout*>(layout())->addWidget(button, 1);
        buttons_.push_back(button);
        connect(button, &QPushButton::clicked, this, [this, i] {
            setCurrent(i);
            Q_EMIT currentChanged(i);
        });
    }
    // The current index is kept while it is still in range and falls back to 0 otherwise; the
    // initial -1 passes the check and stays, so no button is checked until setCurrent picks one.
    setCurrent(current_ < static_cast<int>(buttons_.size()) ? current_ : 0);
}

// Setting the index from code emits no currentChanged; only a click emits it. An index out of
// range leaves every button unchecked.
void SegmentedChoice::setCurrent(int index)
{
    current_ = index;
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i)
        buttons_[static_cast<std::size_t>(i)]->setChecked(i == index);
}

QAbstractButton* SegmentedChoice::option(int index) const
{
    return index >= 0 && index < count() ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}

// ---- DDaySummaryRow ------------------------------------------------------------------------------

DDaySummaryRow::DDaySummaryRow(QWidget* parent)
    : QWidget(parent)
    , label_(new QLabel(this))
    , schedule_(new QLabel(this))
    , detail_(new QLabel(this))
{
    setObjectName(QStringLiteral("ddaySummaryRow"));
    // The texts come from D-Day data, so the labels show them as plain text and never read them as
    // rich text.
    for (QLabel* label : {label_, schedule_, detail_})
        label->setTextFormat(Qt::PlainText);
    QFont labelFont = InboxPainting::font(20, QFont::Black);
    // The monospace hint favours a fixed-width font, so labels of different lengths keep the same
    // digit widths.
    labelFont.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    label_->setFont(labelFont);
    label_->setMinimumWidth(62);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette accent = label_->palette();
    accent.setColor(QPalette::WindowText, Palette::accent());
    label_->setPalette(accent);
    schedule_->setFont(InboxPainting::font(13, QFont::DemiBold));
    detail_->setFont(InboxPainting::font(11.5));
    InboxPainting::makeSecondary(detail_);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(schedule_);
    lines->addWidget(detail_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(label_);
    layout->addLayout(lines, 1);
}

void DDaySummaryRow::setDDay(const DDay& dday, Timestamp now, const Calendar& calendar)
{
    const std::string locale = currentLocaleId();
    // The label counts the days to the next occurrence, not to the stored date, so a repeating
    // D-Day shows the count to its next repeat.
    const Timestamp next = DDayCalc::nextOccurrence(dday, now, calendar);
    label_->setText(QString::fromStdString(DDayCalc::label(DDayCalc::daysUntil(next, now, calendar))));
    schedule_->setText(QString::fromStdString(DDayScreen::scheduleText(dday, calendar, locale)));
    detail_->setText(QString::fromStdString(DDayScreen::detailText(dday, now, calendar, locale)));
}

QString DDaySummaryRow::labelText() const
{
    return label_->text();
}

QString DDaySummaryRow::scheduleText() const
{
    return schedule_->text();
}

QString DDaySummaryRow::detailText() const
{
    return detail_->text();
}

} // namespace pelimo
