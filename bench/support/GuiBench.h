#pragma once

// The application a benchmark of screens draws in, set up as the app sets itself up: Korean dates
// and texts, the app's configuration and the light theme. Without a display it draws offscreen;
// run it on one (xvfb-run -a) to draw through X as on a desktop.

#include "app/shell/Application.h"
#include "app/style/Theme.h"

#include <QApplication>

#include <unicode/locid.h>

#include <memory>

namespace pelimo::bench {

inline std::unique_ptr<QApplication> guiApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("ko_KR"), status);
    auto app = std::make_unique<QApplication>(argc, argv);
    configureApplication(*app);
    Theme::apply(ThemeMode::light);
    return app;
}

} // namespace pelimo::bench
