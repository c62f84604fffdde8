#pragma once

#include <QLayout>
#include <QWidget>

namespace pelimo {

// Empties a layout that is about to be rebuilt: its items are deleted and their widgets scheduled
// for deletion (deleteLater, since a widget may be the sender of the signal that asked for the
// rebuild).
// Nested layouts are emptied the same way: their widgets belong to the widget above them, and
// deleting only the layout would leave them on screen.
inline void clearLayout(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide(); // gone from this frame on, not only once deleted
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(*inner);
        }
        delete item;
    }
}

// Shows the children a rebuild added to a widget that is already on screen. A widget created in a
// visible parent stays hidden until shown; one added through a nested layout would never be shown,
// and one added with addWidget only on a later pass of the event loop (a frame with holes).
inline void showAddedChildren(QWidget& parent)
{
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide) && !child->isWindow())
            child->show();
    }
}

} // namespace pelimo
