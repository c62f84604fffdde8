/*
 * Builds and runs one feed card for a message thread: a header of kind icon, channel, turn count
 * and time; the title and body; an optional image; a reply area under the root; a thread section
 * of bubbles with its own reply area; and a button that opens the root's link. setCard takes the
 * thread, switches to the context's CardViewState for it when the thread changes, then
 * refreshContent, refreshReplies and settleLayout rebuild what is shown. Any change in height is
 * reported through layoutChanged so the host can measure the card again. Replies run as coroutines
 * through the context's ReplyController, writing into the state they captured.
 */
#include "app/cards/MessageCardWidget.h"

#include "app/cards/CardClock.h"
#include "app/cards/CardContext.h"
#include "app/style/SymbolIcons.h"
#include "app/cards/CardStyle.h"
#include "app/cards/CardViewState.h"
#include "app/cards/ImageLoader.h"
#include "app/cards/MessageImageView.h"
#include "app/cards/ReplyAreaWidget.h"
#include "app/cards/ReplyController.h"
#include "app/cards/ReplyTextEdit.h"
#include "app/cards/ThreadBubblesView.h"
#include "app/cards/WrappedText.h"
#include "app/common/QtText.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"
#include "core/cards/CardText.h"
#include "core/cards/ReplyArea.h"
#include "core/images/CachedImageSource.h"
#include "core/inbox/KindIcon.h"
#include "core/model/DateFormatterCache.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <qdrawutil.h>
#include <QEasingCurve>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace pelimo {

