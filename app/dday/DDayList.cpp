/*
 * Builds and paints the D-Day list. A Qt list model turns D-Days into one flat run of entries: a
 * large card for the first upcoming D-Day, a header, the upcoming rows, then a header and the past
 * rows. A delegate sizes and draws each entry by its kind. setDDays partitions the list with
 * DDayCalc and works out each entry's next occurrence and day count. It keeps the calendar and the
 * time so that texts() can format strings lazily and cache them in the entry. sizeHint and paint
 * share the same height formulas and insets, so drawn content fits the height that was hinted.
 */
#include "app/dday/DDayList.h"

#include "app/common/QtText.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/SymbolIcons.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"
#include "core/calendar/DateFormatting.h"
#include "core/calendar/Localized.h"
#include "core/dday/DDayOccurrences.h"
#include "core/ddayscreen/DDayScreen.h"
#include "core/dday/LunarConversion.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace pelimo {

namespace {

// Height of one line of the inbox font at this size and weight; the size hints and the painting
// both measure through it, so they agree.
qreal lineHeight(qreal size, QFont::Weight weight = QFont::Normal)
{
    return QFontMetricsF(InboxPainting::font(size, weight)).height();
}

QFont labelFont(qreal size, QFont::Weight weight)
{
    // The system font's digits are of equal width already (Qt 6.4 cannot ask for the feature).
    return InboxPainting::font(size, weight);
}

// Sizes of the row's and the card's parts (logical pixels).
constexpr int rowPadV = 11;
constexpr int rowPadH = 12;
// Width kept for a row's label column; non-today labels shrink toward it and today's badge is
// capped at it.
constexpr int labelColumn = 56;
// Padding above and below the card's content, counted twice in sizeHint and once as paintCard's
// starting offset.
constexpr int cardPadV = 20;

// An entry whose next occurrence is zero days away is drawn as today: a filled badge and an
// accent-tinted row.
bool today(const DDayListEntry& entry)
{
    return entry.days == 0;
}

// Height of the row's text stack.
qreal rowStackHeight(const DDayListEntry& entry)
{
    // Title line (14 bold), a 2 px gap and the date line (12). A reminder adds a gap and an 11-pt
    // line, and a source adds 4 px and a line at least 14 px tall for its avatar. paintRow steps
    // through the same sequence to centre the stack, so both must change together.
    qreal h = lineHeight(14, QFont::Bold) + 2 + lineHeight(12);
    if (entry.dday.reminderAt)
        h += 2 + lineHeight(11);
    if (entry.dday.sourceAppName)
        h += 2 + 2 + std::max<qreal>(14, lineHeight(10.5));
    return h;
}

qreal cardStackHeight(const DDayListEntry& entry)
{
    // Label (40 bold), title (16 bold) and date (13), 6 px apart, plus a 6 px gap and an 11-pt
    // line when there is a reminder; paintCard advances y by the same amounts.
    qreal h = lineHeight(40, QFont::Bold) + 6 + lineHeight(16, QFont::Bold) + 6 + lineHeight(13);
    if (entry.dday.reminderAt)
        h += 6 + lineHeight(11);
    return h;
}

// Draws `text` from `x` on the line whose vertical centre is `cy`; returns the x after it.
qreal drawText(QPainter& painter, qreal x, qreal cy, const QString& text, const QFont& font, const QColor& color,
               qreal maxWidth = 100000)
{
    // Empty text draws nothing and returns x unchanged.
    if (text.isEmpty())
        return x;
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    // A negative width left over in a narrow box is clamped to zero before eliding; the default of
    // 100000 acts as no limit.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, maxWidth));
    const qreal width = metrics.horizontalAdvance(shown);
    // The rect is one pixel wider than the measured advance, so the last glyph has slack and is
    // not cut off.
    painter.drawText(QRectF(x, cy - metrics.height() / 2, width + 1, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
    return x + width;
}

qreal textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The "n번째" capsule; returns the x after it.
qreal drawOrdinal(QPainter& painter, qreal x, qreal cy, const QString& text, const QPalette& palette)
{
    if (text.isEmpty())
        return x;
    const QFont font = InboxPainting::font(10, QFont::Bold);
    // The capsule is the text width plus 7 px on each side and one font line plus 2 px tall.
    // Callers that reserve room for it add the same 14 plus a 6 px gap.
    const qreal w = textWidth(text, font) + 14;
    const qreal h = QFontMetricsF(font).height() + 2;
    const QRectF capsule(x, cy - h / 2, w, h);
    QPainterPath path;
    // A corner radius of half the height makes both ends fully round.
    path.addRoundedRect(capsule, h / 2, h / 2);
    painter.fillPath(path, Palette::withAlpha(InboxPainting::secondary(palette), 0.15));
    painter.setFont(font);
    painter.setPen(InboxPainting::secondary(palette));
    painter.drawText(capsule, Qt::AlignCenter, text);
    return capsule.right();
}

// The date, the lunar date and the repeat mark on one line.
void drawDateLine(QPainter& painter, qreal x, qreal cy, const DDayListEntry::Texts& texts, bool large,
                  const QPalette& palette, qreal maxWidth)
{
    const QColor secondary = InboxPainting::secondary(palette);
    // The right edge is fixed once, and each later piece gets only the width left up to it.
    const qreal right = x + maxWidth;
    x = drawText(painter, x, cy, texts.dateText, InboxPainting::font(large ? 13 : 12), secondary, right - x);
    if (!texts.lunar.isEmpty())
        x = drawText(painter, x + 5, cy, texts.lunar, InboxPainting::font(11), secondary, right - x - 5);
    // The repeat mark is drawn only when more than 30 px remain. For example, with maxWidth 200
    // and the date ending 180 px in, only 20 px are left, so it is skipped. The 11 px icon is
    // followed by a 2 px gap, which puts the text at x + 13.
    if (!texts.repeat.isEmpty() && right - x > 30) {
        x += 5;
        SymbolIcons::paint(painter, QRectF(x, cy - 5.5, 11, 11), "arrow.triangle.2.circlepath", secondary);
        drawText(painter, x + 13, cy, texts.repeat, InboxPainting::font(10.5), secondary, right - x - 13);
    }
}

void drawReminderLine(QPainter& painter, qreal x, qreal cy, const QString& text, const QPalette& palette,
                      qreal maxWidth)
{
    // Bell in accent colour, with the text 13 px to its right and limited to what remains of
    // maxWidth.
    SymbolIcons::paint(painter, QRectF(x, cy - 5.5, 11, 11), "bell.fill", Palette::accent());
    drawText(painter, x + 13, cy, text, InboxPainting::font(11), InboxPainting::secondary(palette), maxWidth - 13);
}

} // namespace

// ---- DDayListModel -------------------------------------------------------------------------------

DDayListModel::DDayListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// Replaces every entry in one model reset, which discards all cached texts. The calendar and the
// time are stored because texts() formats against them later.
void DDayListModel::setDDays(const std::vector<DDay>& shown, Timestamp now, const Calendar& calendar)
{
    beginResetModel();
    entries_.clear();
    calendar_ = calendar;
    now_ = now;
    const auto parts = DDayCalc::partition(shown, now, calendar);
    const auto entryFor = [&](const DDay& dday, bool past, DDayListEntry::Kind kind, QString key) {
        DDayListEntry entry;
        entry.kind = kind;
        entry.key = std::move(key);
        entry.dday = dday;
        entry.past = past;
        // Each entry stores its next occurrence and the day count to it; the label, the dates and
        // the today test all read from these.
        entry.target = DDayCalc::nextOccurrence(dday, now, calendar);
        entry.days = DDayCalc::daysUntil(entry.target, now, calendar);
        return entry;
    };
    const auto headerEntry = [](QString key, QString text) {
        DDayListEntry entry;
        entry.kind = DDayListEntry::Kind::header;
        entry.key = std::move(key);
        entry.header = std::move(text);
        return entry;
    };
    // The extra three slots are for the card and the two headers.
    entries_.reserve(parts.upcoming.size() + parts.past.size() + 3);
    if (!parts.upcoming.empty()) {
        // The first upcoming D-Day appears twice, as the card keyed "card" and as its row keyed
        // "up-" plus its id, so every key in the list stays distinct.
        entries_.push_back(entryFor(parts.upcoming.front(), false, DDayListEntry::Kind::card, QStringLiteral("card")));
        entries_.push_back(headerEntry(QStringLiteral("header-up"), localizedText("예정")));
        for (const DDay& dday : parts.upcoming)
            entries_.push_back(entryFor(dday, false, DDayListEntry::Kind::row, QStringLiteral("up-") + qString(dday.id.text())));
    }
    if (!parts.past.empty()) {
        entries_.push_back(headerEntry(QStringLiteral("header-past"), localizedText("지남")));
        for (const DDay& dday : parts.past)
            entries_.push_back(entryFor(dday, true, DDayListEntry::Kind::row, QStringLiteral("past-") + qString(dday.id.text())));
    }
    endResetModel();
}

int DDayListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant DDayListModel::data(const QModelIndex& index, int role) const
{
    // Invalid indexes, and rows at or past the end, give an empty variant.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DDayListEntry& e = entry(index.row());
    switch (role) {
    case KeyRole:
        return e.key;
    case Qt::DisplayRole:
        return e.kind == DDayListEntry::Kind::header ? e.header : qString(e.dday.title);
    case Qt::AccessibleTextRole: {
        if (e.kind == DDayListEntry::Kind::header)
            return e.header;
        // Everything the card or row shows, in reading order.
        const DDayListEntry::Texts& t = texts(e);
        QStringList parts{t.label, qString(e.dday.title), t.ordinal, t.dateText, t.lunar, t.repeat, t.reminder, t.source};
        // Texts an entry lacks are empty and are removed here, so the joined sentence has no empty
        // items between its commas.
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

// Linear search in row order; returns -1 when no entry has the key.
int DDayListModel::rowOfKey(const QString& key) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key == key)
            return static_cast<int>(i);
    return -1;
}

// Keys in row order, the same order rowOfKey counts in.
QStringList DDayListModel::keys() const
{
    QStringList out;
    for (const DDayListEntry& e : entries_)
        out << e.key;
    return out;
}

// ---- DDayListDelegate ----------------------------------------------------------------------------

DDayListDelegate::DDayListDelegate(const DDayListModel* model, const Highlight* highlight, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model)
    , highlight_(highlight)
{
}

// The first row is inset by margin at the top and the others by spacing, and every row by margin
// on both sides. The bottom is left alone here; paint trims the last row.
QRect DDayListDelegate::boxRect(const QRect& rowRect, int row)
{
    const int top = row == 0 ? margin : spacing;
    return rowRect.adjusted(margin, top, -margin, 0);
}

// Formats an entry's strings the first time they are asked for and caches them in the entry until
// the next setDDays. calendar_ is only set by setDDays, so that must run first. The locale is read
// when the strings are built.
const DDayListEntry::Texts& DDayListModel::texts(const DDayListEntry& entry) const
{
    if (entry.texts)
        return *entry.texts;
    const Calendar& calendar = *calendar_;
    const std::string locale = currentLocaleId();
    DDayListEntry::Texts t;
    const DDay& d = entry.dday;
    t.label = qString(DDayCalc::label(entry.days));
    t.dateText = qString(DDayCalc::dateText(entry.target, entry.days, calendar, locale));
    if (d.isLunar())
        t.lunar = QStringLiteral("(") + qString(DDayCalc::lunarText(entry.target, calendar)) + QStringLiteral(")");
    if (d.repeatRule)
        t.repeat = qString(DDayScreen::repeatWord(*d.repeatRule));
    if (d.reminderAt)
        t.reminder = qString(DDayScreen::reminderText(*d.reminderAt, d.effectiveLeadDays(), calendar, locale));
    // The ordinal capsule appears only when yearlyOrdinal gives a value for this D-Day and target.
    if (const auto ordinal = DDayCalc::yearlyOrdinal(d, entry.target, calendar))
        t.ordinal = qString(localizedFormat("%lld번째", *ordinal));
    if (d.sourceAppName)
        t.source = qString(DDayScreen::sourceText(*d.sourceAppName));
    entry.texts = std::move(t);
    return *entry.texts;
}

QSize DDayListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Height is the content plus the top inset from boxRect (margin on row 0, spacing otherwise),
    // plus margin below the last row.
    const DDayListEntry& entry = model_->entry(index.row());
    qreal h = 0;
    switch (entry.kind) {
    case DDayListEntry::Kind::card:
        h = cardPadV * 2 + cardStackHeight(entry);
        break;
    case DDayListEntry::Kind::header:
        h = 10 + lineHeight(11.5, QFont::DemiBold);
        break;
    case DDayListEntry::Kind::row:
        // A row is never shorter than 36 px of content. For example, with the stack at 30 px it is
        // 22 + 36 = 58 before insets.
        h = rowPadV * 2 + std::max<qreal>(36, rowStackHeight(entry));
        break;
    }
    int height = qCeil(h) + (index.row() == 0 ? margin : spacing);
    if (index.row() == model_->rowCount() - 1)
        height += margin;
    // Falls back to a width of 400 when the option carries no width yet.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 400, height);
}

void DDayListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const DDayListEntry& entry = model_->entry(index.row());
    QRect box = boxRect(option.rect, index.row());
    // The last row's box gives up the extra bottom margin that sizeHint added, so that space stays
    // empty.
    if (index.row() == model_->rowCount() - 1)
        box.setBottom(box.bottom() - margin);
    // paintRow lowers the opacity for past rows, so saving and restoring keeps that from leaking
    // into later items.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (entry.kind) {
    case DDayListEntry::Kind::card:
        paintCard(*painter, box, entry, option.palette);
        break;
    case DDayListEntry::Kind::header:
        paintHeader(*painter, box, entry, option.palette);
        break;
    case DDayListEntry::Kind::row:
        paintRow(*painter, box, entry, option.palette);
        break;
    }
    if (FocusRing::shownOn(option) && entry.kind != DDayListEntry::Kind::header)
        FocusRing::paint(*painter, QRectF(box).adjusted(-1, -1, 1, 1), entry.kind == DDayListEntry::Kind::card ? 17 : 15);
    painter->restore();
}

