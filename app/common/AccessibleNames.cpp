#include "app/common/AccessibleNames.h"

#include "app/common/QtText.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace pelimo::AccessibleNames {

namespace {

// A label's text as it is read: without the mnemonic marks ("&Name" reads "Name").
QString spokenLabel(const QLabel* label)
{
    QString text = label->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.simplified();
}

// The label that stands for the field: one whose buddy it is, else its label in a form layout.
const QLabel* labelFor(const QWidget* field)
{
    const QWidget* window = field->window();
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == field)
            return label;
    if (const QWidget* parent = field->parentWidget())
        for (const QFormLayout* form : parent->findChildren<QFormLayout*>())
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(field))))
                return label;
    return nullptr;
}

QString placeholderOf(const QWidget* field)
{
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        return line->placeholderText();
    if (auto* text = qobject_cast<const QTextEdit*>(field))
        return text->placeholderText();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(field))
        return plain->placeholderText();
    if (auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->placeholderText();
    return {};
}

bool isField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QComboBox*>(widget);
}

// A line edit inside a spin box or an editable combo box is read as part of it: it is named
// through its owner, not on its own.
bool isPartOfAnotherField(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return qobject_cast<const QLineEdit*>(widget) && parent
        && (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent));
}

class Namer final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (const QString name = fallbackName(widget); !name.isEmpty())
                widget->setAccessibleName(name);
        }
        return false;
    }
};

} // namespace

QString fallbackName(const QWidget* widget)
{
    if (!widget->accessibleName().isEmpty())
        return {};
    if (isField(widget)) {
        if (isPartOfAnotherField(widget))
            return {};
        if (const QLabel* label = labelFor(widget))
            if (QString text = spokenLabel(label); !text.isEmpty())
                return text;
        if (QString text = placeholderOf(widget).simplified(); !text.isEmpty())
            return text;
        return widget->toolTip().simplified();
    }
    auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button || !button->text().trimmed().isEmpty())
        return {};
    if (QString tip = button->toolTip().simplified(); !tip.isEmpty())
        return tip;
    // The icons a line edit shows at its ends are buttons without text or tooltip: its clear
    // button, which Qt adds itself, and the pictures the field was given (a magnifier), which are
    // read as the field they stand in.
    auto* icon = qobject_cast<const QToolButton*>(button);
    auto* field = qobject_cast<const QLineEdit*>(widget->parentWidget());
    if (!icon || !field)
        return {};
    if (!icon->defaultAction() || !field->actions().contains(icon->defaultAction()))
        return localizedText("지우기");
    return field->accessibleName().isEmpty() ? fallbackName(field) : field->accessibleName();
}

void nameUnnamedControls(QApplication& app)
{
    static const QString namerName = QStringLiteral("pelimo-accessible-names");
    if (app.findChild<QObject*>(namerName, Qt::FindDirectChildrenOnly))
        return;
    auto* namer = new Namer(&app);
    namer->setObjectName(namerName);
    app.installEventFilter(namer);
}

} // namespace pelimo::AccessibleNames
