#pragma once

#include "app/pairing/DevicePairIssuerSheet.h"
#include "app/pairing/DevicePairJoinerSheet.h"
#include "core/model/DevicePairing.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace pelimo {

class AppModel;
class DevicePairingStore;

// "기기 관리": the devices registered to the same person as this one, each with "연결 해제" behind a
// confirmation, and the doors to both pairing flows ("다른 기기 추가", "기존 기기에 연결"). It loads
// the list itself every time it is shown; the rows follow the store's list, so an approval or an
// unlink shows without a reload. Once its list has loaded, it consumes the model's request to open
// the issuer sheet (AppModel::deviceIssueOpenOnAppear).
class DeviceManageView : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetSide = 460;

    DeviceManageView(AppModel& model, DevicePairingStore* store, QWidget* parent);

    DevicePairIssuerSheet* issuerSheet() const { return issuer_; }
    DevicePairJoinerSheet* joinerSheet() const { return joiner_; }

    // Opens the issuer sheet after starting a new code.
    void openIssuer();
    // Opens the joiner sheet, from an empty code unless a request is still being followed.
    void openJoiner();

Q_SIGNALS:
    // The confirmation was answered "연결 해제" and the request went out.
    void unlinkStarted();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void renderList();
    void confirmUnlink(const PairedDevice& device);
    QCoro::Task<> loadOnShow(quint64 showing);

    AppModel& model_;
    DevicePairingStore* store_;
    QVBoxLayout* list_;
    QPointer<DevicePairIssuerSheet> issuer_;
    QPointer<DevicePairJoinerSheet> joiner_;
    quint64 showing_ = 0; // the current showing; a load of an earlier one does nothing more
    bool shown_ = false;
};

} // namespace pelimo
