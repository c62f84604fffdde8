#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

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
        if (!button->isVisibleTo(sheet) || button->window() != sheet)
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
            << shot << ": button \"" << button->text().toStdString() << "\" squeezed to " << button->height();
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

} // namespace pelimo::testing
