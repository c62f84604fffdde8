/*
 * Builds the bubble column of a thread card from a ThreadBubblesPlan. setCard computes a plan for
 * the current clock, calendar and locale and compares it with the last one. Only a differing plan,
 * a changed expanded flag or the first call leads to a rebuild. Otherwise the existing widgets
 * stay and only the busy state of the mini choice rows is updated. rebuild clears the layout and
 * adds, in order: the fold button; for each row an optional day label, then an operator line and a
 * reply line; and last the closing note. Bubble is a local widget that paints its rounded shape
 * itself.
 */
#include "app/cards/ThreadBubblesView.h"

#include "core/cards/CardText.h"

#include "app/cards/CardClock.h"
#include "app/style/SymbolIcons.h"
#include "app/cards/CardStyle.h"
#include "app/common/LayoutItems.h"
#include "app/cards/ReplyAreaWidget.h"
#include "app/cards/WrappedText.h"
#include "app/style/Palette.h"
#include "core/cards/ReplyArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// A chat bubble: rounded 12 pt except the corner towards its speaker, which is 3 pt.
class Bubble : public QWidget {
public:
    // ownSide true gives the small 3 pt corner at the bottom right (reply bubbles); false puts it
    // at the bottom left (operator bubbles).
    Bubble(const QColor& fill, bool ownSide, QWidget* parent)
        : QWidget(parent)
        , fill_(fill)
        , ownSide_(ownSide)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 9, 12, 9);
        layout->setSpacing(6);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Height-for-width lets the wrapped text's height follow the width the row gives the
        // bubble.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // As wide as the text on one line; the row narrows it (and the text wraps) when that is too wide.
    QSize sizeHint() const override
    {
        QSize hint = QWidget::sizeHint();
        for (const WrappedText* text : findChildren<WrappedText*>(Qt::FindDirectChildrenOnly))
            hint.setWidth(std::max(hint.width(), text->naturalWidth() + 24 + 2));
        return hint;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const qreal big = 12, small = 3;
        const qreal bl = ownSide_ ? big : small;
        const qreal br = ownSide_ ? small : big;
        QPainterPath path;
        // The outline runs clockwise from the top edge. Each corner is a quadratic curve whose
        // control point is the rectangle's corner.
        path.moveTo(r.left() + big, r.top());
        path.lineTo(r.right() - big, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + big));
        path.lineTo(r.right(), r.bottom() - br);
        path.quadTo(r.bottomRight(), QPointF(r.right() - br, r.bottom()));
        path.lineTo(r.left() + bl, r.bottom());
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bl));
        path.lineTo(r.left(), r.top() + big);
        path.quadTo(r.topLeft(), QPointF(r.left() + big, r.top()));
        painter.fillPath(path, fill_);
    }

private:
    QColor fill_;
    bool ownSide_;
};

WrappedText* bubbleText(const QString& text, QWidget* parent)
{
    // The text colour is the parent's WindowText colour.
    WrappedText* block = CardStyle::wrappedText(text, 12.5, QFont::Normal, parent->palette().color(QPalette::WindowText), parent);
    block->setSelectable(true); // the card's menu opens on the bubbles
    return block;
}

} // namespace

ThreadBubblesView::ThreadBubblesView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(8);
}

void ThreadBubblesView::setCard(const ThreadCard& card, bool expanded, bool busy)
{
    // The plan depends on the current time, so day labels and times can change while the card
    // itself stays the same.
    ThreadBubblesPlan plan = ThreadBubbles::plan(card, expanded, CardClock::now(), CardClock::calendar(), CardClock::locale());
    // Each row is compared by turn, day label and time. A plan equal to a default-constructed one
    // still rebuilds on the first call, because built_ is false until then.
    const bool same = plan.foldControl == plan_.foldControl && plan.hidden == plan_.hidden
        && plan.closedNote == plan_.closedNote && plan.rows.size() == plan_.rows.size()
        && std::equal(plan.rows.begin(), plan.rows.end(), plan_.rows.begin(), [](const auto& a, const auto& b) {
               return a.turn == b.turn && a.dayLabel == b.dayLabel && a.time == b.time;
           })
        && built_ && expanded_ == expanded;
    plan_ = std::move(plan);
    expanded_ = expanded;
    // When nothing changed, the bubbles keep their widgets, and with them any text selection in
    // them.
    if (!same)
        rebuild(busy);
    // This runs in both cases; after a rebuild it repeats what rebuild already set on the new
    // rows.
    for (ChoiceRowWidget* row : miniRows_)
        row->setBusy(busy);
}

