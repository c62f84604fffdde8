#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace pelimo {

class AppModel;

// "내 코드 보기": a pairing code the service issues for this device, shown large, and watched until
// another app redeems it; then the subscriptions and the inbox are refreshed.
//
// The code belongs to the sheet: showing the tab again shows the same code while it is still
// valid and issues a new one only after it expired or failed. Watching stops while the tab is
// hidden and at the code's expiry ("만료되었습니다", with a button for a new code); one status
// request is in flight at a time, the first one interval() after the code appeared.
class ReverseCodeView final : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, waiting, redeemed, error, expired };

    explicit ReverseCodeView(AppModel& model, QWidget* parent = nullptr);

    Phase phase() const { return phase_; }
    const std::optional<QString>& code() const { return code_; }

    // Time between status requests (2.5 s).
    void setPollInterval(int ms) { pollIntervalMs_ = ms; }

Q_SIGNALS:
    void phaseChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void start();
    void stop();
    QCoro::Task<> issueCode(std::uint64_t generation);
    QCoro::Task<> pollStatus(std::uint64_t generation);
    QCoro::Task<> sleep(int ms);
    bool expiredNow() const;
    void setPhase(Phase phase);
    void applyPhase();

    AppModel& model_;
    Phase phase_ = Phase::loading;
    std::optional<QString> code_;
    QDateTime expiresAt_;
    std::uint64_t generation_ = 0;
    bool polling_ = false;
    int pollIntervalMs_ = 2500;

    QLabel* codeLabel_;
    QStackedWidget* status_;
    QProgressBar* progress_;
    QLabel* waiting_;
    QLabel* redeemed_;
    QLabel* failed_;
    QWidget* expired_;
    QTimer* expiry_;
};

} // namespace pelimo
