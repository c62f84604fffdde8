#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace pelimo {

class DevicePairingStore;

// "다른 기기 추가": the issuing side of a pairing as the store runs it. A spinner while the code is
// made; the code as text and as a QR code with its countdown; the question whether to link the
// device that submitted it; the outcome. It keeps no state of its own and never asks for a code
// by itself (the device management sheet starts issuing before it opens it; "새 코드" asks again).
// Closing it in any phase withdraws the code through DevicePairingStore::cancelIssuing.
//
// The submitting device names itself, so its name is plain text, cut to a length, with its platform
// beside it, and Return never approves: the safe answer is the default one.
class DevicePairIssuerSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 380;
    static constexpr int qrSide = 168;

    DevicePairIssuerSheet(DevicePairingStore* store, QWidget* parent);

    // The countdown line as shown (empty outside `waiting`), for tests.
    QString countdownText() const;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void updateCountdown();
    void withdraw();

    DevicePairingStore* store_;
    QVBoxLayout* content_;
    QHBoxLayout* buttons_;
    QLabel* countdown_ = nullptr;
    QTimer* tick_;
    bool cancelled_ = false;
};

} // namespace pelimo
