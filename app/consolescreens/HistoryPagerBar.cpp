/*
 * A centred row of back button, position label and forward button whose look comes entirely from
 * ConsoleScreenRules::pagerBar. Clicks are only forwarded as previousRequested and nextRequested,
 * and the owner decides which page to load.
 */
#include "app/consolescreens/HistoryPagerBar.h"

#include "app/consolescreens/ConsoleParts.h"
#include "app/inbox/InboxPainting.h"
#include "core/consolescreens/ConsoleScreenRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pelimo {

HistoryPagerBar::HistoryPagerBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("historyPagerBar"));
    back_ = new QPushButton(QStringLiteral("◀ 이전"), this);
    back_->setObjectName(QStringLiteral("pagerBack"));
    forward_ = new QPushButton(QStringLiteral("다음 ▶"), this);
    forward_->setObjectName(QStringLiteral("pagerForward"));
    for (auto* button : {back_, forward_})
        button->setFont(InboxPainting::font(11.5));
    position_ = ConsoleParts::plainLabel(QString(), 11.5, QFont::Normal, this);
    position_->setObjectName(QStringLiteral("pagerPosition"));
    InboxPainting::makeSecondary(position_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(14);
    layout->addStretch(1);
    layout->addWidget(back_);
    layout->addWidget(position_);
    layout->addWidget(forward_);
    layout->addStretch(1);
    connect(back_, &QPushButton::clicked, this, &HistoryPagerBar::previousRequested);
    connect(forward_, &QPushButton::clicked, this, &HistoryPagerBar::nextRequested);
    // Starts hidden so the bar takes no layout space until setState decides it should be visible.
    hide();
}

void HistoryPagerBar::setState(std::int64_t pageIndex, std::optional<std::int64_t> pageCount, bool canGoBack,
                               bool canGoForward)
{
    // Text, enabled flags and visibility all come from the rule, so the widget keeps no paging
    // logic of its own and is simply set again for every new page.
    const auto bar = ConsoleScreenRules::pagerBar(pageIndex, pageCount, canGoBack, canGoForward);
    position_->setText(QString::fromStdString(bar.position));
    back_->setEnabled(bar.backEnabled);
    forward_->setEnabled(bar.forwardEnabled);
    setVisible(bar.visible);
}

} // namespace pelimo
