#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace pelimo::SheetStyle {

// The look of the add-code sheet, in the inbox's fonts and palette: texts in the application font
// at a size in logical pixels; service texts always plain.
enum class Tone { primary, secondary, error };

QLabel* label(const QString& text, qreal size, QFont::Weight weight, Tone tone, QWidget* parent, bool wordWrap = false);
// Recolours a label made by label().
void setTone(QLabel* label, Tone tone);
// The large prominent button tinted with the accent colour; never the dialog's default button, so
// the Return key does not press it.
QPushButton* prominentButton(const QString& text, QWidget* parent);
// A plain button that Return does not press either.
QPushButton* plainButton(const QString& text, QWidget* parent);
QColor errorColor();

} // namespace pelimo::SheetStyle
