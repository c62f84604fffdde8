/*
 * Keeps top-level windows within their screen's available geometry through one application-wide
 * event filter, and works out where popups and restored windows go. keepWindowsOnScreen installs a
 * single ScreenKeeper on the application; its filter reacts to Show, LayoutRequest and Resize
 * events on top-level windows and calls fitWindow, which cuts the minimum, maximum and present
 * sizes to the room the screen leaves and then moves the window back inside when asked. fit runs
 * the same step on demand. followContent marks a window so that fitWindow takes its height from
 * the size hint. keptInside is the clamp shared by fitWindow, popupPosition and restorable.
 */
#include "app/common/ScreenFit.h"

#include <QDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace pelimo::ScreenFit {

namespace {

// Dynamic property set by followContent and read by fitWindow; when true, the window's height is
// replaced by its size hint on every fit.
constexpr const char* followsContentProperty = "pelimoFollowsContent";

// Only top-level windows are fitted; tooltips, the desktop widget and splash screens are left
// where Qt puts them.
bool isBounded(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SplashScreen:
        return false;
    default:
        return true;
    }
}

// Sees the events that may change a window's size or place, for every window of the application.
class ScreenKeeper final : public QObject {
public:
    using QObject::QObject;

    // Always returns false, so every event still reaches the window; the fitting is a side effect
    // that happens before it does.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::LayoutRequest && type != QEvent::Resize)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        // The resizes and layout requests that fitWindow itself causes come back through this
        // filter; skipping the window in busy_ stops it from fitting itself recursively.
        if (!isBounded(window) || window == busy_)
            return false;
        // If activating the layout destroys the window, the guard turns null and fitting is
        // skipped.
        QPointer<QWidget> guard(window);
        busy_ = window;
        if (type == QEvent::LayoutRequest) {
            // The layout takes the request after the filters: let it settle first, so that the
            // sizes cut are the new ones.
            if (QLayout* layout = window->layout())
                layout->activate();
        }
        // A dialog centres itself on its parent in its own show handler, which a move here would
        // stop (it keeps itself on the screen there); a window not yet shown has no place yet.
        const bool move = type == QEvent::Show ? !qobject_cast<QDialog*>(window) : window->isVisible();
        if (guard)
            fitWindow(window, move);
        busy_ = nullptr;
        return false;
    }

    static void fitWindow(QWidget* window, bool move)
    {
        // With no screen at all the area is invalid and the window is left as it is.
        const QRect area = availableGeometry(window);
        if (!area.isValid())
            return;
        // The frame the desktop draws around the window is known once it is on screen.
        const QSize frame = window->isVisible() ? window->frameGeometry().size() - window->size() : QSize(0, 0);
        // Expanding to 1×1 keeps the limits below positive even when the frame is larger than the
        // area.
        const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
        const QSize minimum = window->minimumSize();
        // The limits are only lowered, never raised; a limit that already fits in the room stays
        // as the window set it.
        if (minimum.width() > room.width() || minimum.height() > room.height())
            window->setMinimumSize(minimum.boundedTo(room));
        const QSize maximum = window->maximumSize();
        if (maximum.width() > room.width() || maximum.height() > room.height())
            window->setMaximumSize(maximum.boundedTo(room));
        QSize wanted = window->size();
        if (window->property(followsContentProperty).toBool())
            wanted.setHeight(window->sizeHint().height());
        // The size hint is clamped too, so a growing sheet stops at the screen's height.
        wanted = wanted.boundedTo(window->maximumSize()).expandedTo(window->minimumSize());
        if (wanted != window->size())
            window->resize(wanted);
        if (move) {
            // A top-level window's move() places its frame, so the rectangle checked is the
            // frame's corner with the inside plus frame size.
            const QRect outer(window->frameGeometry().topLeft(), window->size() + frame);
            const QRect inside = keptInside(outer, area);
            if (inside.topLeft() != outer.topLeft())
                window->move(inside.topLeft());
        }
    }

private:
    QWidget* busy_ = nullptr;
};

QScreen* screenOf(const QWidget* widget)
{
    // The parent's window comes first, so a dialog not yet shown takes the screen its parent is
    // on.
    const QWidget* owner = widget && widget->parentWidget() ? widget->parentWidget()->window() : widget;
    if (owner && owner->screen())
        return owner->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

QRect availableGeometry(const QWidget* widget)
{
    QScreen* screen = screenOf(widget);
    return screen ? screen->availableGeometry() : QRect();
}

void keepWindowsOnScreen(QCoreApplication* application)
{
    const QString name = QStringLiteral("pelimoScreenKeeper");
    // The keeper is found by its object name, which makes a second call return without adding a
    // second filter.
    if (application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    // Parented to the application, so the keeper lives as long as it does.
    auto* keeper = new ScreenKeeper(application);
    keeper->setObjectName(name);
    application->installEventFilter(keeper);
}

void fit(QWidget* window)
{
    // Only a visible window is moved, as the filter does for events other than Show.
    ScreenKeeper::fitWindow(window, window->isVisible());
}

void followContent(QWidget* window)
{
    window->setProperty(followsContentProperty, true);
}

QRect keptInside(QRect rect, const QRect& area)
{
    // Example: with an area from 0 to 1919 and a rect at x 1800 that is 300 wide, min(1800, 1620)
    // puts it at 1620. At 2000 wide, the min gives −80 and the max gives 0, so the left edge wins.
    rect.moveLeft(std::max(area.left(), std::min(rect.left(), area.right() + 1 - rect.width())));
    rect.moveTop(std::max(area.top(), std::min(rect.top(), area.bottom() + 1 - rect.height())));
    return rect;
}

QPoint popupPosition(const QRect& anchor, const QSize& size, const QRect& area)
{
    const int below = area.bottom() - anchor.bottom();
    const int above = anchor.top() - area.top();
    // Example: area 0–1079, anchor 980–1000 and a popup 200 high: below is 79 and above is 980, so
    // it flips and its top goes to 780.
    const bool flip = below < size.height() && above > below;
    const QPoint corner = flip ? QPoint(anchor.left(), anchor.top() - size.height()) : QPoint(anchor.left(), anchor.bottom() + 1);
    return keptInside(QRect(corner, size), area).topLeft();
}

int popupRoom(const QRect& anchor, const QRect& area)
{
    return std::max(area.bottom() - anchor.bottom(), anchor.top() - area.top());
}

void placePopup(QWidget* popup, const QWidget* anchor)
{
    const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    // Without a screen the popup goes at the anchor's bottom-left, unclamped.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // The inside's place (a popup has no frame on a desktop; move() would place a frame it may not have).
    popup->setGeometry(QRect(area.isValid() ? popupPosition(global, popup->size(), area) : global.bottomLeft(), popup->size()));
}

std::optional<QRect> restorable(const QRect& saved, const QList<QRect>& screens)
{
    // An exact fit on any screen wins over a partial fit on an earlier one in the list. Otherwise
    // the first screen the rect touches and whose area is large enough takes it, moved onto that
    // screen.
    if (!saved.isValid())
        return std::nullopt;
    for (const QRect& area : screens)
        if (area.contains(saved))
            return saved;
    for (const QRect& area : screens)
        if (area.intersects(saved) && saved.width() <= area.width() && saved.height() <= area.height())
            return keptInside(saved, area);
    return std::nullopt;
}

} // namespace pelimo::ScreenFit
