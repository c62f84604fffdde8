#pragma once

#include "app/style/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace pelimo::testing {

// Saves the widget's picture, once the pending events have run, as `name` in the folder that
// PELIMO_SCREENSHOT_DIR names; nothing when it is unset.
inline void screenshot(QWidget& widget, const char* name)
{
    const QByteArray folder = qgetenv("PELIMO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QCoreApplication::processEvents();
    widget.grab().save(QDir(QString::fromUtf8(folder)).filePath(QString::fromUtf8(name)));
}

// The folder the screen tests write their pictures to: the one PELIMO_SCREENSHOT_DIR names, else
// the test program's own.
inline QString screenshotFolder()
{
    const QByteArray folder = qgetenv("PELIMO_SCREENSHOT_DIR");
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(folder);
}

// Whether anything was drawn: the picture is not one flat colour (looked at every 7 pixels).
inline bool showsSomething(const QImage& shot)
{
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            if (shot.pixel(x, y) != shot.pixel(0, 0))
                return true;
    return false;
}

inline std::string describeRect(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
        + std::to_string(r.height());
}

// Every visible top-level window and popup of the application lies within the available geometry
// of its screen, its frame included.
inline void expectWindowsOnScreen(const std::string& shot)
{
    QCoreApplication::processEvents();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::ToolTip || window->windowType() == Qt::Desktop)
            continue;
        const QRect area = window->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(window->frameGeometry()))
            << shot << ": " << window->metaObject()->className() << " " << window->objectName().toStdString() << " at "
            << describeRect(window->frameGeometry()) << " reaches past the screen's " << describeRect(area);
    }
}

// Every visible button of the sheet can be pressed: as tall as its text needs, inside the sheet
// where it is not in a scrolled form, inside the form (scrolled to) where it is.
inline void expectButtonsInside(QWidget* sheet, const std::string& shot)
{
    for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
        // A field's own clear button is part of the field, sized by it.
        if (!button->isVisibleTo(sheet) || button->window() != sheet || qobject_cast<QLineEdit*>(button->parentWidget()))
            continue;
        QWidget* within = sheet;
        for (QWidget* up = button->parentWidget(); up && up != sheet; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget()) {
                within = scroll->widget();
                // A form scrolls up and down only: one wider than its view hides its right side.
                EXPECT_LE(within->width(), scroll->viewport()->width())
                    << shot << ": form wider than its view, \"" << button->text().toStdString() << "\" may be out of sight";
                break;
            }
        const QRect inside(button->mapTo(within, QPoint(0, 0)), button->size());
        // Not squeezed below the height its text needs.
        EXPECT_GE(button->height(), button->minimumSizeHint().height())
            << shot << ": button \"" << button->text().toStdString() << "\" (" << button->metaObject()->className()
            << " " << button->objectName().toStdString() << " in " << button->parentWidget()->metaObject()->className()
            << ") squeezed to " << button->height();
        EXPECT_TRUE(within->rect().contains(inside))
            << shot << ": button \"" << button->text().toStdString() << "\" at " << describeRect(inside) << " outside "
            << within->metaObject()->className() << " " << describeRect(within->rect());
    }
}

// A sheet as the user meets it: on the screen, with every button reachable.
inline void expectSheetUsable(QWidget* sheet, const std::string& shot)
{
    expectWindowsOnScreen(shot);
    expectButtonsInside(sheet, shot);
}

// Every text of `window` shows whole: a one-line label as wide as its text (a name that elides
// with "…" draws what fits by design), a wrapped one as tall as its lines.
inline void expectTextsWhole(QWidget* window, const std::string& shot)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->window() != window
            || label->inherits("pelimo::ElidedLabel"))
            continue;
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << shot << ": wrapped text cut \"" << label->text().toStdString() << "\"";
        } else {
            EXPECT_GE(label->width(), label->sizeHint().width())
                << shot << ": text cut \"" << label->text().toStdString() << "\" at " << label->width();
        }
    }
}

