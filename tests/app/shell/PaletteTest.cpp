/*
 * Checks that the fixed palette colours keep the same components and alpha whether the application
 * palette is light or dark. It installs each palette in turn and compares every colour against one
 * table, also checking that each accessor returns the same object every time.
 */
#include "app/style/Palette.h"

#include <QApplication>
#include <QPalette>
#include <QStyleHints>

#include <gtest/gtest.h>

namespace {

struct Expected {
    const QColor& (*colour)();
    float red, green, blue;
};

void expectPalette()
{
    const Expected table[] = {
        {&pelimo::Palette::accent, 1.0f, 0.5f, 0.35f},
        {&pelimo::Palette::accentDeep, 0.88f, 0.33f, 0.18f},
        {&pelimo::Palette::ink, 0.16f, 0.07f, 0.04f},
        {&pelimo::Palette::success, 0.2f, 0.78f, 0.35f},
        {&pelimo::Palette::warning, 0.92f, 0.7f, 0.03f},
    };
    for (const auto& e : table) {
        const QColor& c = e.colour();
        // QColor keeps each component as a 16-bit integer, so a float such as 0.35 can only be
        // matched to within one step of 1/65535.
        EXPECT_NEAR(c.redF(), e.red, 1.0 / 65535) << c.name().toStdString();
        EXPECT_NEAR(c.greenF(), e.green, 1.0 / 65535) << c.name().toStdString();
        EXPECT_NEAR(c.blueF(), e.blue, 1.0 / 65535) << c.name().toStdString();
        EXPECT_EQ(c.alphaF(), 1.0f);
        EXPECT_EQ(&e.colour(), &c); // one value, wherever it is reached from
    }
}

TEST(Palette, FixedColoursInLightAndDarkAppearance)
{
    // The application palette is saved here and put back at the end, so later tests in the same
    // process start from it.
    const QPalette saved = QApplication::palette();
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(light);
    expectPalette();

    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    expectPalette();
    QApplication::setPalette(saved);
}

} // namespace
