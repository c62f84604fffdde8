#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QCoreApplication;
class QWidget;

// Keeping windows, sheets and popups on the screen they open on, whatever its size and scale: the
// one place that knows how.
namespace pelimo::ScreenFit {

// The part of the screen `widget` opens on that windows may take (the desktop's panels left out):
// the screen of its parent's window where it has one, else its own, else the primary screen.
QRect availableGeometry(const QWidget* widget);

// From now on keeps every top-level window and popup of the application on the screen it opens on:
// whenever one is shown, resized or its layout changes, its minimum, maximum and present sizes are
// cut to the screen's available geometry, and one reaching past an edge is moved back onto the
// screen. What does not fit then scrolls: a sheet keeps its form in a scroll area
// (SheetParts::formScroll) and its buttons outside it. Installed once, on the application (a
// second call changes nothing).
void keepWindowsOnScreen(QCoreApplication* application);

// Cuts `window` to its screen now, as keepWindowsOnScreen does on each change.
void fit(QWidget* window);

// Makes the height of the top-level `window` follow its content's size hint, growing and shrinking
// with it (a sheet whose rows come and go), up to the screen's.
void followContent(QWidget* window);

// `rect` moved, not resized unless it is larger, to lie within `area` (its top-left corner wins
// where it is larger).
QRect keptInside(QRect rect, const QRect& area);

// Where a popup of `size` goes beside `anchor` (both in global coordinates): under the anchor's
// bottom-left corner, or over its top where there is no room below and more above, then moved
// sideways and up or down to lie within `area`.
QPoint popupPosition(const QRect& anchor, const QSize& size, const QRect& area);

// The height a popup may take beside `anchor`: the larger room, above or below it, in `area`.
int popupRoom(const QRect& anchor, const QRect& area);

// Moves the popup `popup` beside `anchor` as popupPosition says, on the anchor's screen.
void placePopup(QWidget* popup, const QWidget* anchor);

// A window's remembered frame, where it still fits: inside the available geometry of one of
// `screens` as it was; moved onto the first screen it touches when only its size fits there;
// none when it fits nowhere (a smaller screen, a higher scale), so the window opens as new.
std::optional<QRect> restorable(const QRect& saved, const QList<QRect>& screens);

} // namespace pelimo::ScreenFit