// Writes the picture of `window` (a top-level window, sheet or popup) in the palette it has now as
// `<name>.png`, "@2x" before the suffix at scale 2, in the screenshot folder; every window is on
// the screen and every button of `window` inside it.
inline void shoot(QWidget* window, const QString& name)
{
    const QString folder = screenshotFolder();
    QDir().mkpath(folder);
    const QString scale = window->devicePixelRatioF() > 1.5 ? QStringLiteral("@2x") : QString();
    const QImage picture = window->grab().toImage();
    EXPECT_TRUE(showsSomething(picture)) << name.toStdString();
    EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + name + scale + QStringLiteral(".png"))) << name.toStdString();
    expectSheetUsable(window, name.toStdString());
}

// Runs `each` in the light palette and then in the dark one, with "" and then "-dark" as the
// suffix of the pictures' names; the light palette again afterwards.
inline void inBothThemes(const std::function<void(const QString& suffix)>& each)
{
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        Theme::apply(mode);
        QTest::qWait(60);
        each(mode == ThemeMode::dark ? QStringLiteral("-dark") : QString());
    }
    Theme::apply(ThemeMode::light);
}

// shoot() in the light palette and in the dark one (as `<name>-dark`).
inline void shootInBothThemes(QWidget* window, const QString& name)
{
    const QPointer<QWidget> guard(window);
    inBothThemes([&](const QString& suffix) {
        ASSERT_TRUE(guard) << name.toStdString() << ": closed by the change of palette";
        shoot(window, name + suffix);
    });
}

// Shows a personal list's screen in `window` while its list cannot be saved and a previous
// version can be restored, checks that its notice strip says so and offers the restore, and shoots
// it in both palettes with every text whole.
inline void shootUnsavedListNotice(QWidget* window, QLabel* notice, const QString& name)
{
    window->resize(1040, 720);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(100);
    ASSERT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("저장하지 못했습니다 — "))) << notice->text().toStdString();
    auto* restore = window->findChild<QPushButton*>(QStringLiteral("restorePrevious"));
    ASSERT_TRUE(restore && restore->isVisible());
    shootInBothThemes(window, name);
    expectTextsWhole(window, name.toStdString());
}

// The popup menu on screen now (a context menu opened with popup() or exec()), if any.
inline QMenu* shownMenu()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(window); menu && menu->isVisible())
            return menu;
    return nullptr;
}

// Watches for a window that another call waits on (a menu or a question opened with exec(), which
// returns only once it is closed); the watch ends with this object, found or not.
class WindowWatch {
public:
    explicit WindowWatch(std::function<bool()> found)
        : poll_(new QTimer)
    {
        QTimer* poll = poll_;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, found = std::move(found)] {
            if (found())
                poll->stop();
        });
        poll->start();
    }
    ~WindowWatch() { delete poll_.data(); }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

private:
    QPointer<QTimer> poll_;
};

// Runs `look` on the next popup menu that opens, then closes it unless `look` chose one of its
// actions.
[[nodiscard]] inline std::unique_ptr<WindowWatch> whenMenuShown(std::function<void(QMenu*)> look)
{
    return std::make_unique<WindowWatch>([look = std::move(look)] {
        QMenu* menu = shownMenu();
        if (!menu)
            return false;
        QPointer<QMenu> guard(menu);
        look(menu);
        if (guard && guard->isVisible())
            guard->close();
        return true;
    });
}

// Runs `look` on the next message box that opens, then answers it with its escape button, the one
// that keeps things as they were.
[[nodiscard]] inline std::unique_ptr<WindowWatch> whenMessageBoxShown(std::function<void(QMessageBox*)> look)
{
    return std::make_unique<WindowWatch>([look = std::move(look)] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMessageBox*>(window); found && found->isVisible())
                box = found;
        if (!box)
            return false;
        QPointer<QMessageBox> guard(box);
        look(box);
        if (guard && guard->isVisible() && guard->escapeButton())
            guard->escapeButton()->click();
        return true;
    });
}

// Checks a confirmation as the user meets it: on the screen with every button inside it, "취소"
// (or "닫기") the default, pictured as `name` in both palettes.
inline void expectConfirmationUsable(QMessageBox* box, const QString& name)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box)) << name.toStdString();
    EXPECT_EQ(box->defaultButton(), box->escapeButton()) << name.toStdString();
    shootInBothThemes(box, name);
}

} // namespace pelimo::testing
