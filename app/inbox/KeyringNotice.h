#pragma once

#include <QWidget>

#include <string_view>

class QLabel;
class QPushButton;

namespace pelimo {

class KeyringAccess;

// The notice across the top of the detail area while the keyring holding the device token is
// locked: what is wrong, and "잠금 해제", which asks the keyring to unlock (its prompt, which the
// user asked for). It hides itself once the token can be read again, whatever unlocked it.
class KeyringNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr std::string_view lockedText = "키 보관함이 잠겨 있어 새 메시지를 받을 수 없습니다";
    static constexpr std::string_view unlockText = "잠금 해제";

    explicit KeyringNotice(KeyringAccess* keyring, QWidget* parent = nullptr);

    QPushButton* unlockButton() const { return unlock_; }

private:
    void refresh();

    KeyringAccess* keyring_;
    QLabel* icon_;
    QLabel* text_;
    QPushButton* unlock_;
};

} // namespace pelimo
