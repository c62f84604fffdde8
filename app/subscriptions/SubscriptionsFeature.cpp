/*
 * Opens the add-code sheet when the navigator routes to addCode, with at most one sheet at a time:
 * a second request raises the open one. attach supplies the model and the route; attachWindow
 * supplies the parent window.
 */
#include "app/subscriptions/SubscriptionsFeature.h"

#include "app/feature/Navigator.h"
#include "app/model/AppModel.h"
#include "app/shell/MainWindow.h"
#include "app/subscriptions/AddCodeController.h"
#include "app/subscriptions/AddCodeDialog.h"

namespace pelimo {

void SubscriptionsFeature::attach(FeatureContext& context)
{
    model_ = &context.model;
    AddCodeController::of(context.model);
    context.navigator.setHandler(Navigator::Route::addCode, [this] { openAddCode(); });
}

void SubscriptionsFeature::attachWindow(FeatureWindow& window)
{
    window_ = window.window;
}

void SubscriptionsFeature::openAddCode()
{
    if (!model_)
        return;
    // The model's add flag is cleared first, also when an open sheet is only raised.
    model_->setAddOpen(false);
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    // A new sheet each time: it starts on "코드 입력" with an empty field.
    auto* dialog = new AddCodeDialog(*model_, window_);
    // The sheet frees itself on close, and dialog_ is a QPointer, so it turns null then and the
    // next request builds a fresh sheet.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog_ = dialog;
    dialog->open();
}

std::unique_ptr<FeatureModule> makeSubscriptionsFeature()
{
    return std::make_unique<SubscriptionsFeature>();
}

} // namespace pelimo
