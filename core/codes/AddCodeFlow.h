#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelimo {

class APIClient;
class DeviceStore;

// What adding a code leaves for the caller to do.
struct AddCodeResult {
    enum class Kind { needsExternalID, duplicateConfirm, done };

    Kind kind = Kind::done;
    // needsExternalID: the code as sent and the channel's question for the identifier; `required`
    // true means no subscription was made (subscribe again with an identifier), false that the
    // subscription exists (its id in subscriptionID) and an identifier may be bound to it.
    std::string code;
    std::optional<std::string> prompt;
    bool required = false;
    // needsExternalID (optional channel) and duplicateConfirm.
    std::optional<std::string> subscriptionID;
    // duplicateConfirm: the saved default identifier another member of the channel holds.
    std::string externalID;

    static AddCodeResult done() { return {}; }
    static AddCodeResult needsExternalID(std::string code, std::optional<std::string> prompt, bool required,
                                         std::optional<std::string> subscriptionID)
    {
        return {Kind::needsExternalID, std::move(code), std::move(prompt), required, std::move(subscriptionID), {}};
    }
    static AddCodeResult duplicateConfirm(std::string subscriptionID, std::string externalID)
    {
        return {Kind::duplicateConfirm, {}, std::nullopt, false, std::move(subscriptionID), std::move(externalID)};
    }

    friend bool operator==(const AddCodeResult&, const AddCodeResult&) = default;
};

// The code is empty once trimmed: nothing is sent.
class EmptyCodeError : public std::invalid_argument {
public:
    EmptyCodeError() : std::invalid_argument("empty code") {}
};

// Adding a code by hand (the add-code dialog, the launch hook): a six-character pairing code is
// redeemed, anything else subscribed; an "optional" channel gets the saved default identifier
// bound at once. Blocking; run it off the GUI thread.
namespace AddCodeFlow {

struct Answer {
    AddCodeResult result;
    // Whether the subscriptions and the inbox changed, so the caller refreshes them.
    bool refresh = false;
};

// Trims the code (Unicode White_Space, line breaks included) and refuses an empty one
// (EmptyCodeError); obtains the device token, registering if needed (DeviceStoreError and the
// registration's errors pass through); then redeems or subscribes. A refusal
// "external_id_required" becomes needsExternalID, "external_id_duplicate" from binding the saved
// default becomes duplicateConfirm; every other failure is thrown unchanged.
Answer run(std::string_view code, DeviceStore& device, APIClient& api, const std::optional<std::string>& savedDefault);

} // namespace AddCodeFlow

} // namespace pelimo
