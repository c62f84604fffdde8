#include "app/todo/TodoListView.h"

#include "app/inbox/InboxPainting.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "core/calendar/DateFormatting.h"
#include "core/todo/TodoSections.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace pelimo {

// ---- model ------------------------------------------------------------------------------------

void TodoListModel::setSections(const std::vector<Todo>& today, const std::vector<Todo>& upcoming,
                                const std::vector<Todo>& completed)
{
    // The reset wraps the whole rebuild so the view drops its indexes and layout at once. The
    // view's modelAboutToBeReset handler reads the old current row before entries_ is cleared.
    beginResetModel();
    entries_.clear();
    // Room for every to-do plus at most one header per section.
    entries_.reserve(today.size() + upcoming.size() + completed.size() + 3);
    const std::pair<QString, const std::vector<Todo>*> sections[] = {
        {QStringLiteral("오늘"), &today}, {QStringLiteral("예정"), &upcoming}, {QStringLiteral("완료"), &completed}};
    // Sections keep this order and an empty list gets no header. For example, today 2, upcoming 0
    // and completed 1 gives five rows: the 오늘 header, two to-dos, the 완료 header and one to-do.
    for (const auto& [header, list] : sections) {
        if (list->empty())
            continue;
        entries_.push_back({header, std::nullopt});
        for (const Todo& todo : *list)
            entries_.push_back({QString(), todo});
    }
    endResetModel();
}

// The list is flat: a valid parent has no child rows.
int TodoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant TodoListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty value instead of reaching entry().
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TodoListEntry& e = entry(index.row());
    // With a describer set, screen readers get the full sentence from accessibleText for to-do
    // rows. Header rows, or any row when no describer is set, fall back to the title or header
    // text below.
    if (role == Qt::AccessibleTextRole && e.todo && describe_)
        return describe_(*e.todo);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return e.todo ? QString::fromStdString(e.todo->title) : e.header;
    return {};
}

// Linear search over all rows, skipping headers because they hold no to-do; -1 means the id is not
// listed, and every caller here checks for it.
int TodoListModel::rowOf(const std::string& id) const
{
    for (std::size_t row = 0; row < entries_.size(); ++row) {
        if (entries_[row].todo && entries_[row].todo->id.text() == id)
            return static_cast<int>(row);
    }
    return -1;
}

// ---- delegate ---------------------------------------------------------------------------------

namespace {

// Card layout in pixels, shared by cardHeight and paint so that measuring and drawing agree.
constexpr int padV = 11;
constexpr int padH = 13;
constexpr int checkSize = 18;
constexpr int columnGap = 12;
constexpr int lineGap = 3;
constexpr int headerTop = 8;

// Built once on the first call to fonts() and reused for every measure and paint.
struct Fonts {
    QFont bang = InboxPainting::font(14, QFont::Black);
    QFont title = InboxPainting::font(14, QFont::Medium);
    QFont notes = InboxPainting::font(11.5);
    QFont detail = InboxPainting::font(11);
    QFont source = InboxPainting::font(10.5);
    QFont header = InboxPainting::font(11.5, QFont::DemiBold);
};

const Fonts& fonts()
{
    static const Fonts f;
    return f;
}

// The text in at most `maxLines` lines of `width`, the last one cut with an ellipsis when more
// would follow. Line breaks in the text break lines.
QStringList wrapped(const QString& text, const QFont& font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    // Fast path: a text with no line break that fits on one line is returned whole, without
    // building a text layout.
    if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= width)
        return {text};
    QString flowing = text;
    // Newlines become Unicode line separators, so QTextLayout treats them as hard breaks inside
    // one paragraph.
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    QTextOption option;
    // A word with no break point is split anywhere, so no line is wider than width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    bool more = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // One line past the limit is created only to learn that more text follows; it is neither
        // laid out nor kept.
        if (lines.size() == maxLines) {
            more = true;
            break;
        }
        line.setLineWidth(width);
        // When the loop ends, lastStart is the start of the last kept line, which is where the
        // ellipsis text is taken from.
        lastStart = line.textStart();
        lines << flowing.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // The last kept line is replaced by all the remaining text, with separators flattened to
    // spaces and elided to width. With maxLines 2 and five lines of text, the second line shows
    // its own start followed by an ellipsis.
    if (more && !lines.isEmpty()) {
        QString rest = flowing.mid(lastStart);
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines.back() = metrics.elidedText(rest, Qt::ElideRight, width);
    }
    // Trailing separators and spaces left on a line are trimmed so they take no width.
    for (QString& line : lines) {
        while (line.endsWith(QChar::LineSeparator) || line.endsWith(QLatin1Char(' ')))
            line.chop(1);
    }
    return lines;
}