namespace {

// A one-pixel dividing line in the colours of the palette it has when it is drawn (a theme
// change reaches it without making the card again).
class Hairline : public QWidget {
public:
    // Fixed at one pixel high and free to widen, so in the thread divider the two lines share the
    // width on either side of the label.
    explicit Hairline(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("dividerLine"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The small width hint keeps a line from making its row wider than it needs.
    QSize sizeHint() const override { return QSize(8, 1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is read from the palette at each paint.
        painter.fillRect(rect(), CardStyle::divider(palette()));
    }
};

QWidget* hairline(QWidget* parent)
{
    return new Hairline(parent);
}

// Maps KindIcon's tint for the item to a colour; the return after the switch covers a value
// outside the four cases.
QColor kindColor(const InboxItem& item, const QPalette& palette)
{
    switch (KindIcon::tint(item)) {
    case KindIcon::Tint::accent:
        return Palette::accent();
    case KindIcon::Tint::success:
        return Palette::success();
    case KindIcon::Tint::secondary:
        return CardStyle::secondary(palette);
    case KindIcon::Tint::secondaryFaded:
        return CardStyle::withOpacity(CardStyle::secondary(palette), 0.5);
    }
    return CardStyle::secondary(palette);
}

// The card's rounded box as nine pieces drawn once per colour set: the corners as they are, the
// edges and the middle stretched. Filling and stroking a rounded path for every card on every
// frame was the most expensive part of scrolling.
QPixmap roundedBox(const QColor& fill, const QColor& line, const QColor& bar, qreal dpr)
{
    // One static cache serves every card, keyed by the three colours' rgba values and the device
    // pixel ratio, so each colour set is drawn only once.
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(fill.rgba()).arg(line.rgba()).arg(bar.rgba()).arg(dpr);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    // Room for two corners of cornerRadius plus 2 pixels each, and 4 pixels between them for
    // qDrawBorderPixmap to stretch.
    const int side = 2 * (int(MessageCardWidget::cornerRadius) + 2) + 4;
    // The pixmap is sized in device pixels; setting its ratio lets the painter below work in
    // logical coordinates.
    QPixmap box(QSize(side, side) * dpr);
    box.setDevicePixelRatio(dpr);
    box.fill(Qt::transparent);
    {
        QPainter painter(&box);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the one-pixel stroke on pixel centres, so it stays sharp and
        // inside the pixmap.
        shape.addRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), MessageCardWidget::cornerRadius,
                             MessageCardWidget::cornerRadius);
        painter.fillPath(shape, fill);
        // The unread bar is a 3-pixel strip clipped to the rounded shape, so it follows the left
        // corners.
        if (bar.alpha() > 0) {
            painter.save();
            painter.setClipPath(shape);
            painter.fillRect(QRectF(0, 0, 3, side), bar);
            painter.restore();
        }
        if (line.alpha() > 0)
            painter.strokePath(shape, QPen(line, 1));
    }
    // Past 64 entries the whole cache is emptied, and the new box is then stored alone.
    if (cache.size() > 64)
        cache.clear();
    cache.insert(key, box);
    return box;
}

void paintRoundedBox(QPainter& painter, const QRect& rect, const QColor& fill, const QColor& line, const QColor& bar,
                     qreal dpr)
{
    // Matches the corner margin in roundedBox: each corner piece holds the full rounding plus its
    // 2-pixel margin, and only the rest is stretched.
    const int edge = int(MessageCardWidget::cornerRadius) + 2;
    const QPixmap box = roundedBox(fill, line, bar, dpr);
    // The source in device pixels, the target in logical ones.
    const int sourceEdge = qRound(edge * dpr);
    qDrawBorderPixmap(&painter, rect, QMargins(edge, edge, edge, edge), box, QRect(QPoint(0, 0), box.size()),
                      QMargins(sourceEdge, sourceEdge, sourceEdge, sourceEdge));
}

// Fades a read card: a veil of the card's own background over its content, so that no graphics
// effect is nested around the card's controls (effects inside effects drop their drawing).
class FadeVeil : public QWidget {
public:
    // A child of the card laid over its content; mouse events pass through it to the controls
    // beneath.
    explicit FadeVeil(QWidget* card)
        : QWidget(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    void setOpacity(qreal opacity)
    {
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The veil's alpha is 1 minus the card's opacity: at opacity 0.6 the card's background
        // covers the content at alpha 0.4, so the content shows at about 60 percent.
        paintRoundedBox(painter, rect(), CardStyle::withOpacity(CardStyle::cardBackground(palette()), 1.0 - opacity_),
                        Qt::transparent, Qt::transparent, devicePixelRatioF());
    }

private:
    qreal opacity_ = 1.0;
};

} // namespace

MessageCardWidget::MessageCardWidget(CardContext* context, QWidget* parent)
    : QFrame(parent)
    , context_(context)
    , state_(std::make_shared<CardViewState>())
{
    // The skeleton comes first, so the veil created after it is the last child and lies over the
    // content.
    buildSkeleton();
    setFocusPolicy(Qt::TabFocus);
    fade_ = new FadeVeil(this);
    fade_->hide();
    highlightFade_ = new QVariantAnimation(this);
    highlightFade_->setDuration(350);
    highlightFade_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(highlightFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        highlightStrength_ = value.toReal();
        update();
    });
    // Any change in the controller's busy state refreshes this card's reply areas through
    // refreshBusy.
    if (context_ && context_->replies())
        connect(context_->replies(), &ReplyController::busyChanged, this, &MessageCardWidget::refreshBusy);
}

MessageCardWidget::~MessageCardWidget() = default;

void MessageCardWidget::buildSkeleton()
{
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(3 + 14, 14, 14, 14); // the unread bar, then the column's padding
    frame->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(7);
    frame->addLayout(column, 1);

    const QColor secondary = CardStyle::secondary(palette());

    contentBlock_ = new QWidget(this);
    auto* content = new QVBoxLayout(contentBlock_);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(7);
    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    kindIcon_ = new QLabel(contentBlock_);
    kindIcon_->setTextFormat(Qt::PlainText);
    channel_ = CardStyle::plainLabel(QString(), 11.5, QFont::Bold, secondary, contentBlock_);
    count_ = CardStyle::plainLabel(QString(), 10, QFont::Bold, Palette::accent(), contentBlock_);
    count_->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; padding: 1px 6px; }")
                              .arg(Palette::accent().name()));
    time_ = CardStyle::plainLabel(QString(), 11.5, QFont::Normal, secondary, contentBlock_);
    header->addWidget(kindIcon_);
    header->addWidget(channel_);
    header->addStretch();
    header->addWidget(count_);
    header->addWidget(time_);
    content->addLayout(header);
    title_ = CardStyle::wrappedText(QString(), 14.5, QFont::Bold, palette().color(QPalette::WindowText), contentBlock_);
    content->addWidget(title_);
    body_ = CardStyle::wrappedText(QString(), 13, QFont::Normal, CardStyle::withOpacity(palette().color(QPalette::WindowText), 0.9),
                                   contentBlock_);
    body_->setSelectable(true); // the card's own menu opens on it
    content->addWidget(body_);
    column->addWidget(contentBlock_);

    // Both reply areas get the same state object, and setCard hands them the new one whenever the
    // thread changes.
    rootReply_ = new ReplyAreaWidget(state_, this);
    column->addWidget(rootReply_);

    threadSection_ = new QWidget(this);
    auto* thread = new QVBoxLayout(threadSection_);
    thread->setContentsMargins(0, 0, 0, 0);
    thread->setSpacing(7);
    auto* divider = new QHBoxLayout;
    divider->setSpacing(9);
    divider->addWidget(hairline(threadSection_), 1, Qt::AlignVCenter);
    QLabel* talk = CardStyle::plainLabel(QString(), 10.5, QFont::Normal, secondary, threadSection_);
    talk->setText(QStringLiteral("대화"));
    divider->addWidget(talk);
    divider->addWidget(hairline(threadSection_), 1, Qt::AlignVCenter);
    thread->addLayout(divider);
    bubbles_ = new ThreadBubblesView(threadSection_);
    thread->addWidget(bubbles_);
    threadReply_ = new ReplyAreaWidget(state_, threadSection_);
    thread->addWidget(threadReply_);
    column->addWidget(threadSection_);

    // Shown only when the card is a thread with a link, to set the link button apart from the
    // thread section.
    linkDivider_ = hairline(this);
    column->addWidget(linkDivider_);
    linkButton_ = new QPushButton(QStringLiteral("열기 →"), this);
    linkButton_->setCursor(Qt::PointingHandCursor);
    linkButton_->setFont(CardStyle::font(12.5, QFont::Bold));
    linkButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 14px;"
                                              " padding: 7px 14px; }")
                                   .arg(Palette::ink().name(), Palette::accent().name()));
    connect(linkButton_, &QPushButton::clicked, this, &MessageCardWidget::openLink);
    column->addWidget(linkButton_, 0, Qt::AlignLeft);

    // Both reply areas send choices and text to the same handlers, which get the message id from
    // the area.
    for (ReplyAreaWidget* area : {rootReply_, threadReply_}) {
        connect(area, &ReplyAreaWidget::choiceClicked, this,
                [this](const QString& id, const QString& choice) { sendChoice(id, choice); });
        connect(area, &ReplyAreaWidget::textSubmitted, this, [this](const QString& id) { submitText(id); });
    }
    for (ReplyAreaWidget* area : {rootReply_, threadReply_})
        connect(area, &ReplyAreaWidget::heightChanged, this, [this] {
            settleLayout();
            Q_EMIT layoutChanged();
        });
    connect(bubbles_, &ThreadBubblesView::expandedToggled, this, [this] {
        // Kept in CardViewState, so the folding stays with the thread and not with this widget.
        state_->threadExpanded = !state_->threadExpanded;
        bubbles_->setCard(card_, state_->threadExpanded, isBusy());
        settleLayout();
        Q_EMIT layoutChanged();
    });
}

