/*
 * Handles one hand-typed code from start to finish. It trims and routes the code, makes sure a
 * device token exists, then redeems or subscribes. For an optional channel it also binds the saved
 * default identifier at once.
 */
#include "core/codes/AddCodeFlow.h"

#include "core/api/APIClient.h"
#include "core/codes/CodeRules.h"
#include "core/device/DeviceStore.h"
#include "core/text/Whitespace.h"

namespace pelimo::AddCodeFlow {

Answer run(std::string_view typed, DeviceStore& device, APIClient& api, const std::optional<std::string>& savedDefault)
{
    const std::string code(trimWhitespaceAndNewlines(typed));
    const std::optional<AddCodeRoute> route = AddCodeRoute::classify(code);
    if (!route)
        throw EmptyCodeError();
    // Called only for its effect: it obtains the device token, registering if needed, before
    // anything is sent. The returned value is discarded.
    device.token();

    if (route->kind == AddCodeRoute::Kind::pairing) {
        api.redeemPairingCode(route->code);
        return {AddCodeResult::done(), true};
    }

    SubscribeResponse subscribed;
    try {
        subscribed = api.subscribe(code, std::nullopt, false);
    } catch (const APIError& e) {
        // No subscription was made, so refresh is false and the result carries no subscriptionID.
        if (e.code() == "external_id_required")
            return {AddCodeResult::needsExternalID(code, e.prompt(), true, std::nullopt), false};
        throw;
    }
    // Any mode other than "optional", or an identifier the service already bound, ends here. Only
    // an optional, unbound subscription goes on.
    if (subscribed.externalIdMode != "optional" || subscribed.externalBound)
        return {AddCodeResult::done(), true};
    if (!savedDefault)
        return {AddCodeResult::needsExternalID(code, subscribed.externalIdPrompt, false, subscribed.subscriptionId), true};
    try {
        api.bindExternalID(subscribed.subscriptionId, *savedDefault, false);
    } catch (const APIError& e) {
        if (e.code() == "external_id_duplicate")
            return {AddCodeResult::duplicateConfirm(subscribed.subscriptionId, *savedDefault), true};
        if (e.code() == "external_id_required")
            return {AddCodeResult::needsExternalID(code, e.prompt(), true, std::nullopt), false};
        throw;
    }
    return {AddCodeResult::done(), true};
}

} // namespace pelimo::AddCodeFlow