int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

// The card width minus both paddings, the check and the gap, never below 40. For example, a card
// of 400 gives 400 − 13 − 18 − 12 − 13 = 344.
int textColumnWidth(int cardWidth) { return std::max(40, cardWidth - padH - checkSize - columnGap - padH); }

} // namespace

TodoRowDelegate::TodoRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    // Starts from the current time so a paint before setNow still has a clock; calendar_ keeps its
    // default until setNow is called.
    now_ = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// Strength is the ring's animated value from 0 to 1; paint draws the ring only when it is above
// zero and the id matches.
void TodoRowDelegate::setHighlight(const std::optional<std::string>& id, qreal strength)
{
    highlightedId_ = id;
    highlightStrength_ = strength;
}

void TodoRowDelegate::setNow(Timestamp now, const Calendar& calendar)
{
    now_ = now;
    calendar_ = calendar;
}

TodoRowDelegate::RowTexts TodoRowDelegate::texts(const Todo& todo) const
{
    RowTexts t;
    t.title = QString::fromStdString(todo.title);
    const std::string locale = currentLocaleId();
    // A done to-do gets only its title and completion date. Notes, due date, importance, bell and
    // source stay empty, so both painting and the accessible sentence skip them.
    if (todo.done) {
        if (todo.completedAt)
            t.completed = QString::fromStdString(formatDate(*todo.completedAt, "MMMd", calendar_, locale)) +
                          QStringLiteral(" 완료");
        return t;
    }
    t.important = todo.isImportant();
    if (todo.notes && !todo.notes->empty())
        t.notes = QString::fromStdString(*todo.notes);
    if (todo.dueAt) {
        // A timed due date shows hour and minutes; a date-only one shows month and day.
        t.due = QString::fromStdString(formatDate(*todo.dueAt, todo.isTimed() ? "MMMdjmm" : "MMMd", calendar_, locale));
        // Overdue is judged against now_ and calendar_, so it is only as fresh as the last setNow.
        t.dueOverdue = TodoCalc::isOverdue(todo, now_, calendar_);
    }
    t.bell = todo.reminderAt.has_value();
    if (todo.sourceAppName)
        t.source = QString::fromStdString(*todo.sourceAppName) + QStringLiteral(" 메시지에서");
    return t;
}

QString TodoRowDelegate::accessibleText(const Todo& todo) const
{
    const RowTexts t = texts(todo);
    QStringList parts{todo.done ? QStringLiteral("완료됨") : QStringLiteral("완료 안 됨")};
    if (t.important)
        parts << QStringLiteral("중요");
    // Newlines in the notes become spaces so the sentence reads as one line; empty notes give an
    // empty part that is dropped below.
    parts << t.title << QString(t.notes).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!t.due.isEmpty())
        parts << (t.dueOverdue ? QStringLiteral("기한 %1 지남").arg(t.due) : QStringLiteral("기한 %1").arg(t.due));
    if (t.bell)
        parts << QStringLiteral("알림 있음");
    parts << t.source << t.completed;
    // Drops every empty part, so a missing title, notes, due date, source or completion date
    // leaves no stray comma.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

// The card is inset by listPadding on the left and right. The first row adds listPadding above it,
// the last row adds listPadding below it, and other rows leave rowSpacing underneath. sizeHint
// adds the same amounts.
QRect TodoRowDelegate::cardRect(const QRect& itemRect, bool firstRow, bool lastRow)
{
    const int top = itemRect.top() + (firstRow ? listPadding : 0);
    const int bottom = itemRect.bottom() - (lastRow ? listPadding : rowSpacing);
    return QRect(QPoint(itemRect.left() + listPadding, top), QPoint(itemRect.right() - listPadding, bottom));
}

QRect TodoRowDelegate::checkRect(const QRect& card)
{
    // The hit area of the check circle: 4 pixels wider on each side than the drawn 18-pixel
    // circle, so a press near its edge still counts.
    return QRect(card.left() + padH - 4, card.top() + padV - 4, checkSize + 8, checkSize + 8);
}

