#include "app/shell/LaunchLog.h"

// Messages of info severity and above are on by default; debug lines stay off.
Q_LOGGING_CATEGORY(lcLaunch, "com.pelimo.mac.launch", QtInfoMsg)
