#pragma once

// The pieces the console's small sheets share: 340 wide, 20 of margin, 12 between rows; a bold
// title, a secondary explanation, the red message line, a divider and the button row with the
// accent-tinted default button. They keep a look of their own (sizes relative to the sheet's font,
// a sunken divider, their own red), so they live apart from the app-wide SheetParts.

#include <QString>

class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pelimo::ConsoleSheetParts {

inline constexpr int width = 340;

QVBoxLayout* makeLayout(QDialog* sheet);
QLabel* makeTitle(const QString& text, QDialog* sheet);
QLabel* makeExplanation(const QString& text, QDialog* sheet);
QLineEdit* makeField(const QString& placeholder, bool secret, QDialog* sheet);
// Shows service texts: plain text, red, wrapped; hidden while empty.
QLabel* makeMessage(QDialog* sheet);
void showMessage(QLabel* label, const QString& text);
QFrame* makeDivider(QDialog* sheet);
QPushButton* makePrimary(const QString& text, QDialog* sheet);
QPushButton* makeLink(const QString& text, QDialog* sheet);

} // namespace pelimo::ConsoleSheetParts
