/*
 * Shows the selected own channel's name and its console state, rebuilding both labels whenever the
 * selection, the account's channel list or the channel store changes. The title prefers the
 * channel store's record when the store holds the selected id. After that it falls back to the
 * account's list entry, and then to a fixed text. The status shows loading, then the store's
 * error, then a fixed label, in that order. The window title follows the title label.
 */
#include "app/console/ChannelConsolePane.h"

#include "app/console/AccountStore.h"
#include "app/console/ConsoleHub.h"
#include "app/console/MyChannelStore.h"
#include "app/inbox/InboxFeedController.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace pelimo {

ChannelConsolePane::ChannelConsolePane(ConsoleHub* hub, InboxFeedController* feed, QWidget* parent)
    : QWidget(parent)
    , hub_(hub)
    , feed_(feed)
{
    setObjectName(QStringLiteral("channelConsolePane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(8);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("channelConsoleTitle"));
    title_->setTextFormat(Qt::PlainText);
    QFont font = title_->font();
    font.setPointSizeF(17);
    font.setBold(true);
    title_->setFont(font);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("channelConsoleStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(title_);
    layout->addWidget(status_);
    layout->addStretch(1);

    connect(feed_, &InboxFeedController::selectionChanged, this, &ChannelConsolePane::update);
    connect(hub_->account(), &AccountStore::channelsChanged, this, &ChannelConsolePane::update);
    // The channel store is optional; without one, only the selection and channel list drive the
    // pane.
    if (MyChannelStore* store = hub_->channel()) {
        for (auto signal : {&MyChannelStore::appIdChanged, &MyChannelStore::channelChanged,
                            &MyChannelStore::loadingChanged, &MyChannelStore::errorMessageChanged})
            connect(store, signal, this, &ChannelConsolePane::update);
    }
    update();
}

void ChannelConsolePane::update()
{
    const auto& selection = feed_->selection();
    // Any other kind of selection, or none, empties both labels.
    if (!selection || selection->kind != SidebarItem::Kind::myChannel) {
        title_->clear();
        status_->clear();
        return;
    }
    const auto& channels = hub_->account()->channels();
    const auto it = std::find_if(channels.begin(), channels.end(),
                                 [&](const ConsoleChannel& channel) { return channel.id == selection->id; });
    const MyChannelStore* store = hub_->channel();
    // The store's record, loading flag and error count only when they belong to the selected
    // channel; another channel's leftovers are ignored.
    const bool held = store && store->appId() == selection->id;
    if (held && store->channel())
        title_->setText(QString::fromStdString(store->channel()->name));
    else
        title_->setText(it != channels.end() ? QString::fromStdString(it->name) : QStringLiteral("내 채널"));
    // Loading wins over an error text, so a retry hides the old error while it runs.
    if (held && store->loading())
        status_->setText(QStringLiteral("불러오는 중…"));
    else if (held && store->errorMessage())
        status_->setText(QString::fromStdString(*store->errorMessage()));
    else
        status_->setText(QStringLiteral("채널 콘솔"));
    // The main window's title while the console is on show.
    setWindowTitle(title_->text());
}

} // namespace pelimo
