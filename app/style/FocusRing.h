#pragma once

#include <QColor>
#include <QRectF>

class QApplication;
class QPainter;
class QStyleOptionViewItem;
class QWidget;

namespace pelimo {

// The keyboard focus ring of the controls the app draws itself, the same in light and dark: a
// 2-pixel stroke just inside the control's shape, in the accent unless the control is filled with
// the accent (then in the colour drawn on that fill).
namespace FocusRing {

void paint(QPainter& painter, const QRectF& rect, qreal radius);
void paint(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour);

// Whether `widget` shows the ring: it has the focus, and the focus in its window has been moved
// with the keyboard (Tab, a shortcut). Before that, as in the desktop's own style, a focus that came
// with the window or a click shows none, so a row that merely holds the focus is never mistaken for
// the chosen one.
bool shownOn(const QWidget& widget);

// The same for a painted list row: the focused list's current row, the row a key press acts on.
bool shownOn(const QStyleOptionViewItem& option);

// The application's ring rules, set once at start before the first window is made: its style draws
// the ring on the flat push buttons and the tool buttons that rise on hover, which the desktop's
// styles draw with no frame and so with no sign of the focus; and a navigation key (an arrow, Home,
// End, a page key) shows the focus in its window from then on, as Tab does, so a list the user
// clicked into shows the row its arrows move.
void install(QApplication& app);

} // namespace FocusRing

} // namespace pelimo
