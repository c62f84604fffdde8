#include "app/style/Theme.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// A panel that writes the palette's colours into a style sheet of its own is not told of a new
// application palette by Qt (the style sheet fixes its palette): it must still follow the theme.
TEST(Theme, FollowersWithStyleSheetsFollowATheme)
{
    Theme::apply(ThemeMode::light);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new QWidget(&window);
    panel->setObjectName(QStringLiteral("panel"));
    layout->addWidget(panel);
    auto* plain = new QWidget(&window);
    layout->addWidget(plain);
    QColor panelBase;
    QColor plainBase;
    Theme::follow(panel, [&] {
        panelBase = QApplication::palette().color(QPalette::Base);
        panel->setStyleSheet(QStringLiteral("QWidget#panel { background: %1; }").arg(panelBase.name()));
    });
    Theme::follow(plain, [&] { plainBase = QApplication::palette().color(QPalette::Base); });
    window.show();
    QApplication::processEvents();
    const QColor light = QApplication::palette().color(QPalette::Base);
    EXPECT_EQ(panelBase, light);

    Theme::apply(ThemeMode::dark);
    QApplication::processEvents();
    const QColor dark = QApplication::palette().color(QPalette::Base);
    ASSERT_NE(dark, light);
    EXPECT_EQ(panelBase, dark);
    EXPECT_EQ(plainBase, dark);

    // A follower gone with its widget is never called again.
    delete panel;
    Theme::apply(ThemeMode::light);
    QApplication::processEvents();
    EXPECT_EQ(plainBase, light);
}

} // namespace
} // namespace pelimo