void MessageCardWidget::setCard(const ThreadCard& card)
{
    // A card with no turns counts as none shown yet. For the same thread id (a new turn, say), the
    // state and its typed reply text stay; for another id the context's state for that id is
    // taken, and with no context a fresh one.
    const bool sameThread = !card_.turns.empty() && card_.id() == card.id();
    card_ = card;
    if (!sameThread) {
        state_ = context_ ? context_->states().stateFor(card_.id()) : std::make_shared<CardViewState>();
        rootReply_->setState(state_);
        threadReply_->setState(state_);
    }
    refreshContent();
    refreshReplies();
    settleLayout();
    update();
}

void MessageCardWidget::settleLayout()
{
    // findChildren lists a widget before its descendants; backwards, every child comes first.
    const QList<QWidget*> children = findChildren<QWidget*>();
    // Activating the deepest layouts first lets each outer layout see its children's final size
    // hints when it runs.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (QLayout* inner = (*it)->layout())
            inner->activate();
    }
    if (layout())
        layout()->activate();
}

// Busy when the controller is busy with any turn of the thread.
bool MessageCardWidget::isBusy() const
{
    if (!context_ || !context_->replies())
        return false;
    const ReplyController& replies = *context_->replies();
    return std::any_of(card_.turns.begin(), card_.turns.end(),
                       [&](const InboxItem& turn) { return replies.isBusy(turn.messageId); });
}