void DDayListDelegate::paintHeader(QPainter& painter, const QRect& box, const DDayListEntry& entry,
                                   const QPalette& palette) const
{
    const QFont font = InboxPainting::font(11.5, QFont::DemiBold);
    const qreal h = lineHeight(11.5, QFont::DemiBold);
    // The upper-cased header is centred on the last line of its box, leaving the 10 extra pixels
    // from sizeHint above it.
    drawText(painter, box.left() + 2, box.bottom() + 1 - h / 2, entry.header.toUpper(), font,
             InboxPainting::secondary(palette));
}

void DDayListDelegate::paintCard(QPainter& painter, const QRect& box, const DDayListEntry& entry,
                                 const QPalette& palette) const
{
    const DDayListEntry::Texts& t = model_->texts(entry);
    // The half-pixel inset puts the 1 px stroke on pixel centres.
    const QRectF shape = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, 16, 16);
    painter.fillPath(path, Palette::withAlpha(Palette::accent(), 0.10));
    painter.setPen(QPen(Palette::withAlpha(Palette::accent(), 0.30), 1));
    painter.drawPath(path);
    SymbolIcons::paint(painter, QRectF(box.right() - 14 - 17, box.top() + 14, 17, 17), entry.dday.displaySymbol(),
                       Palette::accent());

    const qreal centre = box.center().x() + 0.5;
    // Card content keeps 40 px clear on each side.
    const qreal maxWidth = box.width() - 2 * 40;
    qreal y = box.top() + cardPadV;
    // Label.
    const QFont label = labelFont(40, QFont::Bold);
    const qreal labelH = lineHeight(40, QFont::Bold);
    drawText(painter, centre - textWidth(t.label, label) / 2, y + labelH / 2, t.label, label, Palette::accent());
    y += labelH + 6;
    // Title and ordinal.
    const QFont titleFont = InboxPainting::font(16, QFont::Bold);
    const qreal titleH = lineHeight(16, QFont::Bold);
    // The ordinal's width is its capsule (text + 14) plus the 6 px gap, so the title and capsule
    // are centred as one group. For example, a 100 px title and a 30 px ordinal start 65 px left
    // of centre.
    const qreal ordinalW = t.ordinal.isEmpty() ? 0 : textWidth(t.ordinal, InboxPainting::font(10, QFont::Bold)) + 14 + 6;
    const QString title = qString(entry.dday.title);
    const qreal titleW = std::min(textWidth(title, titleFont), maxWidth - ordinalW);
    qreal x = centre - (titleW + ordinalW) / 2;
    x = drawText(painter, x, y + titleH / 2, title, titleFont, palette.color(QPalette::Text), titleW);
    drawOrdinal(painter, x + 6, y + titleH / 2, t.ordinal, palette);
    y += titleH + 6;
    // Date line.
    const qreal dateH = lineHeight(13);
    // The date line is measured from the same pieces drawDateLine draws, so it can be centred. Its
    // width is then capped at maxWidth and passed on with one pixel of slack.
    qreal dateW = textWidth(t.dateText, InboxPainting::font(13));
    if (!t.lunar.isEmpty())
        dateW += 5 + textWidth(t.lunar, InboxPainting::font(11));
    if (!t.repeat.isEmpty())
        dateW += 5 + 13 + textWidth(t.repeat, InboxPainting::font(10.5));
    dateW = std::min(dateW, maxWidth);
    drawDateLine(painter, centre - dateW / 2, y + dateH / 2, t, true, palette, dateW + 1);
    y += dateH;
    if (!t.reminder.isEmpty()) {
        y += 6;
        const qreal h = lineHeight(11);
        // The reminder line is centred the same way: the bell's 13 px plus the text width, capped
        // at maxWidth.
        const qreal w = std::min(13 + textWidth(t.reminder, InboxPainting::font(11)), maxWidth);
        drawReminderLine(painter, centre - w / 2, y + h / 2, t.reminder, palette, w + 1);
    }
}

