/*
 * Assembles the inbox window: an update banner above a splitter that holds the sidebar and a
 * detail column. Within that column a keyring notice sits above a stacked area of pages. The feed
 * controller's selection picks the page. With nothing selected it shows the notice page, an app
 * selection shows the message feed, and any other kind shows the screen registered for it: a
 * placeholder, a widget handed in, or one built once from a factory the first time it is needed.
 * The window title follows the visible page. The window's activation is reported through
 * windowActiveChanged.
 */
#include "app/inbox/InboxWindowContent.h"

#include "app/cards/CardContext.h"
#include "app/common/ScreenFit.h"
#include "app/inbox/DetailNoticeView.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/KeyringNotice.h"
#include "app/inbox/MessageFeedView.h"
#include "app/inbox/SidebarView.h"
#include "app/style/Theme.h"
#include "app/inbox/UpdateBanner.h"
#include "app/shell/LaunchState.h"
#include "core/settings/KeyValueStore.h"

#include <QFileInfo>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace pelimo {

InboxWindowContent::InboxWindowContent(Services services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
{
    setObjectName(QStringLiteral("inboxContent"));

    banner_ = new UpdateBanner(services_.updates, this);
    sidebar_ = new SidebarView(services_.controller, services_.overview, services_.avatars, this);
    sidebar_->setMinimumWidth(240);
    sidebar_->setMaximumWidth(320);

    detail_ = new QStackedWidget(this);
    detail_->setObjectName(QStringLiteral("detail"));
    detail_->setAutoFillBackground(true);
    detail_->setBackgroundRole(QPalette::AlternateBase);
    notice_ = new DetailNoticeView(detail_);
    // Without a card context from the caller, a bare one is made and parented to this widget, so
    // the feed always gets one.
    if (!services_.cards)
        services_.cards = new CardContext(nullptr, nullptr, this);
    feed_ = new MessageFeedView(services_.controller, services_.overview, services_.avatars, services_.cards, detail_);
    detail_->addWidget(notice_);
    detail_->addWidget(feed_);
    followTitle(notice_);
    followTitle(feed_);
    // These entries make sure screens_ holds a widget for these kinds, which screenFor's at()
    // lookup relies on.
    for (auto kind : {SidebarItem::Kind::myChannel, SidebarItem::Kind::dday, SidebarItem::Kind::todo}) {
        // Until its screen is plugged in, such a selection shows the placeholder for no selection.
        auto* placeholder = new DetailNoticeView(detail_);
        detail_->addWidget(placeholder);
        screens_[kind] = placeholder;
    }

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    // The keyring notice sits over whatever the detail area shows: with the keyring locked no
    // channel receives, whichever is selected.
    auto* detailColumn = new QWidget(this);
    keyringNotice_ = new KeyringNotice(services_.keyring, detailColumn);
    auto* columnLayout = new QVBoxLayout(detailColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(keyringNotice_);
    columnLayout->addWidget(detail_, 1);
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(detailColumn);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // Sets the sidebar's starting width to 268, within its 240–320 bounds; the detail column gets
    // the rest of the minimum width.
    splitter_->setSizes({268, minimumWidth - 268});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner_);
    layout->addWidget(splitter_, 1);

    InboxFeedController* controller = services_.controller;
    // The page is switched before the controller reacts, so the feed is already on screen when its
    // reload and read marking begin.
    connect(controller, &InboxFeedController::selectionChanged, this, [this, controller] {
        route();
        controller->handleSelectionChange();
    });
    connect(controller, &InboxFeedController::detailNoticeChanged, this, &InboxWindowContent::route);
    // Routes once now so the stack shows the right page before any selection change.
    route();
}

void InboxWindowContent::setScreen(SidebarItem::Kind kind, QWidget* screen)
{
    // App selections always use the fixed feed page, so they cannot be replaced; a null screen is
    // ignored.
    if (kind == SidebarItem::Kind::app || !screen)
        return;
    // Drops any pending factory, which would otherwise replace this screen the first time the kind
    // is shown.
    factories_.erase(kind);
    install(kind, screen);
    route();
}

void InboxWindowContent::setScreenFactory(SidebarItem::Kind kind, ScreenFactory factory)
{
    if (kind == SidebarItem::Kind::app || !factory)
        return;
    factories_[kind] = std::move(factory);
    route();
}

void InboxWindowContent::install(SidebarItem::Kind kind, QWidget* screen)
{
    QWidget*& slot = screens_[kind];
    // The previous widget for the kind (at first the placeholder) leaves the stack and is deleted
    // later, outside any signal currently being handled.
    if (slot) {
        detail_->removeWidget(slot);
        slot->deleteLater();
    }
    slot = screen;
    detail_->addWidget(screen);
    followTitle(screen);
}

QWidget* InboxWindowContent::screenFor(SidebarItem::Kind kind)
{
    // The factory is moved out and erased before it runs, so it is called at most once. If it
    // returns null, the kind keeps its current widget.
    if (const auto pending = factories_.find(kind); pending != factories_.end()) {
        const ScreenFactory factory = std::move(pending->second);
        factories_.erase(pending);
        if (QWidget* screen = factory(detail_))
            install(kind, screen);
    }
    return screens_.at(kind);
}

void InboxWindowContent::followTitle(QWidget* screen)
{
    // Title changes of a page that is not current are ignored; showTitle reads the new current
    // page when routing switches to it.
    connect(screen, &QWidget::windowTitleChanged, this, [this, screen] {
        if (detail_->currentWidget() == screen)
            showTitle();
    });
}

void InboxWindowContent::showTitle()
{
    const QString title = detail_->currentWidget() ? detail_->currentWidget()->windowTitle() : QString();
    // A page with an empty title leaves the window titled "Pelimo".
    window()->setWindowTitle(title.isEmpty() ? QStringLiteral("Pelimo") : title);
}

QWidget* InboxWindowContent::currentDetail() const
{
    return detail_->currentWidget();
}

void InboxWindowContent::route()
{
    const auto& selection = services_.controller->selection();
    if (!selection) {
        // A notice shows only while nothing is selected.
        notice_->show(detailPlaceholder(services_.controller->detailNotice()));
        detail_->setCurrentWidget(notice_);
    } else if (selection->kind == SidebarItem::Kind::app) {
        detail_->setCurrentWidget(feed_);
    } else {
        detail_->setCurrentWidget(screenFor(selection->kind));
    }
    showTitle();
}

bool InboxWindowContent::handleOpenUrl(const QUrl& url)
{
    // Only local files ending in .pelimo, in any letter case, are taken; anything else returns
    // false for the caller to handle.
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    if (QFileInfo(path).suffix().toLower() != QStringLiteral("pelimo"))
        return false;
    LaunchState::process().markPendingFileOpen();
    Q_EMIT backupImportRequested(path);
    return true;
}

void InboxWindowContent::applyTheme()
{
    if (!services_.defaults)
        return;
    // With no stored value the theme is "system"; a text modeFromText does not recognise leaves
    // the current theme as it is.
    const auto text = services_.defaults->string(Theme::settingKey).value_or("system");
    if (const auto mode = Theme::modeFromText(text))
        Theme::apply(*mode);
}

void InboxWindowContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyTheme();
    // The top-level window can change after reparenting, so the filter moves from the old window
    // to the new one.
    if (window() != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    // -1 matches neither 0 nor 1, so reportActive always emits on a show.
    lastActive_ = -1;
    reportActive();
    Q_EMIT appeared();
}

void InboxWindowContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Recording 0 here stops a later activation event from reporting the hidden window as inactive
    // a second time.
    lastActive_ = 0;
    Q_EMIT windowActiveChanged(false);
}

bool InboxWindowContent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::ActivationChange)
        reportActive();
    // Events are only observed, never consumed; the base class decides the return value.
    return QWidget::eventFilter(watched, event);
}

void InboxWindowContent::reportActive()
{
    // A hidden content widget counts as inactive even while its window is active.
    const int active = isVisible() && window()->isActiveWindow() ? 1 : 0;
    if (active == lastActive_)
        return;
    lastActive_ = active;
    Q_EMIT windowActiveChanged(active == 1);
}

QSize InboxWindowContent::minimumSizeHint() const
{
    // Where the screen is smaller (a laptop at scale 2), the screen's room: the window must fit it.
    return QSize(minimumWidth, minimumHeight).boundedTo(ScreenFit::availableGeometry(this).size());
}

} // namespace pelimo