void MessageCardWidget::setHighlighted(bool highlighted, bool animated)
{
    // A repeated value is ignored, except that a call without animation still cuts a running fade
    // short and jumps to the end.
    if (highlighted_ == highlighted && (animated || highlightFade_->state() != QAbstractAnimation::Running))
        return;
    highlighted_ = highlighted;
    highlightFade_->stop();
    const qreal target = highlighted ? 1.0 : 0.0;
    if (!animated) {
        highlightStrength_ = target;
        update();
        return;
    }
    // Starting from the current strength lets a reversal mid-fade turn back smoothly:
    // unhighlighting at 0.4 fades from 0.4 to 0 over the 350 ms.
    highlightFade_->setStartValue(highlightStrength_);
    highlightFade_->setEndValue(target);
    highlightFade_->start();
}

// Formats the time and the deadline hint again, both of which go through CardClock's calendar and
// locale, without changing the card.
void MessageCardWidget::refreshDay()
{
    if (card_.turns.empty())
        return;
    refreshContent();
    refreshReplies();
    settleLayout();
    Q_EMIT layoutChanged();
}

bool MessageCardWidget::event(QEvent* event)
{
    // The base class handles the event first, so the card already has its new size when the veil
    // follows it.
    const bool handled = QFrame::event(event);
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // A child's size changed (text, a reply, typing, folding, an image): the host measures
        // the card again before the next frame.
        Q_EMIT layoutChanged();
        break;
    case QEvent::Resize:
        // The veil covers the whole card and stays on top of any child added since.
        fade_->setGeometry(rect());
        fade_->raise();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // The focus ring is drawn in paintEvent, so a focus change needs a repaint.
        update();
        break;
    default:
        break;
    }
    return handled;
}

void MessageCardWidget::refreshContent()
{
    if (card_.turns.empty())
        return;
    const InboxItem& latest = card_.latest();
    const InboxItem& root = card_.root;
    kindIcon_->setPixmap(SymbolIcons::pixmap(KindIcon::symbolName(latest), 13, kindColor(latest, palette()),
                                           devicePixelRatioF()));
    channel_->setText(shownText(latest.application.name));
    // The count badge shows only on threads.
    count_->setVisible(card_.isThread());
    count_->setText(QString::fromStdString(CardText::conversationCount(card_)));
    time_->setText(QString::fromStdString(
        DateFormatterCache::format(latest.createdAt, "time", CardClock::calendar(), CardClock::locale())));

    const auto title = CardText::titleLine(root);
    title_->setVisible(title.has_value());
    title_->setText(title ? QString::fromStdString(CardText::wrappableText(*title)) : QString());
    body_->setText(QString::fromStdString(CardText::wrappableText(root.body)));
    // A screen reader reads the card as its header says it (channel, title, time) and the body
    // as its description.
    QStringList spoken{channel_->text()};
    if (title)
        spoken << shownText(*title);
    spoken << time_->text();
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    setAccessibleDescription(shownText(root.body));

    refreshImage();

    threadSection_->setVisible(card_.isThread());
    const bool hasLink = CardText::openableLink(root).has_value();
    linkButton_->setVisible(hasLink);
    linkDivider_->setVisible(hasLink && card_.isThread());

    // At full opacity the veil is hidden and costs no painting.
    const qreal opacity = CardText::cardOpacity(card_);
    static_cast<FadeVeil*>(fade_)->setOpacity(opacity);
    fade_->setVisible(opacity < 1.0);
    fade_->raise();
}

