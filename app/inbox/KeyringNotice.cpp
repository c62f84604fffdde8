/*
 * Shows a warning strip with an icon, the locked-keyring text and an unlock button, and keeps both
 * its visibility and the button's state in step with a KeyringAccess. The constructor builds the
 * widgets and connects the access's two change signals to refresh, so the strip follows the flags
 * whatever changes them. A click goes straight to requestUnlock.
 */
#include "app/inbox/KeyringNotice.h"

#include "app/common/QtText.h"
#include "app/inbox/InboxPainting.h"
#include "app/inbox/KeyringAccess.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pelimo {

KeyringNotice::KeyringNotice(KeyringAccess* keyring, QWidget* parent)
    : QWidget(parent)
    , keyring_(keyring)
    , icon_(new QLabel(this))
    , text_(new QLabel(this))
    , unlock_(new QPushButton(localizedText(unlockText), this))
{
    setObjectName(QStringLiteral("keyringNotice"));
    setAutoFillBackground(true);
    icon_->setPixmap(SymbolIcons::pixmap("exclamationmark.triangle.fill", 16, Palette::accent(), devicePixelRatioF()));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(InboxPainting::font(12.5, QFont::DemiBold));
    text_->setText(localizedText(lockedText));
    unlock_->setObjectName(QStringLiteral("keyringUnlock"));
    unlock_->setAccessibleName(localizedText(unlockText));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(10);
    layout->addWidget(icon_);
    layout->addWidget(text_, 1);
    layout->addWidget(unlock_);

    // Without an access object nothing is connected, and refresh keeps the strip hidden and the
    // button disabled.
    if (keyring_) {
        connect(keyring_, &KeyringAccess::lockedChanged, this, &KeyringNotice::refresh);
        connect(keyring_, &KeyringAccess::unlockingChanged, this, &KeyringNotice::refresh);
        connect(unlock_, &QPushButton::clicked, keyring_, &KeyringAccess::requestUnlock);
    }
    // Run once so that the first state matches the access before any of its signals arrive.
    refresh();
}

void KeyringNotice::refresh()
{
    setVisible(keyring_ && keyring_->locked());
    // One prompt at a time: the button waits for the one that is open.
    unlock_->setEnabled(keyring_ && !keyring_->unlocking());
}

} // namespace pelimo