void ThreadBubblesView::rebuild(bool busy)
{
    built_ = true;
    // Reset before the layout is cleared, so these members only ever refer to widgets of the
    // current build.
    foldButton_ = nullptr;
    miniRows_.clear();
    QLayout* layout = this->layout();
    clearLayout(*layout);
    const QColor secondary = CardStyle::secondary(palette());
    const bool expanded = expanded_;

    if (plan_.foldControl) {
        auto* fold = new QPushButton(this);
        fold->setFlat(true);
        // Chevron up while expanded, chevron down while folded.
        fold->setIcon(QIcon(SymbolIcons::pixmap(expanded ? "chevron.up" : "chevron.down", 9, secondary, devicePixelRatioF())));
        fold->setText(QString::fromStdString(ThreadBubbles::foldText(expanded, plan_.hidden)));
        fold->setFont(CardStyle::font(10.5));
        fold->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        fold->setCursor(Qt::PointingHandCursor);
        QPalette pal = fold->palette();
        pal.setColor(QPalette::ButtonText, secondary);
        fold->setPalette(pal);
        connect(fold, &QPushButton::clicked, this, &ThreadBubblesView::expandedToggled);
        layout->addWidget(fold);
        foldButton_ = fold;
    }

    for (const BubbleRowPlan& row : plan_.rows) {
        if (row.dayLabel) {
            QLabel* day = CardStyle::plainLabel(QString::fromStdString(*row.dayLabel), 10, QFont::Normal, secondary, this);
            day->setAlignment(Qt::AlignCenter);
            day->setContentsMargins(0, 2, 0, 2);
            layout->addWidget(day);
        }
        const QString time = QString::fromStdString(row.time);
        // A row can yield an operator line, a reply line or both. When it yields both, the
        // operator line comes first.
        if (row.operatorBubble) {
            auto* line = new QHBoxLayout;
            line->setSpacing(6);
            auto* bubble = new Bubble(CardStyle::controlBackground(palette()), false, this);
            bubble->layout()->addWidget(bubbleText(QString::fromStdString(CardText::wrappableText(row.turn.body)), bubble));
            // Pills are added only for a turn that has mini pills. They are kept in miniRows_ so
            // setCard can change their busy state without a rebuild.
            if (const auto mini = ReplyArea::miniPills(row.turn)) {
                auto* pills = new ChoiceRowWidget(*mini, bubble);
                pills->setBusy(busy);
                miniRows_.append(pills);
                bubble->layout()->addWidget(pills);
            }
            line->addWidget(bubble, 0, Qt::AlignBottom);
            line->addWidget(CardStyle::plainLabel(time, 10, QFont::Normal, secondary, this), 0, Qt::AlignBottom);
            // The 20 pt spacing and the stretch keep operator bubbles away from the right edge.
            // Reply lines mirror this by putting the spacing first.
            line->addSpacing(20);
            line->addStretch(1);
            layout->addItem(line);
        }
        if (row.replyBubble) {
            auto* line = new QHBoxLayout;
            line->setSpacing(6);
            line->addSpacing(20);
            line->addStretch();
            // A reply with a seen time shows its status in the accent colour; otherwise the status
            // uses the secondary colour.
            const bool seen = row.turn.replySeenAt.has_value();
            line->addWidget(CardStyle::plainLabel(QString::fromStdString(ThreadBubbles::replyStatus(row.turn)), 10, QFont::Bold,
                                      seen ? Palette::accent() : secondary, this),
                            0, Qt::AlignBottom);
            line->addWidget(CardStyle::plainLabel(time, 10, QFont::Normal, secondary, this), 0, Qt::AlignBottom);
            auto* bubble = new Bubble(CardStyle::withOpacity(Palette::accent(), 0.16), true, this);
            // Dereferences myReply, so a row marked replyBubble must carry a reply.
            bubble->layout()->addWidget(bubbleText(QString::fromStdString(CardText::wrappableText(*row.turn.myReply)), bubble));
            line->addWidget(bubble, 0, Qt::AlignBottom);
            layout->addItem(line);
        }
    }

    if (plan_.closedNote) {
        QLabel* note = CardStyle::plainLabel(QString::fromStdString(ThreadBubbles::closedNoteText()), 10, QFont::Normal, secondary, this);
        note->setContentsMargins(10, 4, 10, 4);
        note->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 10px; }")
                                .arg(CardStyle::separator(palette()).name(QColor::HexArgb)));
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 2, 0, 0);
        // Stretches on both sides centre the note.
        line->addStretch();
        line->addWidget(note);
        line->addStretch();
        layout->addItem(line);
    }
    // Called after all children are added; Qt leaves children created under an already visible
    // parent hidden until they are shown.
    showAddedChildren(*this);
}

} // namespace pelimo
