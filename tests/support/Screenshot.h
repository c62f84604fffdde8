#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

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

} // namespace pelimo::testing