void MessageCardWidget::refreshImage()
{
    const InboxItem& root = card_.root;
    ImageLoader* loader = context_ ? context_->images() : nullptr;
    // The source comes from the root's image field and the loader's cache; with no loader there is
    // no cache to consult.
    const auto source = resolveImageSource(root.messageId, root.image, loader ? loader->cache() : nullptr);
    if (image_ && source && image_->source() == *source && image_->request().messageId == root.messageId)
        return; // the same image stays, loaded or failed
    // Any other image, or no image, removes the old view before a new one is built.
    delete image_;
    image_ = nullptr;
    if (!source)
        return;
    image_ = new MessageImageView(*source,
                                  makeImageRequest(root.messageId, root.image, card_.latest().application.name,
                                                   root.title, root.createdAt),
                                  loader, contentBlock_);
    // The viewer is opened by whoever listens on the context; without a context the request goes
    // nowhere.
    connect(image_, &MessageImageView::openRequested, this, [this](const MessageImageRequest& request) {
        if (context_)
            Q_EMIT context_->imageOpenRequested(request);
    });
    // A finished load changes the card's height, so the layouts settle and the host measures
    // again.
    connect(image_, &MessageImageView::loadFinished, this, [this] {
        settleLayout();
        Q_EMIT layoutChanged();
    });
    // Added as the last item of the content block, below the body.
    contentBlock_->layout()->addWidget(image_);
}

void MessageCardWidget::refreshReplies()
{
    if (card_.turns.empty())
        return;
    const bool busy = isBusy();
    // The deadline comes from the latest turn, and the same hint goes to both reply areas.
    const QString hint = QString::fromStdString(
        ReplyArea::deadlineHint(card_.latest().expiresAt, CardClock::calendar(), CardClock::locale()));
    rootReply_->apply(ReplyArea::planRootArea(card_), busy, hint);
    if (card_.isThread()) {
        bubbles_->setCard(card_, state_->threadExpanded, busy);
        threadReply_->apply(ReplyArea::planThreadArea(card_), busy, hint);
    } else {
        // A card that is not a thread gives its thread reply area an empty plan.
        threadReply_->apply({}, busy, hint);
    }
}

// The controller's busy state covers every message, so each card refreshes when it changes; a card
// with no thread shown yet ignores it.
void MessageCardWidget::refreshBusy()
{
    if (card_.turns.empty())
        return;
    refreshReplies();
    settleLayout();
    Q_EMIT layoutChanged();
}

QCoro::Task<> MessageCardWidget::sendChoice(QString messageId, QString choice)
{
    // Returns without sending when the card's thread is already busy, so a second click cannot
    // send twice.
    if (!context_ || !context_->replies() || isBusy())
        co_return;
    ReplyController* replies = context_->replies();
    // The state and a QPointer to the card are captured before the await; the result lands in the
    // state of the thread that replied, even if this widget has since moved to another thread or
    // been deleted.
    std::shared_ptr<CardViewState> state = state_;
    QPointer<MessageCardWidget> self(this);
    state->replyNote.reset();
    // Refreshed at once so the cleared note disappears before the reply goes out.
    refreshReplies();
    settleLayout();
    Q_EMIT layoutChanged();
    auto replying = replies->reply({messageId.toStdString(), ReplyRequest::Kind::choice, choice.toStdString()});
    const std::optional<AskReplyOutcome> outcome = co_await replying;
    // With no outcome, the state and the screen stay as they are.
    if (!outcome)
        co_return;
    if (const auto note = AskReplyLogic::outcomeNote(*outcome))
        state->replyNote = QString::fromStdString(*note);
    // Redraws only while the card still exists and shows that thread; otherwise the note waits in
    // the state until the thread is shown again.
    if (self && self->state_ == state) {
        self->refreshReplies();
        self->settleLayout();
        Q_EMIT self->layoutChanged();
    }
}

