#pragma once

#include "app/feature/FeatureModule.h"

#include <memory>

namespace pelimo {

class TokenStore;

// The operator console as a feature: the account (log-in, sign-up, log-out, channel creation),
// the operator poller with its counts and alerts, and the console of the operated channel on
// screen. `sessionTokens` keeps the console session; none means the keyring item
// "console_session" (or memory, with PELIMO_CONSOLE_SESSION).
std::unique_ptr<FeatureModule> makeConsoleFeature();
std::unique_ptr<FeatureModule> makeConsoleFeature(std::shared_ptr<TokenStore> sessionTokens);

} // namespace pelimo
