#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <string_view>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The parts the sheets and settings screens share, in the inbox's fonts and palette.
namespace pelimo::SheetParts {

// The screens' texts: always plain text (names come from other devices and the service), in the
// application font at `size` logical pixels.
QLabel* label(const QString& text, qreal size, QFont::Weight weight, QWidget* parent);
// The same in the secondary style, optionally centred and wrapped to as many lines as it needs.
QLabel* caption(const QString& text, qreal size, QWidget* parent, bool centred = false);
// A centred title that wraps.
QLabel* title(const QString& text, qreal size, QWidget* parent);

// The prominent button, tinted with the accent colour.
QPushButton* prominentButton(const QString& text, QWidget* parent);
// A button in the destructive style (red text).
QPushButton* destructiveButton(const QString& text, QWidget* parent);

// A symbol by its interface name, `size` pixels square, tinted with `color` (followPalette keeps a
// palette colour right across theme changes when `color` is invalid: the secondary style).
QLabel* symbol(std::string_view name, int size, const QColor& color, QWidget* parent);
// An indeterminate activity indicator.
QWidget* spinner(QWidget* parent);
// A one-pixel line in the separator colour.
QFrame* divider(QWidget* parent);

// The system's orange and red, as the status blocks and error lines use them.
QColor orange();
QColor red();

// Where a file panel opens: the documents folder, or the home folder where there is none.
QString filePanelFolder();

} // namespace pelimo::SheetParts
