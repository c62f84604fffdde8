#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace pelimo::BackupSheetStyle {

// The parts the backup sheets share: a bold title, a secondary line that wraps, and the accent
// button of a sheet's main action. Every label shows plain text.
QLabel* title(const QString& text, QWidget* parent);
QLabel* note(const QString& text, QWidget* parent, qreal size = 12);
QPushButton* prominentButton(const QString& text, QWidget* parent);
// Where the file panels open: the documents folder, or the home folder where there is none.
QString startFolder();

} // namespace pelimo::BackupSheetStyle
