#include "app/style/FocusRing.h"

#include "app/style/Palette.h"
#include "tests/support/FormProbes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// How many pixels of `widget` change when it takes the keyboard focus.
int pixelsChangedByFocus(QWidget* widget)
{
    widget->clearFocus();
    QCoreApplication::processEvents();
    const QImage before = widget->grab().toImage();
    testing::tabFocus(widget);
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget->hasFocus());
    const QImage after = widget->grab().toImage();
    int changed = 0;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    return changed;
}

// The buttons the desktop style draws with no frame, and those with a style sheet of their own,
// show the focus with a ring around them: a good part of their outline changes, not a faint
// dotted rectangle around the text.
TEST(FocusRingTest, FlatAndStyledButtonsShowTheFocusAllAround)
{
    FocusRing::install(*qApp);
    const struct {
        const char* what;
        std::function<QWidget*(QWidget&)> build;
    } cases[] = {
        {"flat push button",
         [](QWidget& w) {
             auto* button = new QPushButton(QStringLiteral("구성원"), &w);
             button->setFlat(true);
             return button;
         }},
        {"accent push button with its own style sheet",
         [](QWidget& w) {
             // As the screens' accent buttons are made.
             auto* button = new QPushButton(QStringLiteral("새 메시지"), &w);
             button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                                  " border-radius: 6px; padding: 4px 10px; }")
                                       .arg(Palette::accent().name(), Palette::ink().name()));
             return button;
         }},
        {"tool button that rises on hover",
         [](QWidget& w) {
             auto* button = new QToolButton(&w);
             button->setText(QStringLiteral("닫기"));
             button->setAutoRaise(true);
             button->setFocusPolicy(Qt::StrongFocus);
             return button;
         }},
    };
    for (const auto& c : cases) {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        QWidget* button = c.build(window);
        layout->addWidget(button);
        layout->addWidget(new QPushButton(QStringLiteral("다른 버튼"), &window));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.what;
        const int outline = button->width() + button->height();
        EXPECT_GE(pixelsChangedByFocus(button), outline) << c.what;
    }
}

// A ring shows where the keyboard is, never merely where the focus is: the focus a window starts
// with or a click gives draws none (a row that holds it would pass for the chosen one); once Tab or a
// navigation key (here a page key, which a button leaves alone) has been pressed in that window, it does.
TEST(FocusRingTest, OnlyAFocusTheKeyboardMovesOrUsesShowsTheRing)
{
    FocusRing::install(*qApp);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_PageDown}) {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* first = new QPushButton(QStringLiteral("구성원"), &window);
        auto* second = new QPushButton(QStringLiteral("보낸 메시지"), &window);
        for (QPushButton* button : {first, second}) {
            button->setFlat(true);
            layout->addWidget(button);
        }
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        second->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        const QImage unfocused = first->grab().toImage();

        first->setFocus(Qt::ActiveWindowFocusReason);
        EXPECT_TRUE(first->hasFocus());
        EXPECT_FALSE(FocusRing::shownOn(*first));
        EXPECT_EQ(first->grab().toImage(), unfocused) << "the window's first focus";
        QTest::mouseClick(second, Qt::LeftButton);
        QTest::mouseClick(first, Qt::LeftButton);
        EXPECT_TRUE(first->hasFocus());
        EXPECT_EQ(first->grab().toImage(), unfocused) << "a click";

        if (key == Qt::Key_Tab) {
            QTest::keyClick(first, Qt::Key_Tab);
            QTest::keyClick(second, Qt::Key_Backtab);
        } else {
            QTest::keyClick(first, key);
        }
        ASSERT_TRUE(first->hasFocus());
        EXPECT_TRUE(FocusRing::shownOn(*first)) << key;
        EXPECT_NE(first->grab().toImage(), unfocused) << "after the key " << key;
    }
}

} // namespace
} // namespace pelimo