int TodoRowDelegate::cardHeight(const Todo& todo, int cardWidth) const
{
    // The same lines paint() draws, without formatting dates: only whether each line is there
    // and how many lines the title and the notes wrap into.
    const Fonts& f = fonts();
    const int width = textColumnWidth(cardWidth);
    int titleWidth = width;
    // Mirrors paint: the width of the bang plus 6 comes off the title width, but only for
    // important to-dos that are not done.
    if (!todo.done && todo.isImportant())
        titleWidth -= QFontMetrics(f.bang).horizontalAdvance(QStringLiteral("!")) + 6;
    const QString title = QString::fromStdString(todo.title);
    // The title takes at most two lines, wrapped with the same font and width that paint uses.
    int height = static_cast<int>(wrapped(title, f.title, titleWidth, 2).size()) * lineHeight(f.title);
    if (!todo.done && todo.notes && !todo.notes->empty()) {
        const QString notes = QString::fromStdString(*todo.notes);
        height += lineGap + static_cast<int>(wrapped(notes, f.notes, width, 2).size()) * lineHeight(f.notes);
    }
    // The detail line exists when a done to-do has a completion date, or an open one has a due
    // date, a reminder or a source. These are the cases in which paint can draw something there.
    const bool detail = todo.done ? todo.completedAt.has_value()
                                  : (todo.dueAt.has_value() || todo.reminderAt.has_value() || todo.sourceAppName.has_value());
    if (detail)
        height += lineGap + 1 + lineHeight(f.detail);
    // A card is never shorter than the check circle. A single title line under 18 pixels high
    // gives 11 + 18 + 11 = 40.
    return padV + std::max(height, checkSize) + padV;
}

QSize TodoRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const TodoListModel*>(index.model());
    const TodoListEntry& e = model->entry(index.row());
    const bool first = index.row() == 0;
    const bool last = index.row() == model->rowCount() - 1;
    const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
    // When the widget is a scroll area, the viewport's width is used, so rows follow the view's
    // width; otherwise the width is at least 200.
    const int width = view ? view->viewport()->width() : std::max(option.rect.width(), 200);
    // A header row is headerTop plus one line of the header font.
    int height = e.todo ? cardHeight(*e.todo, width - 2 * listPadding) : headerTop + lineHeight(fonts().header);
    // The same extra space cardRect leaves above the first row and below every row.
    height += (first ? listPadding : 0) + (last ? listPadding : rowSpacing);
    return QSize(width, height);
}

void TodoRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const TodoListModel*>(index.model());
    const TodoListEntry& e = model->entry(index.row());
    const QRect card = cardRect(option.rect, index.row() == 0, index.row() == model->rowCount() - 1);
    const QPalette& palette = option.palette;
    const QColor primary = palette.color(QPalette::Text);
    const QColor secondary = InboxPainting::secondary(palette);
    const Fonts& f = fonts();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    // A header row draws its text in uppercase, then restores the painter before returning early.
    if (!e.todo) {
        painter->setFont(f.header);
        painter->setPen(secondary);
        const QRect text(card.left() + 2, card.top() + headerTop, card.width() - 4, lineHeight(f.header));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, e.header.toUpper());
        painter->restore();
        return;
    }

    const Todo& todo = *e.todo;
    const RowTexts t = texts(todo);
    // Everything drawn after this for a done to-do is faded.
    if (todo.done)
        painter->setOpacity(0.62);

    // The card: a rounded rectangle in the text background at half strength, a hairline in the
    // separator colour, and the accent ring while highlighted.
    const QRectF shape = QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5);
    // The path follows the half-pixel-inset shape, so the hairline stays inside the card
    // rectangle.
    QPainterPath path;
    path.addRoundedRect(shape, 13, 13);
    QColor fill = palette.color(QPalette::Base);
    fill.setAlphaF(0.5);
    painter->fillPath(path, fill);
    painter->setPen(QPen(InboxPainting::separator(palette), 0.5));
    painter->drawPath(path);
    // The ring's pen width scales with strength, from 0 up to 3 pixels.
    if (highlightedId_ && *highlightedId_ == todo.id.text() && highlightStrength_ > 0) {
        painter->setPen(QPen(Palette::accent(), 3 * highlightStrength_));
        painter->drawPath(path);
    }
    // The keyboard focus ring sits one pixel outside the card, with a slightly larger corner
    // radius.
    if (FocusRing::shownOn(option))
        FocusRing::paint(*painter, shape.adjusted(-1, -1, 1, 1), 14);

    // The completion button.
    const QRect check(card.left() + padH, card.top() + padV, checkSize, checkSize);
    SymbolIcons::paint(*painter, check, todo.done ? "checkmark.circle.fill" : "circle",
                       todo.done ? Palette::accent() : secondary);

    // The text column.
    const int x = check.right() + 1 + columnGap;
    // The same column width that cardHeight measured with.
    const int width = textColumnWidth(card.width());
    int y = card.top() + padV;

    int titleX = x;
    int titleWidth = width;
    const int titleLine = lineHeight(f.title);
    // An important open to-do starts with an accent "!" that pushes the title right and narrows
    // it.
    if (t.important) {
        painter->setFont(f.bang);
        painter->setPen(Palette::accent());
        const int bangWidth = QFontMetrics(f.bang).horizontalAdvance(QStringLiteral("!"));
        painter->drawText(QRect(x, y, bangWidth, titleLine), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("!"));
        titleX += bangWidth + 6;
        titleWidth -= bangWidth + 6;
    }
    QFont titleFont = f.title;
    // Strike-out changes only the look; wrapping below still measures with the plain title font,
    // as cardHeight does.
    titleFont.setStrikeOut(todo.done);
    painter->setFont(titleFont);
    painter->setPen(todo.done ? secondary : primary);
    // Wraps with the same font, width and two-line limit as cardHeight, so the drawn lines fill
    // the measured height.
    for (const QString& line : wrapped(t.title, f.title, titleWidth, 2)) {
        painter->drawText(QRect(titleX, y, titleWidth, titleLine), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          line);
        y += titleLine;
    }

    if (!t.notes.isEmpty()) {
        y += lineGap;
        painter->setFont(f.notes);
        painter->setPen(secondary);
        const int notesLine = lineHeight(f.notes);
        for (const QString& line : wrapped(t.notes, f.notes, width, 2)) {
            painter->drawText(QRect(x, y, width, notesLine), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              line);
            y += notesLine;
        }
    }

    const int detailLine = lineHeight(f.detail);
    // The detail line starts lineGap + 1 below the last text line, the same gap cardHeight adds.
    const int detailY = y + lineGap + 1;
    int dx = x;
    const int right = x + width;
    // Each piece is elided to the room left between dx and right, and dx then advances by the
    // width actually drawn. Once dx reaches right, later text elides to nothing.
    auto drawText = [&](const QString& text, const QFont& font, const QColor& color) {
        painter->setFont(font);
        painter->setPen(color);
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, right - dx));
        painter->drawText(QRect(dx, detailY, right - dx, detailLine), Qt::AlignLeft | Qt::AlignVCenter, shown);
        dx += metrics.horizontalAdvance(shown);
    };
    if (todo.done) {
        if (!t.completed.isEmpty())
            drawText(t.completed, f.detail, secondary);
    } else {
        if (!t.due.isEmpty()) {
            const QColor color = t.dueOverdue ? Palette::accent() : secondary;
            // The 11-pixel calendar icon is centred vertically in the detail line and takes the
            // overdue colour along with the date.
            SymbolIcons::paint(*painter, QRectF(dx, detailY + (detailLine - 11) / 2.0, 11, 11), "calendar", color);
            dx += 11 + 3;
            drawText(t.due, f.detail, color);
            dx += 6;
        }
        if (t.bell) {
            SymbolIcons::paint(*painter, QRectF(dx, detailY + (detailLine - 10) / 2.0, 10, 10), "bell.fill",
                               Palette::accent());
            dx += 10 + 6;
        }
        // The source avatar and its text are drawn only while room is left on the line.
        if (!t.source.isEmpty() && dx < right) {
            InboxPainting::paintAvatar(*painter, QRectF(dx, detailY + (detailLine - 13) / 2.0, 13, 13),
                                       *todo.sourceAppName, todo.sourceAppIcon, false, nullptr);
            dx += 13 + 4;
            drawText(t.source, f.source, secondary);
        }
    }
    painter->restore();
}

// ---- view -------------------------------------------------------------------------------------

