/*
 * Draws the keyboard focus ring and decides when it shows. paint() strokes a rounded rectangle
 * inset by half the ring width, so the stroke stays inside the given rect. FlatButtonFocusStyle
 * wraps the application's style. It adds the ring after the base drawing on flat push buttons and
 * auto-raise tool buttons, and it draws the ring in place of the focus rectangle of style-sheeted
 * push buttons. NavigationKeyWatcher, installed next to the style by install(), marks a window as
 * keyboard-driven on its first navigation key. From then on shownOn() and the options'
 * keyboard-focus state report the ring.
 */
#include "app/style/FocusRing.h"

#include "app/style/Palette.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStyleOptionViewItem>
#include <QWidget>

namespace pelimo {

namespace {

// Stroke width in pixels; paint() insets the path by half of it.
constexpr qreal ringWidth = 2;

bool keyboardFocused(const QStyleOption& option)
{
    // Both flags are needed: focus that came from a click or from the window opening carries no
    // keyboard-change flag and shows no ring.
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

// The desktop's style, with the ring on the buttons it draws frameless.
class FlatButtonFocusStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // The base style draws first, so the ring lands on top of the finished button.
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton)
            return;
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // Framed push buttons are left entirely to the base style.
        if (button && (button->features & QStyleOptionButton::Flat) && keyboardFocused(*button))
            FocusRing::paint(*painter, QRectF(button->rect), 6);
    }

    // A push button with a style sheet of its own (the accent buttons) gets only the desktop
    // style's faint focus rectangle around its text; it gets the ring around the whole button,
    // in its text colour, which shows on the accent fill.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* button = qobject_cast<const QPushButton*>(widget);
        // For a style-sheeted framed button the base focus rectangle is never drawn, even when the
        // ring is not due; every other element and widget falls through to the base style.
        if (element == PE_FrameFocusRect && button && !button->isFlat() && !button->styleSheet().isEmpty()) {
            if (option->state & State_KeyboardFocusChange)
                FocusRing::paint(*painter, QRectF(button->rect()), 6, option->palette.color(QPalette::ButtonText));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ToolButton)
            return;
        const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        // Only auto-raise tool buttons get the ring; other tool buttons keep the base drawing
        // alone.
        if (button && (button->state & State_AutoRaise) && keyboardFocused(*button))
            FocusRing::paint(*painter, QRectF(button->rect), 6);
    }
};

// Marks a window as driven from the keyboard once a navigation key is pressed in it.
class NavigationKeyWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only key presses on widgets count, and only the eight keys isNavigationKey() lists.
        if (!widget || !isNavigationKey(static_cast<QKeyEvent*>(event)->key()))
            return false;
        QWidget* window = widget->window();
        // The attribute is set once per window. The update repaints the widget that got the key,
        // so its ring appears at once.
        if (!window->testAttribute(Qt::WA_KeyboardFocusChange)) {
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            widget->update();
        }
        // The key is never consumed: the widget still handles it as usual.
        return false;
    }

private:
    static bool isNavigationKey(int key)
    {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void FocusRing::paint(QPainter& painter, const QRectF& rect, qreal radius)
{
    paint(painter, rect, radius, Palette::accent());
}

void FocusRing::paint(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour)
{
    // Example: rect (0,0,100,30), radius 6 gives a path from (1,1) to (99,29) with corner radius
    // 5; the 2-pixel stroke centred on it covers 0 to 2 at each edge.
    const qreal inset = ringWidth / 2;
    QPainterPath ring;
    // qMax keeps the corner radius at zero or above when the radius is under 1.
    ring.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), qMax<qreal>(0, radius - inset),
                        qMax<qreal>(0, radius - inset));
    // The save/restore pair keeps the render hint, opacity and brush from leaking into the
    // caller's painter. Full opacity stops a faded painter from dimming the ring.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    painter.strokePath(ring, QPen(colour, ringWidth));
    painter.restore();
}

bool FocusRing::shownOn(const QWidget& widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool FocusRing::shownOn(const QStyleOptionViewItem& option)
{
    return keyboardFocused(option);
}

void FocusRing::install(QApplication& app)
{
    // A second call is a no-op, so the style is never wrapped twice and no second filter is added.
    if (dynamic_cast<FlatButtonFocusStyle*>(app.style()))
        return;
    // The application takes the style over and deletes it with the next one.
    QApplication::setStyle(new FlatButtonFocusStyle);
    // The watcher is parented to the application and is deleted with it.
    app.installEventFilter(new NavigationKeyWatcher(&app));
}

} // namespace pelimo
