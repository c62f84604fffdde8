#include "app/inbox/MessageFeedView.h"

#include "app/cards/CardContext.h"
#include "app/cards/FeedCardHost.h"
#include "app/inbox/AvatarImages.h"
#include "app/inbox/FeedModel.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxPainting.h"
#include "core/calendar/Localized.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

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
        InboxPainting::paintAvatar(painter, rect(), name_, icon_, false, images_);
    }

private:
    AvatarImages* images_;
    std::string name_;
    std::optional<std::string> icon_;
};

} // namespace

MessageFeedView::MessageFeedView(InboxFeedController* controller, InboxOverview* overview, AvatarImages* avatars,
                                 QWidget* parent)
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
    avatar_ = avatar;
    headerLayout->addWidget(avatar);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = new QLabel(header);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(InboxPainting::font(14, QFont::Bold));
    subtitle_ = new QLabel(header);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setFont(InboxPainting::font(11.5));
    InboxPainting::makeSecondary(subtitle_);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    headerLayout->addLayout(titles, 1);
    search_ = new QLineEdit(header);
    search_->setObjectName(QStringLiteral("messageSearch"));
    search_->setPlaceholderText(QString::fromStdString(localized("메시지 검색")));
    search_->setClearButtonEnabled(true);
    search_->setFixedWidth(220);
    headerLayout->addWidget(search_);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    InboxPainting::makeSeparator(rule);

    model_ = new FeedModel(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("feedList"));
    list_->setModel(model_);
    list_->setItemDelegate(new FeedDelegate(&state_, list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->verticalScrollBar()->setSingleStep(24);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setUniformItemSizes(false);
    // Lay out in batches so that a long feed paints its first screen before the rest is measured.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(200);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->viewport()->setMouseTracking(true);
    list_->viewport()->installEventFilter(this);
    list_->viewport()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(rule);
    layout->addWidget(list_, 1);

    highlightFade_ = new QVariantAnimation(this);
    highlightFade_->setDuration(350);
    highlightFade_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(highlightFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        state_.highlightStrength = value.toReal();
        list_->viewport()->update();
    });
    connect(highlightFade_, &QVariantAnimation::finished, this, [this] {
        if (!controller_->highlightId())
            state_.highlightId.reset();
    });

    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { controller_->setQuery(text.toStdString()); });
    connect(controller_, &InboxFeedController::queryChanged, this, [this] {
        const QString text = QString::fromStdString(controller_->query());
        if (search_->text() != text)
            search_->setText(text);
    });
    connect(controller_, &InboxFeedController::feedItemsChanged, this, [this] {
        rebuild();
        scrollToPending();
    });
    connect(controller_, &InboxFeedController::loadingChanged, this, &MessageFeedView::rebuild);
    connect(controller_, &InboxFeedController::pendingScrollChanged, this, &MessageFeedView::scrollToPending);
    connect(controller_, &InboxFeedController::highlightIdChanged, this, &MessageFeedView::animateHighlight);
    connect(controller_, &InboxFeedController::selectionChanged, this, &MessageFeedView::refreshHeader);
    connect(overview_, &InboxOverview::subscriptionsChanged, this, &MessageFeedView::refreshHeader);
    if (avatars_)
        connect(avatars_, &AvatarImages::imageReady, avatar_, qOverload<>(&QWidget::update));
    refreshHeader();
    rebuild();
}

void MessageFeedView::rebuild()
{
    const bool empty = controller_->feedItems().empty();
    model_->update(controller_->feedItems(), controller_->canLoadMore(), empty && !controller_->loading());
}

void MessageFeedView::refreshHeader()
{
    const auto channel = controller_->selectedChannelId();
    const SubscriptionSummary* subscription = channel ? overview_->subscriptionFor(*channel) : nullptr;
    auto* avatar = static_cast<HeaderAvatar*>(avatar_);
    avatar->setVisible(subscription != nullptr);
    if (subscription)
        avatar->set(subscription->applicationName, subscription->applicationIcon);
    title_->setText(subscription ? QString::fromStdString(subscription->applicationName) : QString());
    const QString subtitle = subscription && subscription->applicationDescription
                                 ? QString::fromStdString(*subscription->applicationDescription)
                                 : QString();
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    if (isVisible() && window() != this)
        window()->setWindowTitle(title_->text().isEmpty() ? QStringLiteral("Pelimo") : title_->text());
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
    if (!target || controller_->feedItems().empty())
        return;
    bool present = false;
    for (const InboxItem& item : controller_->feedItems())
        present = present || item.messageId == *target;
    if (!present)
        return; // the mark waits for a delivery that brings the message in
    const int row = model_->rowOfMessage(*target);
    if (row < 0)
        return;
    // Let the list lay the rows out before measuring where the card is.
    list_->doItemsLayout();
    const QRect rect = list_->visualRect(model_->index(row));
    QScrollBar* bar = list_->verticalScrollBar();
    const int target_value = qBound(bar->minimum(), bar->value() + rect.center().y() - list_->viewport()->height() / 2,
                                    bar->maximum());
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(400);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(bar->value());
    animation->setEndValue(target_value);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    controller_->clearPendingScroll();
}

void MessageFeedView::animateHighlight()
{
    const auto& id = controller_->highlightId();
    highlightFade_->stop();
    if (id) {
        state_.highlightId = id;
        highlightFade_->setStartValue(state_.highlightStrength);
        highlightFade_->setEndValue(1.0);
    } else {
        highlightFade_->setStartValue(state_.highlightStrength);
        highlightFade_->setEndValue(0.0);
    }
    highlightFade_->start();
}

bool MessageFeedView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const int row = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
            if (row != state_.hoveredRow) {
                state_.hoveredRow = row;
                list_->viewport()->update();
            }
            break;
        }
        case QEvent::Leave:
            state_.hoveredRow = -1;
            list_->viewport()->update();
            break;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                handleClick(mouse->position().toPoint());
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MessageFeedView::handleClick(const QPoint& position)
{
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid())
        return;
    const QRect rect = list_->visualRect(index);
    const FeedRow& row = model_->row(index.row());
    if (row.kind == FeedRow::Kind::loadMore && FeedDelegate::loadMoreButtonRect(rect).contains(position))
        controller_->loadMoreFeed();
    else if (row.kind == FeedRow::Kind::card && FeedDelegate::deleteButtonRect(rect).contains(position))
        deleteRowMessage(index.row());
}

void MessageFeedView::setCardContext(CardContext* context)
{
    if (cardHost_ || !context)
        return;
    cardHost_ = new FeedCardHost(list_, model_, context, this);
    auto* delegate = static_cast<FeedDelegate*>(list_->itemDelegate());
    delegate->setCardRowHeight(
        [host = cardHost_](const QModelIndex& index, int width) { return host->rowHeight(index, width); });
    connect(context, &CardContext::deleteRequested, this,
            [this](const QString& messageId) { controller_->deleteMessage(messageId.toStdString()); });
    connect(controller_, &InboxFeedController::highlightIdChanged, cardHost_,
            [this] { cardHost_->setHighlightedMessage(controller_->highlightId()); });
    cardHost_->setHighlightedMessage(controller_->highlightId());
    list_->doItemsLayout();
}

void MessageFeedView::deleteRowMessage(int row)
{
    const FeedRow& feedRow = model_->row(row);
    if (feedRow.card)
        controller_->deleteMessage(feedRow.card->latest().messageId);
}

} // namespace pelimo
