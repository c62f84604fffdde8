#pragma once

#include "core/codes/AddCodeFlow.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelimo {

class AppModel;

// Adding a code, for the add-code dialog and the launch hooks: redeem or subscribe, bind the saved
// default identifier, refresh what changed. One per model (of()), living on the GUI thread; the
// requests run on the model's pool.
class AddCodeController final : public QObject {
    Q_OBJECT
public:
    // A refresh that follows a change of the subscriptions (the console adds its own).
    using RefreshStep = std::function<QCoro::Task<>()>;

    // The model's controller, made on first use.
    static AddCodeController& of(AppModel& model);

    explicit AddCodeController(AppModel& model);

    // Redeems a six-character pairing code or subscribes with any other code, and refreshes the
    // subscriptions and the inbox when they changed. Throws EmptyCodeError for a blank code
    // (nothing sent), DeviceStoreError when the keyring refuses the device token, else the
    // service's or the transport's error.
    QCoro::Task<AddCodeResult> addCode(QString code);

    // Subscribes with an identifier (no subscription id: the channel requires one) or binds it to
    // the subscription made before. Throws what the service answered.
    QCoro::Task<> submitExternalID(std::string code, std::optional<std::string> subscriptionID, std::string externalID,
                                   bool confirmDuplicate);
    // Asks the channel's operator to release an identifier another member holds. Throws on failure.
    QCoro::Task<> requestRelease(std::string code, std::string externalID);

    // The subscriptions, one extra inbox poll, and the refresh steps others added. Never fails.
    QCoro::Task<> refreshSubscriptionsAndInbox();
    void addRefreshStep(RefreshStep step) { refreshSteps_.push_back(std::move(step)); }

    // The default identifier ("myExternalID"), trimmed; nothing when none or blank.
    std::optional<std::string> savedExternalID() const;
    void saveExternalID(const std::string& id);

private:
    AppModel& model_;
    std::vector<RefreshStep> refreshSteps_;
};

} // namespace pelimo
