/*
 * Shows the selected channel's feed: a header with avatar, name, description and a message search
 * field, above a FeedCardHost that draws the cards of a FeedModel. The controller holds the state.
 * Search edits go to it as the query, and its signals for items, loading, pending scroll,
 * highlight and selection rebuild the model, scroll, outline a card or refresh the header. The
 * model is rebuilt whole from the controller's items on each change. A pending scroll is tried
 * after every delivery and on every show, and it stays pending until the feed holds the message.
 */
#include "app/inbox/MessageFeedView.h"

#include "app/common/ClearButton.h"
#include "app/common/ElidedLabel.h"
#include "app/common/QtText.h"

#include "app/cards/CardClock.h"
#include "app/cards/CardContext.h"
#include "app/inbox/AvatarImages.h"
#include "app/inbox/FeedCardHost.h"
#include "app/inbox/FeedModel.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxPainting.h"
#include "core/calendar/Localized.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// The channel's avatar in the feed's header.
class HeaderAvatar : public QWidget {
public:
    HeaderAvatar(AvatarImages* images, QWidget* parent)
        : QWidget(parent)
        , images_(images)
    {
        setFixedSize(22, 22);
    }
    // Stores what to paint and schedules a repaint; the view also repaints this widget whenever
    // AvatarImages reports a new image.
    void set(std::string name, std::optional<std::string> icon)
    {
        name_ = std::move(name);
        icon_ = std::move(icon);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The avatar painter gets the images cache, which is null when the view was built without
        // one.
        InboxPainting::paintAvatar(painter, rect(), name_, icon_, false, images_);
    }

private:
    AvatarImages* images_;
    std::string name_;
    std::optional<std::string> icon_;
};

} // namespace

MessageFeedView::MessageFeedView(InboxFeedController* controller, InboxOverview* overview, AvatarImages* avatars,
                                 CardContext* cards, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , overview_(overview)
    , avatars_(avatars)
{
    setObjectName(QStringLiteral("messageFeed"));
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 10, 16, 10);
    headerLayout->setSpacing(10);
    auto* avatar = new HeaderAvatar(avatars_, header);
    // Kept as a plain QWidget pointer; refreshHeader casts it back to HeaderAvatar, which holds
    // because only this line sets it.
    avatar_ = avatar;
    headerLayout->addWidget(avatar);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    // The channel's name and description take what the search field leaves, cut with "…".
    title_ = new ElidedLabel(header);
    title_->setObjectName(QStringLiteral("feedTitle"));
    title_->setFont(InboxPainting::font(14, QFont::Bold));
    subtitle_ = new ElidedLabel(header);
    subtitle_->setObjectName(QStringLiteral("feedSubtitle"));
    subtitle_->setFont(InboxPainting::font(11.5));
    InboxPainting::makeSecondary(subtitle_);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    // Stretch 1 gives the two titles all the width left beside the 22-pixel avatar and the
    // 220-pixel search field.
    headerLayout->addLayout(titles, 1);
    search_ = new QLineEdit(header);
    search_->setObjectName(QStringLiteral("messageSearch"));
    search_->setPlaceholderText(QString::fromStdString(localized("메시지 검색")));
    enableClearButtonWithText(search_);
    search_->setFixedWidth(220);
    headerLayout->addWidget(search_);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    InboxPainting::makeSeparator(rule);

    model_ = new FeedModel(this);
    cardHost_ = new FeedCardHost(model_, cards, this);
    // A load-more click asks the controller for the next page; the new items come back through
    // feedItemsChanged.
    connect(cardHost_, &FeedCardHost::loadMoreClicked, controller_, &InboxFeedController::loadMoreFeed);
    // A card's delete request carries the message id as a QString, and the controller takes it as
    // a std::string.
    connect(cards, &CardContext::deleteRequested, this,
            [this](const QString& messageId) { controller_->deleteMessage(messageId.toStdString()); });
    // Key presses in the search field pass through eventFilter, which handles Escape.
    search_->installEventFilter(this);
    // Ctrl+F goes to the message search while the feed is on screen.
    auto* find = new QShortcut(QKeySequence::Find, this);
    // WindowShortcut lets Ctrl+F work from any focused widget of the window, not only from inside
    // the feed.
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(rule);
    layout->addWidget(cardHost_, 1);

    // textEdited fires only for the user's edits, not for setText, so the echo from queryChanged
    // below does not loop back into setQuery.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { controller_->setQuery(text.toStdString()); });
    connect(controller_, &InboxFeedController::queryChanged, this, [this] {
        const QString text = QString::fromStdString(controller_->query());
        // The text is set only when it differs, so a query change that began in this field leaves
        // its cursor and selection alone.
        if (search_->text() != text)
            search_->setText(text);
    });
    // A delivery may bring in the message a pending scroll waits for, so the scroll is tried again
    // after each rebuild.
    connect(controller_, &InboxFeedController::feedItemsChanged, this, [this] {
        rebuild();
        scrollToPending();
    });
    // Loading only changes the empty-state flag handed to the model, so a rebuild is enough.
    connect(controller_, &InboxFeedController::loadingChanged, this, &MessageFeedView::rebuild);
    connect(controller_, &InboxFeedController::pendingScrollChanged, this, &MessageFeedView::scrollToPending);
    connect(controller_, &InboxFeedController::highlightIdChanged, this,
            [this] { cardHost_->setHighlightedMessage(controller_->highlightId()); });
    connect(controller_, &InboxFeedController::selectionChanged, this, &MessageFeedView::refreshHeader);
    connect(overview_, &InboxOverview::subscriptionsChanged, this, &MessageFeedView::refreshHeader);
    if (avatars_)
        connect(avatars_, &AvatarImages::imageReady, avatar_, qOverload<>(&QWidget::update));
    // The signals report only later changes, so the header, the model and the highlight are filled
    // from the controller's current state here.
    refreshHeader();
    rebuild();
    cardHost_->setHighlightedMessage(controller_->highlightId());
}

