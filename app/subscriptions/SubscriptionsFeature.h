#pragma once

#include "app/feature/FeatureModule.h"

#include <QPointer>

class QWidget;

namespace pelimo {

class AddCodeDialog;

// Subscriptions: the add-code sheet behind the sidebar's "+" (AppModel::addOpen).
class SubscriptionsFeature final : public FeatureModule {
public:
    void attach(FeatureContext& context) override;
    void attachWindow(FeatureWindow& window) override;

    // The sheet on screen, if any.
    AddCodeDialog* openDialog() const { return dialog_; }

private:
    void openAddCode();

    AppModel* model_ = nullptr;
    QPointer<QWidget> window_;
    QPointer<AddCodeDialog> dialog_;
};

} // namespace pelimo
