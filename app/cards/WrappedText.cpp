/*
 * Paints word-wrapped text with a QTextLayout and supports height-for-width, mouse selection and
 * double-click word selection. Shaped holds one layout for a text, font and direction. It
 * remembers the width its lines were last broken at and the text's natural (unbroken) width and
 * height. A cache of up to 400 entries, used most recently first, shares Shaped objects between
 * widgets that show the same text in the same font and direction. Each widget fetches its Shaped
 * on first use and keeps its last two width-to-height measurements; a change of text, font or
 * direction drops both. The selection is a pair of character offsets, -1 when there is none.
 */
#include "app/cards/WrappedText.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>
#include <functional>
#include <list>
#include <unordered_map>

namespace pelimo {

namespace {

// A line width of 4194304 pixels, wide enough that lines break only at line separators.
constexpr int unlimitedWidth = 1 << 22;

// Line feeds become line separators: a text layout breaks lines only at those.
QString forLayout(const QString& text)
{
    // "\r\n" is replaced first so the pair becomes one break; lone '\r' and then '\n' follow.
    // Example: "a\r\nb\rc" becomes "a", separator, "b", separator, "c". Offsets therefore index
    // this shaped text, not the widget's text.
    QString shaped = text;
    shaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shaped.replace(u'\r', u'\n');
    shaped.replace(u'\n', QChar::LineSeparator);
    return shaped;
}

} // namespace

// A text shaped in a font, with its lines as last broken.
struct WrappedText::Shaped {
    QTextLayout layout;
    // -1 means no lines have been broken yet; natural -1 means the width has not been measured.
    int linesWidth = -1;
    int linesHeight = 0;
    int natural = -1;
    int naturalHeight = 0;

    Shaped(const QString& text, const QFont& font, Qt::LayoutDirection direction)
        : layout(forLayout(text), font)
    {
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(direction);
        layout.setTextOption(option);
        // With caching enabled the glyphs survive later beginLayout calls, so only the line
        // breaking is redone.
        layout.setCacheEnabled(true);
    }

    // Breaks the shaped text into lines `width` wide; returns the height of the lines. The
    // shaped glyphs stay with the layout; only the lines are made again.
    int breakLines(int width)
    {
        if (width == linesWidth)
            return linesHeight;
        layout.beginLayout();
        qreal y = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLeadingIncluded(true);
            // Widths of zero or less are raised to 1, so a line always gets a positive width.
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            // Leading is included, so the summed line heights give the full block height, rounded
            // up below.
            y += line.height();
        }
        layout.endLayout();
        linesWidth = width;
        linesHeight = int(std::ceil(y));
        return linesHeight;
    }

    int naturalWidth()
    {
        if (natural < 0) {
            // After this call the layout holds the unbroken lines (linesWidth == unlimitedWidth)
            // until another width is broken.
            naturalHeight = breakLines(unlimitedWidth);
            qreal widest = 0;
            for (int i = 0; i < layout.lineCount(); ++i)
                widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
            natural = int(std::ceil(widest));
        }
        return natural;
    }

    // Lines for drawing at `width`: the unbroken lines serve any width they fit in.
    int linesFor(int width)
    {
        // Example: with natural 180 and unbroken lines in place, linesFor(240) returns the stored
        // height without relayout, while linesFor(120) breaks again at 120.
        if (linesWidth == unlimitedWidth && natural >= 0 && width >= natural)
            return linesHeight;
        return breakLines(width);
    }
};

namespace {

// The texts shaped most recently (GUI thread only).
class ShapedCache {
public:
    static constexpr std::size_t limit = 400;

    std::shared_ptr<WrappedText::Shaped> get(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                                             const std::function<std::shared_ptr<WrappedText::Shaped>()>& make)
    {
        // Key: font key, the 0x1f separator, 'r' or 'l', then the text. The separator keeps the
        // font key apart from the text.
        QString key = font.key();
        key += QChar(u'\x1f');
        key += direction == Qt::RightToLeft ? u'r' : u'l';
        key += text;
        const auto found = index_.find(key);
        if (found != index_.end()) {
            // splice keeps list iterators valid, so the index entry still points at the moved
            // node.
            order_.splice(order_.begin(), order_, found->second);
            return found->second->second;
        }
        std::shared_ptr<WrappedText::Shaped> shaped = make();
        order_.emplace_front(key, shaped);
        index_.emplace(std::move(key), order_.begin());
        if (order_.size() > limit) {
            // The least recently used entry is dropped. A widget still holding its shared_ptr
            // keeps that Shaped alive.
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        return shaped;
    }

private:
    std::list<std::pair<QString, std::shared_ptr<WrappedText::Shaped>>> order_;
    std::unordered_map<QString, decltype(order_)::iterator> index_;
};

ShapedCache& shapedCache()
{
    static ShapedCache cache;
    return cache;
}

} // namespace

WrappedText::WrappedText(QWidget* parent)
    : WrappedText(QString(), parent)
{
}

WrappedText::WrappedText(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAccessibleName(text_);
}

WrappedText::~WrappedText() = default;

void WrappedText::setText(const QString& text)
{
    // The same text keeps the shaped layout and the selection.
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text_);
    // The old offsets refer to the previous text, so the selection is cleared.
    anchor_ = cursor_ = -1;
    invalidate();
}

void WrappedText::invalidate()
{
    shaped_.reset();
    // -1 never matches an inner width, because heightForWidth raises inner widths to at least 1.
    measuredWidth_[0] = measuredWidth_[1] = -1;
    updateGeometry();
    update();
}

void WrappedText::setSelectable(bool selectable)
{
    selectable_ = selectable;
    setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (!selectable) {
        anchor_ = cursor_ = -1;
        update();
    }
}

