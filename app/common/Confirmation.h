#pragma once

#include <QMessageBox>
#include <QString>

class QPushButton;
class QWidget;

namespace pelimo {

// A question before something is removed, overwritten or sent: `act` goes ahead, `safe` ("취소",
// "닫기") leaves everything as it was. The safe button is the default and the escape button and
// has the focus, so Return and Escape both keep things; going ahead takes a click (or Tab first).
// Every text is plain text: names from the service or a file are shown as typed.
struct Confirmation {
    QMessageBox* box; // a child of the parent, not shown yet
    QPushButton* act;
    QPushButton* safe;

    // Shows the box modally and waits for the answer; true when `act` was chosen. The box is gone
    // afterwards.
    bool exec() const;
};

Confirmation confirmation(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                          const QString& act, const QString& safe = QStringLiteral("취소"));

// The same with an informative line under the question.
Confirmation confirmation(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                          const QString& informative, const QString& act, const QString& safe);

} // namespace pelimo
