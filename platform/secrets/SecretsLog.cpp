/*
 * Defines the lcSecrets logging category shared by the secret-storage code.
 */
#include "platform/secrets/SecretsLog.h"

namespace pelimo {

Q_LOGGING_CATEGORY(lcSecrets, "com.pelimo.mac.secrets")

} // namespace pelimo
