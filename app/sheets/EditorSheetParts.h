#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

// The parts the D-Day and to-do editor sheets share, in the inbox's fonts and palette.
namespace pelimo::EditorSheetParts {

// The head of an editor sheet: a small caption over a large borderless title field.
struct Header {
    QWidget* widget;
    QLabel* caption;
    QLineEdit* title;
};
Header header(const QString& caption, QWidget* parent);

// Where a saved item came from, added to `row`: the tray symbol and "<app> 메시지에서 저장됨".
// Returns the line.
QLabel* addSourceNote(QHBoxLayout* row, const QString& appName, QWidget* parent);

} // namespace pelimo::EditorSheetParts