TodoListView::TodoListView(QWidget* parent)
    : QListView(parent)
    , model_(new TodoListModel(this))
    , delegate_(new TodoRowDelegate(this))
    , ring_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("todoList"));
    setAccessibleName(QStringLiteral("할 일 목록"));
    setModel(model_);
    setItemDelegate(delegate_);
    // Both the model and the delegate are children of the view, so the describer's delegate lives
    // as long as the model that calls it.
    model_->setDescriber([delegate = delegate_](const Todo& todo) { return delegate->accessibleText(todo); });
    // No rows are selected; the current index alone tells the keys which to-do to act on.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Tab reaches the list; the arrows walk its rows, Space completes or reopens, Return edits,
    // Delete removes and the menu key opens the row's menu, as the mouse does.
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setResizeMode(QListView::Adjust);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);

    // The keys act on the same to-do after the list is rebuilt (completing one moves it).
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Keeps the current to-do's id before the rows are replaced.
        const Todo* current = currentTodo();
        keptCurrentId_ = current ? std::optional<std::string>(current->id.text()) : std::nullopt;
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // After the rebuild, the same to-do becomes current again wherever it moved. If it is
        // gone, the current index is left to the reset.
        if (keptCurrentId_)
            if (const int row = model_->rowOf(*keptCurrentId_); row >= 0)
                setCurrentIndex(model_->index(row));
    });

    // The ring grows or fades over 300 ms.
    ring_->setDuration(300);
    ring_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(ring_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Each step passes ringedId_, not highlightedId_, so a fading ring stays on its to-do
        // after highlightedId_ has become empty.
        delegate_->setHighlight(ringedId_, value.toReal());
        viewport()->update();
    });
}

void TodoListView::setHighlightedId(const std::optional<std::string>& id)
{
    // An unchanged id does nothing, so a running grow is not restarted.
    if (id == highlightedId_)
        return;
    // A fade starts from the running animation's value, or from 1 if a ring was fully shown.
    // Clearing the id at 0.4 through a grow fades from 0.4 to 0.
    const qreal from = ring_->state() == QAbstractAnimation::Running ? ring_->currentValue().toReal()
                                                                       : (highlightedId_ ? 1.0 : 0.0);
    ring_->stop();
    highlightedId_ = id;
    // A new ring grows on its to-do; a ring taken away fades on the to-do it was on.
    if (id) {
        // Setting a different id moves ringedId_ at once: the old to-do loses its ring, and the
        // new one grows from 0.
        ringedId_ = id;
        ring_->setStartValue(0.0);
        ring_->setEndValue(1.0);
    } else {
        ring_->setStartValue(from);
        ring_->setEndValue(0.0);
    }
    ring_->start();
}

bool TodoListView::scrollToTodo(const std::string& id)
{
    // Returns false when the to-do is not in the list, and does not scroll.
    const int row = model_->rowOf(id);
    if (row < 0)
        return false;
    scrollTo(model_->index(row), QAbstractItemView::PositionAtCenter);
    return true;
}

QRect TodoListView::cardRectOf(const std::string& id) const
{
    const int row = model_->rowOf(id);
    if (row < 0)
        return {};
    // The same geometry as paint, in viewport coordinates; empty when the id is not listed.
    return TodoRowDelegate::cardRect(visualRect(model_->index(row)), row == 0, row == model_->rowCount() - 1);
}

// The pointer points into the model's rows and is valid only until the next setSections. That is
// why callers copy the to-do before emitting.
const Todo* TodoListView::todoAt(const QPoint& point, QRect* cardOut) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return nullptr;
    const TodoListEntry& e = model_->entry(index.row());
    if (!e.todo)
        return nullptr;
    const QRect card =
        TodoRowDelegate::cardRect(visualRect(index), index.row() == 0, index.row() == model_->rowCount() - 1);
    if (!card.contains(point))
        return nullptr;
    if (cardOut)
        *cardOut = card;
    return &*e.todo;
}

void TodoListView::mousePressEvent(QMouseEvent* event)
{
    // Any press clears a pending check press. The base class is not called, so presses do not move
    // the current index or start a drag.
    pressedCheck_.reset();
    QRect card;
    if (event->button() == Qt::LeftButton) {
        if (const Todo* todo = todoAt(event->position().toPoint(), &card);
            todo && TodoRowDelegate::checkRect(card).contains(event->position().toPoint()))
            pressedCheck_ = todo->id.text();
    }
    event->accept();
}

