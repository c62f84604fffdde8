#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The add-code sheet's own look on top of the sheets' parts (app/sheets/SheetParts): labels in
// three tones, its large accent button and its error red.
namespace pelimo::SheetStyle {

enum class Tone { primary, secondary, error };

// A plain-text label in the application font at `size` logical pixels, in `tone`.
QLabel* label(const QString& text, qreal size, QFont::Weight weight, Tone tone, QWidget* parent, bool wordWrap = false);
// The large prominent button tinted with the accent colour; never the dialog's default button, so
// the Return key does not press it.
QPushButton* prominentButton(const QString& text, QWidget* parent);
QColor errorColor();

} // namespace pelimo::SheetStyle
