#pragma once

#include <QLayout>
#include <QWidget>

namespace pelimo {

// Empties a layout that is about to be rebuilt: its items are deleted and their widgets scheduled
// for deletion (deleteLater, since a widget may be the sender of the signal that asked for the
// rebuild).
inline void clearLayout(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace pelimo