void TodoListView::mouseReleaseEvent(QMouseEvent* event)
{
    QRect card;
    // A toggle needs the press and the release on the same to-do's check area; releasing anywhere
    // else cancels it.
    if (event->button() == Qt::LeftButton && pressedCheck_) {
        const Todo* todo = todoAt(event->position().toPoint(), &card);
        if (todo && todo->id.text() == *pressedCheck_ &&
            TodoRowDelegate::checkRect(card).contains(event->position().toPoint())) {
            // The copy is taken before emitting because a handler can rebuild the model, which
            // would leave the pointer dangling.
            const Todo copy = *todo;
            pressedCheck_.reset();
            Q_EMIT toggleRequested(copy);
            return;
        }
    }
    pressedCheck_.reset();
    event->accept();
}

void TodoListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QRect card;
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        // A double click on the check circle does not open the editor.
        if (const Todo* todo = todoAt(point, &card); todo && !TodoRowDelegate::checkRect(card).contains(point)) {
            const Todo copy = *todo;
            Q_EMIT editRequested(copy);
        }
    }
    event->accept();
}

const Todo* TodoListView::currentTodo() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return nullptr;
    const std::optional<Todo>& todo = model_->entry(current.row()).todo;
    return todo ? &*todo : nullptr;
}

void TodoListView::focusInEvent(QFocusEvent* event)
{
    // A focused list always has a row for the keys to act on and the ring to show.
    if (!currentTodo())
        for (int row = 0; row < model_->rowCount(); ++row)
            if (model_->entry(row).todo) {
                // The first to-do row, skipping headers.
                setCurrentIndex(model_->index(row));
                break;
            }
    QListView::focusInEvent(event);
}

void TodoListView::keyPressEvent(QKeyEvent* event)
{
    const Todo* todo = currentTodo();
    // Only unmodified keys act here. Arrows and all other keys go to QListView's handling.
    if (todo && event->modifiers() == Qt::NoModifier) {
        // The copy is taken before emitting, since a handler can rebuild the rows.
        const Todo copy = *todo;
        switch (event->key()) {
        case Qt::Key_Space:
            Q_EMIT toggleRequested(copy);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT editRequested(copy);
            return;
        case Qt::Key_Delete:
            Q_EMIT deleteRequested(copy);
            return;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void TodoListView::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard the menu is the current row's, opened over it.
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    // With the mouse, the to-do under the pointer is used; outside any card, no menu opens.
    const Todo* found = fromKeyboard ? currentTodo() : todoAt(event->pos());
    if (!found)
        return;
    const Todo todo = *found;
    // A keyboard menu opens at the centre of the current row, mapped from viewport to global
    // coordinates.
    const QPoint at = fromKeyboard ? viewport()->mapToGlobal(visualRect(currentIndex()).center()) : event->globalPos();
    QMenu menu(this);
    const QColor color = palette().color(QPalette::Text);
    QAction* toggle = menu.addAction(SymbolIcons::icon(todo.done ? "arrow.uturn.backward" : "checkmark", color),
                                     todo.done ? QStringLiteral("완료 취소") : QStringLiteral("완료"));
    QAction* edit = menu.addAction(SymbolIcons::icon("pencil", color), QStringLiteral("편집"));
    QAction* remove = menu.addAction(SymbolIcons::icon("trash", QColor(0xd7, 0x3a, 0x31)), QStringLiteral("삭제"));
    // exec blocks until the menu closes; dismissing it returns null and nothing is emitted. The
    // local copy stays valid even if the rows change meanwhile.
    QAction* chosen = menu.exec(at);
    if (chosen == toggle)
        Q_EMIT toggleRequested(todo);
    else if (chosen == edit)
        Q_EMIT editRequested(todo);
    else if (chosen == remove)
        Q_EMIT deleteRequested(todo);
}

void TodoListView::paintEvent(QPaintEvent* event)
{
    // Overdue marks and dates follow the clock at each redraw.
    delegate_->setNow(std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()),
                      Calendar::system());
    QListView::paintEvent(event);
}

void TodoListView::resizeEvent(QResizeEvent* event)
{
    // The base class runs first, then a delayed relayout makes sizeHint measure again with the new
    // viewport width.
    QListView::resizeEvent(event);
    // Row heights depend on the width (wrapped titles and notes).
    scheduleDelayedItemsLayout();
}

} // namespace pelimo