QString WrappedText::selectedText() const
{
    if (anchor_ < 0 || cursor_ < 0 || anchor_ == cursor_)
        return {};
    const int from = std::min(anchor_, cursor_);
    QString selected = shaped().layout.text().mid(from, std::max(anchor_, cursor_) - from);
    // Line separators go back to '\n' on copy, so a copied "\r\n" comes out as a single '\n'.
    selected.replace(QChar::LineSeparator, u'\n');
    return selected;
}

WrappedText::Shaped& WrappedText::shaped() const
{
    // Font and direction are read at first use. changeEvent resets shaped_ when either changes,
    // because both are part of the cache key.
    if (!shaped_) {
        const QFont font = this->font();
        const Qt::LayoutDirection direction = layoutDirection();
        shaped_ = shapedCache().get(text_, font, direction,
                                    [&] { return std::make_shared<Shaped>(text_, font, direction); });
    }
    return *shaped_;
}

int WrappedText::breakLines(int width) const
{
    return shaped().breakLines(width);
}

int WrappedText::naturalWidth() const
{
    return shaped().naturalWidth();
}

int WrappedText::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int inner = std::max(1, width - m.left() - m.right());
    // Two-slot memo. Example: asking for 300 and then 200 leaves the slots as [200, 300], so a
    // later request for 300 is still a hit.
    for (int i = 0; i < 2; ++i)
        if (measuredWidth_[i] == inner)
            return measuredHeight_[i] + m.top() + m.bottom();
    // A width the whole text fits in needs no line breaking of its own.
    const int natural = naturalWidth();
    // When the whole text fits, the natural height measured at unlimitedWidth is used and no lines
    // are broken.
    const int height = inner >= natural ? shaped().naturalHeight : breakLines(inner);
    // The older measurement moves to slot 1 and the new one takes slot 0.
    measuredWidth_[1] = measuredWidth_[0];
    measuredHeight_[1] = measuredHeight_[0];
    measuredWidth_[0] = inner;
    measuredHeight_[0] = height;
    return height + m.top() + m.bottom();
}

QSize WrappedText::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int width = naturalWidth() + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

QSize WrappedText::minimumSizeHint() const
{
    // Any width will do: a word wider than the line wraps anywhere.
    const QMargins m = contentsMargins();
    const int one = fontMetrics().height();
    return QSize(std::min(naturalWidth(), one) + m.left() + m.right(), heightForWidth(std::min(naturalWidth(), one)));
}

void WrappedText::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty())
        return;
    const QRect area = contentsRect();
    // The Shaped may be shared with other widgets and last broken at another width, so lines are
    // fitted to this widget's width right before drawing.
    const int height = shaped().linesFor(area.width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QList<QTextLayout::FormatRange> selections;
    // Only a non-empty selection is highlighted.
    if (anchor_ >= 0 && cursor_ >= 0 && anchor_ != cursor_) {
        QTextLayout::FormatRange range;
        range.start = std::min(anchor_, cursor_);
        range.length = std::abs(anchor_ - cursor_);
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections.append(range);
    }
    // Centred in a taller box, as a label does.
    const int top = area.top() + std::max(0, (area.height() - height) / 2);
    shaped().layout.draw(&painter, QPointF(area.left(), top), selections);
}

void WrappedText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        invalidate();
}

int WrappedText::cursorAt(const QPoint& point) const
{
    const QRect area = contentsRect();
    const int height = shaped().linesFor(area.width());
    // Uses the same vertical centring as paintEvent, so a point maps onto the drawn text.
    const QPointF at = point - QPointF(area.left(), area.top() + std::max(0, (area.height() - height) / 2));
    QTextLayout& layout = shaped().layout;
    if (layout.lineCount() == 0)
        return 0;
    // A point above the text gives offset 0; a point below the last line gives the end of the
    // text.
    if (at.y() < 0)
        return 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (at.y() < line.y() + line.height())
            return line.xToCursor(at.x());
    }
    return layout.text().size();
}

void WrappedText::mousePressEvent(QMouseEvent* event)
{
    if (!selectable_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Press sets anchor and cursor to the same offset, an empty selection until the pointer moves.
    anchor_ = cursor_ = cursorAt(event->position().toPoint());
    update();
    event->accept();
}

void WrappedText::mouseMoveEvent(QMouseEvent* event)
{
    // anchor_ < 0 means no selection was started by a press here.
    if (!selectable_ || !(event->buttons() & Qt::LeftButton) || anchor_ < 0) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int cursor = cursorAt(event->position().toPoint());
    if (cursor != cursor_) {
        cursor_ = cursor;
        update();
    }
    event->accept();
}

void WrappedText::mouseReleaseEvent(QMouseEvent* event)
{
    if (!selectable_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QString selected = selectedText();
    // Only the selection clipboard is written, and only where the platform supports it; the
    // regular clipboard is left alone.
    if (!selected.isEmpty() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(selected, QClipboard::Selection);
    event->accept();
}

void WrappedText::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!selectable_ || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer.
    const QString text = shaped().layout.text();
    const int at = std::clamp(cursorAt(event->position().toPoint()), 0, int(text.size()));
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(at);
    // Starts at the pointer when it is on the start of a word, otherwise at the previous boundary.
    // Both boundary searches return -1 when there is none, hence the fallbacks to 0 and to the
    // text's end below.
    int start = words.isAtBoundary() && words.boundaryReasons() & QTextBoundaryFinder::StartOfItem ? at : words.toPreviousBoundary();
    words.setPosition(at);
    int end = words.toNextBoundary();
    anchor_ = std::max(0, start);
    cursor_ = end < 0 ? int(text.size()) : end;
    update();
    const QString selected = selectedText();
    if (!selected.isEmpty() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(selected, QClipboard::Selection);
    event->accept();
}

} // namespace pelimo
