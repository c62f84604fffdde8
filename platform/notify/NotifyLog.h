/*
 * Declares the lcNotify logging category so that notification sources can log under it.
 */
#pragma once

#include <QLoggingCategory>

namespace pelimo {

Q_DECLARE_LOGGING_CATEGORY(lcNotify)

} // namespace pelimo