void MessageFeedView::rebuild()
{
    // The third argument is true only when there are no items and no load is running; with items,
    // or during a load, it is false.
    const bool empty = controller_->feedItems().empty();
    model_->update(controller_->feedItems(), controller_->canLoadMore(), empty && !controller_->loading(),
                   CardClock::now());
}

void MessageFeedView::refreshHeader()
{
    const auto channel = controller_->selectedChannelId();
    // Without a selected channel, or when the overview has no subscription for it, the header is
    // blank and the avatar hidden.
    const SubscriptionSummary* subscription = channel ? overview_->subscriptionFor(*channel) : nullptr;
    auto* avatar = static_cast<HeaderAvatar*>(avatar_);
    avatar->setVisible(subscription != nullptr);
    if (subscription)
        avatar->set(subscription->applicationName, subscription->applicationIcon);
    title_->setText(subscription ? shownText(subscription->applicationName) : QString());
    const QString subtitle = subscription && subscription->applicationDescription
                                 ? shownText(*subscription->applicationDescription)
                                 : QString();
    subtitle_->setText(subtitle);
    // An empty subtitle is hidden so that it takes no space in the header.
    subtitle_->setVisible(!subtitle.isEmpty());
    // The main window takes it while this screen is on show.
    setWindowTitle(title_->text());
}

void MessageFeedView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshHeader();
    // Coming on screen refreshes once (after the search pause) and looks for a pending message.
    controller_->scheduleReload();
    scrollToPending();
}

void MessageFeedView::scrollToPending()
{
    const auto& target = controller_->pendingScroll();
    // Without a mark, or with an empty feed, nothing happens and the mark stays for a later call.
    if (!target || controller_->feedItems().empty())
        return;
    bool present = false;
    for (const InboxItem& item : controller_->feedItems())
        present = present || item.messageId == *target;
    if (!present)
        return; // the mark waits for a delivery that brings the message in
    const int row = model_->rowOfMessage(*target);
    // A negative row means the model has no card for the message; the mark stays set for a later
    // try.
    if (row < 0)
        return;
    QScrollBar* bar = cardHost_->verticalScrollBar();
    // centeredValue gives the scroll-bar value that puts the row in the middle of the viewport.
    const int target_value = cardHost_->centeredValue(row);
    // The animation is parented to the view and started with DeleteWhenStopped, so it frees itself
    // once it ends. Over 400 ms the value eases from the current position to the target.
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(400);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(bar->value());
    animation->setEndValue(target_value);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // The mark is cleared as soon as the animation starts, so a later rebuild does not scroll
    // again.
    controller_->clearPendingScroll();
}

void MessageFeedView::dayChanged()
{
    // rebuild hands the model a fresh CardClock::now(), so the model sees the new day before the
    // host redraws its day labels.
    rebuild();
    cardHost_->refreshDay();
}

bool MessageFeedView::eventFilter(QObject* watched, QEvent* event)
{
    // Escape clears the search, as a platform search field does.
    if (watched == search_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !search_->text().isEmpty()) {
        search_->clear();
        // clear() does not emit textEdited, so the controller is told of the empty query here.
        controller_->setQuery(std::string());
        // Returning true consumes the key, so nothing else reacts to this Escape.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pelimo
