#pragma once

// What a user does to a form with the wheel and the keyboard, for the tests of the form rules:
// turning the wheel over its fields, pressing Return in a field that has the focus, answering the
// next confirmation with a key.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelimo::testing {

// One turn of the wheel over the middle of `widget`, `notches` clicks (positive: away from the user).
inline void turnWheel(QWidget* widget, int notches)
{
    const QPoint local = widget->rect().center();
    QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// What a value field shows: the current text of a combo box, the text of a spin box or a date or
// time field, the position of a slider.
inline QString shownValue(const QWidget* field)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->currentText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(field))
        return spin->text();
    if (const auto* slider = qobject_cast<const QSlider*>(field))
        return QString::number(slider->value());
    return {};
}

// The value fields of `form` the user can see.
inline std::vector<QWidget*> shownValueFields(QWidget& form)
{
    std::vector<QWidget*> fields;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        const bool valueField = qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
            || qobject_cast<QSlider*>(widget);
        if (valueField && widget->isVisibleTo(&form))
            fields.push_back(widget);
    }
    return fields;
}

// Turns the wheel both ways over every shown value field of `form` while none of them has the
// focus, and returns a line for each field whose value changed (its name and the values).
inline std::vector<std::string> valuesTheWheelChanged(QWidget& form)
{
    std::vector<std::string> changed;
    for (QWidget* field : shownValueFields(form)) {
        if (QWidget* focus = QApplication::focusWidget(); focus && (focus == field || field->isAncestorOf(focus)))
            focus->clearFocus();
        const QString before = shownValue(field);
        for (const int notches : {3, -1, -5, 2}) {
            turnWheel(field, notches);
            const QString now = shownValue(field);
            if (now != before) {
                changed.push_back(QStringLiteral("%1 %2: %3 → %4")
                                      .arg(QString::fromLatin1(field->metaObject()->className()), field->objectName(),
                                           before, now)
                                      .toStdString());
                break;
            }
        }
    }
    return changed;
}

// Gives `widget` the keyboard focus as Tab would. Its window then shows where the focus is: a
// focus ring shows only once the keyboard has moved the focus in a window.
inline void tabFocus(QWidget* widget)
{
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    widget->setFocus(Qt::TabFocusReason);
}

// Shows `window`, makes it the active window and gives `field` the keyboard focus, as a click in
// it would.
inline bool focusIn(QWidget* window, QWidget* field)
{
    window->show();
    window->activateWindow();
    // Not qWaitForWindowActive: a sheet counts as active while the window it belongs to is.
    if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window->window(); }))
        return false;
    field->setFocus(Qt::MouseFocusReason);
    return QApplication::focusWidget() == field || field->isAncestorOf(QApplication::focusWidget());
}

// Presses `key` in the next modal window to come up (a confirmation run with exec()) once it is
// there, where its keyboard focus is; gives up after `timeoutMs`.
inline void pressInNextModal(Qt::Key key, int timeoutMs = 5000)
{
    auto* timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, key, waited, timeoutMs] {
        *waited += 20;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && *waited < timeoutMs)
            return;
        timer->deleteLater();
        timer->stop();
        if (!modal)
            return;
        QWidget* focus = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(focus, key);
    });
    timer->start(20);
}

} // namespace pelimo::testing
