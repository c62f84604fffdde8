/*
 * Builds the question box that Confirmation holds. confirmation() creates a QMessageBox under the
 * parent, sets every label to plain text, adds a destructive `act` button and a rejecting `safe`
 * button that is both default and escape, and returns all three pointers without showing the box.
 * exec() then runs it modally and deletes it.
 */
#include "app/common/Confirmation.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

namespace pelimo {

bool Confirmation::exec() const
{
    // Owning the box here deletes it once exec returns, after clickedButton has been read below.
    std::unique_ptr<QMessageBox> owned(box);
    box->exec();
    return box->clickedButton() == act;
}

Confirmation confirmation(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                          const QString& act, const QString& safe)
{
    // The empty informative string makes the other overload skip setInformativeText.
    return confirmation(parent, icon, title, text, QString(), act, safe);
}

Confirmation confirmation(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                          const QString& informative, const QString& act, const QString& safe)
{
    auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    if (!informative.isEmpty())
        box->setInformativeText(informative);
    // The informative text is a label of its own, which QMessageBox leaves in automatic format.
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    QPushButton* actButton = box->addButton(act, QMessageBox::DestructiveRole);
    QPushButton* safeButton = box->addButton(safe, QMessageBox::RejectRole);
    box->setDefaultButton(safeButton);
    box->setEscapeButton(safeButton);
    return {box, actButton, safeButton};
}

} // namespace pelimo
