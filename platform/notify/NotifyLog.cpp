/*
 * Defines the lcNotify logging category used by the notification code.
 */
#include "platform/notify/NotifyLog.h"

namespace pelimo {

Q_LOGGING_CATEGORY(lcNotify, "com.pelimo.mac.notify")

} // namespace pelimo
