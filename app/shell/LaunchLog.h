#pragma once

#include <QLoggingCategory>

// The start-up lines: "com.pelimo.mac.launch" (stderr, and the journal when started by the session).
Q_DECLARE_LOGGING_CATEGORY(lcLaunch)