QCoro::Task<> MessageCardWidget::submitText(QString messageId)
{
    // The typed text must pass checkSendable before anything changes; the trimmed answer is what
    // is sent.
    if (!context_ || !context_->replies() || isBusy() || !AskReplyLogic::checkSendable(state_->replyText.toStdString()))
        co_return;
    ReplyController* replies = context_->replies();
    std::shared_ptr<CardViewState> state = state_;
    QPointer<MessageCardWidget> self(this);
    const std::string text = AskReplyLogic::trimmedAnswer(state->replyText.toStdString());
    state->replyNote.reset();
    // Focus leaves the editors while the answer is on its way.
    for (ReplyAreaWidget* area : {rootReply_, threadReply_}) {
        if (area->textEdit())
            area->textEdit()->clearFocus();
    }
    refreshReplies();
    settleLayout();
    Q_EMIT layoutChanged();
    auto replying = replies->reply({messageId.toStdString(), ReplyRequest::Kind::text, text});
    const std::optional<AskReplyOutcome> outcome = co_await replying;
    if (!outcome)
        co_return;
    // The text is cleared only when the answer went through; any other outcome keeps it for
    // another try.
    if (*outcome == AskReplyOutcome::answered)
        state->replyText.clear();
    if (const auto note = AskReplyLogic::outcomeNote(*outcome))
        state->replyNote = QString::fromStdString(*note);
    if (self && self->state_ == state) {
        self->refreshReplies();
        self->settleLayout();
        Q_EMIT self->layoutChanged();
    }
}

void MessageCardWidget::copyText() const
{
    QApplication::clipboard()->setText(QString::fromStdString(CardText::copyText(card_)));
}

// The draft actions appear only when the context offers them; their lambdas check context_ again
// when they run.
QMenu* MessageCardWidget::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QColor text = palette().color(QPalette::WindowText);
    menu->addAction(SymbolIcons::icon("doc.on.doc", text), QStringLiteral("복사"), this, &MessageCardWidget::copyText);
    menu->addSeparator();
    if (context_ && context_->ddayDraftsOffered()) {
        menu->addAction(SymbolIcons::icon("calendar.badge.plus", text), QStringLiteral("디데이로 저장"), this, [this] {
            if (context_)
                context_->requestDDayDraft(card_.root);
        });
    }
    if (context_ && context_->todoDraftsOffered()) {
        menu->addAction(SymbolIcons::icon("checklist", text), QStringLiteral("할 일로 저장"), this, [this] {
            if (context_)
                context_->requestTodoDraft(card_.root);
        });
    }
    menu->addSeparator();
    menu->addAction(SymbolIcons::icon("trash", QColor(Qt::red)), QStringLiteral("삭제"), this, [this] {
        // Deletion is asked for by the latest turn's message id, and never for a card with no
        // turns.
        if (context_ && !card_.turns.empty())
            Q_EMIT context_->deleteRequested(QString::fromStdString(card_.latest().messageId));
    });
    return menu;
}

void MessageCardWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The card's own menu opens only over the content block or the bubbles; anywhere else, such as
    // the reply areas or the link button, the event goes to QFrame.
    QWidget* hit = childAt(event->pos());
    const bool inContent = hit && (hit == contentBlock_ || contentBlock_->isAncestorOf(hit));
    const bool inBubbles = hit && (hit == bubbles_ || bubbles_->isAncestorOf(hit));
    if (!inContent && !inBubbles) {
        QFrame::contextMenuEvent(event);
        return;
    }
    QMenu* menu = makeMenu(this);
    // The menu deletes itself once it closes, so each right-click creates a new one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void MessageCardWidget::openLink()
{
    const auto link = CardText::openableLink(card_.root);
    if (link && context_)
        context_->openUrl(QUrl(QString::fromStdString(*link), QUrl::StrictMode));
}

void MessageCardWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The accent bar shows only when the thread has an unread turn.
    const bool unread = !card_.turns.empty() && card_.hasUnread();
    paintRoundedBox(painter, rect(), CardStyle::cardBackground(palette()), CardStyle::separator(palette()),
                    unread ? Palette::accent() : QColor(Qt::transparent), devicePixelRatioF());
    painter.setRenderHint(QPainter::Antialiasing);
    // The highlight outline takes the place of the focus ring while it is being drawn.
    if (highlightStrength_ > 0) {
        // At full strength the stroke is 2.5 pixels wide; insetting the rectangle by half the
        // width keeps the whole stroke inside the card.
        const qreal width = 2.5 * highlightStrength_;
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), cornerRadius,
                               cornerRadius);
        painter.strokePath(outline, QPen(Palette::accent(), width));
    } else if (FocusRing::shownOn(*this)) {
        // The keyboard focus ring.
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
        painter.strokePath(ring, QPen(CardStyle::withOpacity(Palette::accent(), 0.8), 2));
    }
}

} // namespace pelimo
