// The main of the screenshot tests. On a display (xvfb-run gives one) they draw through X like a
// desktop session, else offscreen; dates and times are Korean whatever the machine's locale, as on
// a Korean desktop; the application is configured as the app's, in the light theme.

#include "app/shell/Application.h"
#include "app/style/Theme.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <unicode/locid.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("ko_KR"), status);
    QApplication app(argc, argv);
    // Sheets and windows open and close one after another; the last one closing ends nothing.
    QApplication::setQuitOnLastWindowClosed(false);
    pelimo::configureApplication(app);
    pelimo::Theme::apply(pelimo::ThemeMode::light);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
