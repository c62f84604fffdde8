#pragma once

// The controls of a screen a screen reader would read without a name: every visible, enabled,
// focusable field or button whose accessible interface has an empty name, each described by its
// class and object name so that a failure says which one.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

namespace pelimo::testing {

inline QStringList unnamedControls(const QWidget& screen)
{
    QStringList unnamed;
    QList<QWidget*> widgets = screen.findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(&screen));
    for (QWidget* widget : widgets) {
        const bool control = qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget)
            || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
            || qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractButton*>(widget);
        // The line edit inside a spin box or a combo box is read as part of its owner.
        const bool part = qobject_cast<QLineEdit*>(widget) && widget->parentWidget()
            && (qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) || qobject_cast<QComboBox*>(widget->parentWidget()));
        if (!control || part || !widget->isVisible() || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 '%2'").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    }
    return unnamed;
}

} // namespace pelimo::testing

namespace pelimo::testing {

// What a screen reader would read as nothing in a window's accessible tree: every visible element
// a user acts on (a button, a field, a choice, a link, anything that takes the focus) with an
// empty name, and every painted row of a list with an empty text. Each is given by its role and
// the object behind it, so that a failure says which one.
inline void collectUnreadable(QAccessibleInterface* face, QStringList& found, int depth = 0)
{
    if (!face || !face->isValid() || depth > 80)
        return;
    const QAccessible::State state = face->state();
    if (state.invisible)
        return;
    const QAccessible::Role role = face->role();
    const bool row = role == QAccessible::ListItem || role == QAccessible::Cell || role == QAccessible::TreeItem;
    const bool acted = role == QAccessible::PushButton || role == QAccessible::CheckBox || role == QAccessible::RadioButton
        || role == QAccessible::ComboBox || role == QAccessible::SpinBox || role == QAccessible::Slider
        || role == QAccessible::EditableText || role == QAccessible::Link || role == QAccessible::ButtonMenu
        || role == QAccessible::ButtonDropDown || role == QAccessible::PageTab;
    // A list or a scrolled area takes the focus for its rows, which are checked one by one.
    const bool container = role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree
        || role == QAccessible::ScrollBar || role == QAccessible::Pane || role == QAccessible::Window
        || role == QAccessible::Dialog || role == QAccessible::Document || role == QAccessible::StaticText;
    const bool interactive = acted || (state.focusable && !container && !row);
    if ((row || interactive) && !state.offscreen && face->text(QAccessible::Name).trimmed().isEmpty()) {
        QObject* object = face->object();
        for (QAccessibleInterface* up = face; !object && up; up = up->parent())
            object = up->object();
        found << QStringLiteral("%1 %2 '%3'")
                     .arg(row ? QStringLiteral("row") : QStringLiteral("control"),
                          object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?"),
                          object ? object->objectName() : QString());
    }
    for (int i = 0; i < face->childCount(); ++i)
        collectUnreadable(face->child(i), found, depth + 1);
}

inline QStringList unreadableElements(QWidget& window)
{
    QStringList found;
    collectUnreadable(QAccessible::queryAccessibleInterface(&window), found);
    found.removeDuplicates();
    return found;
}

} // namespace pelimo::testing
