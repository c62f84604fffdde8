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