void DDayListDelegate::paintRow(QPainter& painter, const QRect& box, const DDayListEntry& entry,
                                const QPalette& palette) const
{
    const DDayListEntry::Texts& t = model_->texts(entry);
    const bool isToday = today(entry);
    const QColor secondary = InboxPainting::secondary(palette);
    // Past rows are drawn at 60 % opacity; paint restores it afterwards.
    if (entry.past)
        painter.setOpacity(0.6);

    const QRectF shape = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, 14, 14);
    // Today's row gets an accent tint and outline; other rows get half-transparent base colour and
    // a hairline.
    painter.fillPath(path, isToday ? Palette::withAlpha(Palette::accent(), 0.10) : Palette::withAlpha(palette.color(QPalette::Base), 0.5));
    painter.setPen(isToday ? QPen(Palette::withAlpha(Palette::accent(), 0.40), 1) : QPen(InboxPainting::separator(palette), 0.5));
    painter.drawPath(path);
    // The highlight is drawn only when its id matches this row's D-Day and its strength is above
    // zero; the strength is used as the alpha of a 3 px outline inside the shape.
    if (highlight_->id && *highlight_->id == entry.dday.id.text() && highlight_->strength > 0) {
        painter.setPen(QPen(Palette::withAlpha(Palette::accent(), highlight_->strength), 3));
        painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), 13, 13);
    }
    SymbolIcons::paint(painter, QRectF(box.right() - 11 - 14, box.top() + 11, 14, 14), entry.dday.displaySymbol(),
                       entry.past ? secondary : Palette::accent());

    const qreal cy = box.top() + box.height() / 2.0;
    // Label column.
    const qreal colX = box.left() + rowPadH;
    if (isToday) {
        const QFont font = labelFont(13, QFont::Bold);
        // The badge is the label width plus 16, capped at the column and centred in it.
        const qreal w = std::min<qreal>(textWidth(t.label, font) + 16, labelColumn);
        const qreal h = lineHeight(13, QFont::Bold) + 8;
        const QRectF badge(colX + (labelColumn - w) / 2, cy - h / 2, w, h);
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, 8, 8);
        painter.fillPath(badgePath, Palette::accent());
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, t.label);
    } else {
        qreal size = DDayScreen::labelPointSize(t.label.toStdString(), false);
        QFont font = labelFont(size, QFont::Bold);
        // Shrinks to no less than 70 % to fit the column.
        while (textWidth(t.label, font) > labelColumn && size > 0.7 * DDayScreen::labelPointSize(t.label.toStdString(), false)) {
            size -= 0.5;
            font = labelFont(size, QFont::Bold);
        }
        const qreal labelH = QFontMetricsF(font).height();
        const QFont captionFont = InboxPainting::font(9, QFont::DemiBold);
        const qreal captionH = QFontMetricsF(captionFont).height();
        // The label and the "D-DAY" caption are stacked with a 3 px gap and centred as a pair on
        // the row's middle.
        const qreal top = cy - (labelH + 3 + captionH) / 2;
        painter.setFont(font);
        painter.setPen(entry.past ? secondary : Palette::accent());
        painter.drawText(QRectF(colX, top, labelColumn, labelH), Qt::AlignCenter, t.label);
        painter.setFont(captionFont);
        painter.setPen(secondary);
        painter.drawText(QRectF(colX, top + labelH + 3, labelColumn, captionH), Qt::AlignCenter, QStringLiteral("D-DAY"));
    }
    // Divider.
    const qreal dividerX = colX + labelColumn + 10;
    painter.setPen(QPen(InboxPainting::separator(palette), 1));
    painter.drawLine(QPointF(dividerX, cy - 18), QPointF(dividerX, cy + 18));

    // Text stack.
    const qreal x = dividerX + 11;
    // The text stops 8 px before the 14 px icon and its 11 px inset from the right edge.
    const qreal maxWidth = box.right() - 11 - 14 - 8 - x;
    // The stack is centred using the same height sizeHint used, so the lines below fit the row.
    qreal y = cy - rowStackHeight(entry) / 2;
    const qreal titleH = lineHeight(14, QFont::Bold);
    const QFont titleFont = InboxPainting::font(14, QFont::Bold);
    const qreal ordinalW = t.ordinal.isEmpty() ? 0 : textWidth(t.ordinal, InboxPainting::font(10, QFont::Bold)) + 14 + 6;
    const qreal afterTitle = drawText(painter, x, y + titleH / 2, qString(entry.dday.title), titleFont,
                                      palette.color(QPalette::Text), maxWidth - ordinalW);
    drawOrdinal(painter, afterTitle + 6, y + titleH / 2, t.ordinal, palette);
    y += titleH + 2;
    const qreal dateH = lineHeight(12);
    drawDateLine(painter, x, y + dateH / 2, t, false, palette, maxWidth);
    y += dateH;
    if (!t.reminder.isEmpty()) {
        y += 2;
        const qreal h = lineHeight(11);
        drawReminderLine(painter, x, y + h / 2, t.reminder, palette, maxWidth);
        y += h;
    }
    if (!t.source.isEmpty()) {
        y += 4;
        const qreal h = std::max<qreal>(14, lineHeight(10.5));
        // The 14 px source avatar is centred on its line, with the source text 19 px to its right.
        InboxPainting::paintAvatar(painter, QRectF(x, y + h / 2 - 7, 14, 14), *entry.dday.sourceAppName,
                                   entry.dday.sourceAppIcon, false, nullptr);
        drawText(painter, x + 19, y + h / 2, t.source, InboxPainting::font(10.5), secondary, maxWidth - 19);
    }
}

} // namespace pelimo
