#include "app/common/FormGuards.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

namespace pelimo::FormGuards {

namespace {

const QString filterName = QStringLiteral("pelimoFormGuards");

// Fields whose value the wheel steps.
bool isValueField(const QObject* object)
{
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object)
        || qobject_cast<const QSlider*>(object);
}

// Fields of one line, whose Return Qt passes on to the dialog after their own action.
bool isSingleLineField(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

bool hasFocusWithin(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// The scroll area whose content `widget` is part of, if any.
QAbstractScrollArea* scrollAreaAround(QWidget* widget)
{
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent); area && area->viewport()->isAncestorOf(widget))
            return area;
        if (parent->isWindow())
            break;
    }
    return nullptr;
}

// The dialog whose form `widget` is in; none for Qt's own file and input dialogs, whose single
// field is there to be confirmed with Return.
QDialog* formDialogOf(QWidget* widget)
{
    auto* dialog = qobject_cast<QDialog*>(widget->window());
    if (!dialog || qobject_cast<QFileDialog*>(dialog) || qobject_cast<QInputDialog*>(dialog))
        return nullptr;
    return dialog;
}

QPushButton* defaultButtonOf(QDialog& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisible() && button->window() == &dialog)
            return button;
    }
    return nullptr;
}

bool isReturn(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

class Filter : public QObject {
public:
    explicit Filter(QObject* parent)
        : QObject(parent)
    {
        setObjectName(filterName);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            takeFocusWithoutWheel(watched);
            return false;
        case QEvent::Wheel:
            return passWheelOn(watched, static_cast<QWheelEvent*>(event));
        case QEvent::KeyPress:
            return keepReturnFromDefault(watched, static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            returnFrom_ = {};
            return false;
        default:
            return false;
        }
    }

private:
    // Qt gives these fields the focus on a wheel turn; they keep taking it by click and Tab.
    static void takeFocusWithoutWheel(QObject* watched)
    {
        if (!isValueField(watched))
            return;
        auto* field = static_cast<QWidget*>(watched);
        if (field->focusPolicy() == Qt::WheelFocus)
            field->setFocusPolicy(Qt::StrongFocus);
    }

    // A field without the focus passes the wheel to the form's scroll area (none: the turn is
    // dropped, the value stays).
    static bool passWheelOn(QObject* watched, QWheelEvent* wheel)
    {
        if (!isValueField(watched))
            return false;
        auto* field = static_cast<QWidget*>(watched);
        if (hasFocusWithin(field))
            return false;
        if (QAbstractScrollArea* area = scrollAreaAround(field)) {
            QWidget* viewport = area->viewport();
            QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                               wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                               wheel->phase(), wheel->inverted(), Qt::MouseEventNotSynthesized,
                               wheel->pointingDevice());
            QCoreApplication::sendEvent(viewport, &passed);
        }
        wheel->accept();
        return true;
    }

    // Ctrl+Return presses the default button before any field sees the key. A plain Return that a
    // single-line field passed on after its own action stops at the dialog, short of the default
    // button. The field is remembered on the way up rather than read from the focus: its action
    // may have moved the focus (an attached link closes its field) by the time the key arrives.
    bool keepReturnFromDefault(QObject* watched, QKeyEvent* key)
    {
        if (!isReturn(*key) || !watched->isWidgetType())
            return false;
        QDialog* dialog = formDialogOf(static_cast<QWidget*>(watched));
        if (!dialog)
            return false;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::ControlModifier) {
            QPushButton* button = defaultButtonOf(*dialog);
            if (!button)
                return false;
            if (button->isEnabled())
                button->click();
            key->accept();
            return true;
        }
        if (modifiers != Qt::NoModifier)
            return false;
        if (watched != dialog) {
            if (isSingleLineField(static_cast<QWidget*>(watched)))
                returnFrom_ = {dialog, key};
            return false;
        }
        const bool fromField = returnFrom_.dialog == dialog && returnFrom_.key == key;
        returnFrom_ = {};
        if (!fromField)
            return false;
        key->accept();
        return true;
    }

    // The Return on its way from a single-line field up to its dialog.
    struct ReturnFrom {
        QPointer<QDialog> dialog;
        const QKeyEvent* key = nullptr;
    } returnFrom_;
};

} // namespace

void install(QApplication& app)
{
    if (app.findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new Filter(&app));
}

void returnMovesTo(QLineEdit* field, QWidget* next)
{
    QObject::connect(field, &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
}

} // namespace pelimo::FormGuards
