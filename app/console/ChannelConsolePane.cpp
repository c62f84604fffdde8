#include "app/console/ChannelConsolePane.h"

#include "app/console/AccountStore.h"
#include "app/console/ConsoleHub.h"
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
    update();
}

void ChannelConsolePane::update()
{
    const auto& selection = feed_->selection();
    if (!selection || selection->kind != SidebarItem::Kind::myChannel) {
        title_->clear();
        status_->clear();
        return;
    }
    const auto& channels = hub_->account()->channels();
    const auto it = std::find_if(channels.begin(), channels.end(),
                                 [&](const ConsoleChannel& channel) { return channel.id == selection->id; });
    title_->setText(it != channels.end() ? QString::fromStdString(it->name) : QStringLiteral("내 채널"));
    status_->setText(QStringLiteral("채널 콘솔"));
}

} // namespace pelimo
