#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <string_view>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The parts the sheets and settings screens share, in the inbox's fonts and palette.
namespace pelimo::SheetParts {

// The screens' texts: always plain text (names come from other devices and the service), in the
// application font at `size` logical pixels.
QLabel* label(const QString& text, qreal size, QFont::Weight weight, QWidget* parent);
// A name on one line (a channel's, a device's, a value from outside), cut with "…" where its row
// has no more room, the whole text in its tooltip (ElidedLabel).
QLabel* name(const QString& text, qreal size, QFont::Weight weight, QWidget* parent);
// The same in the secondary style, optionally centred and wrapped to as many lines as it needs.
QLabel* caption(const QString& text, qreal size, QWidget* parent, bool centred = false);
// A centred title that wraps.
QLabel* title(const QString& text, qreal size, QWidget* parent);

// The prominent button, tinted with the accent colour.
QPushButton* prominentButton(const QString& text, QWidget* parent);
// A plain button that Return does not press: Return stays with the sheet's default button.
QPushButton* plainButton(const QString& text, QWidget* parent);
// A button in the destructive style (red text).
QPushButton* destructiveButton(const QString& text, QWidget* parent);

// A symbol by its interface name, `size` pixels square, tinted with `color` (Theme::follow keeps a
// palette colour right across theme changes when `color` is invalid: the secondary style).
QLabel* symbol(std::string_view name, int size, const QColor& color, QWidget* parent);
// An indeterminate activity indicator, `width` pixels wide.
QWidget* spinner(QWidget* parent, int width = 120);
// A one-pixel line in the separator colour.
QFrame* divider(QWidget* parent);

// The system's orange and red, as the status blocks and error lines use them.
QColor orange();
QColor red();
// The deep red of a failure line on the light palette.
QColor failureRed();
// Draws the widget's text (its WindowText role) as a failure: the deep red on the light palette,
// the system's lighter red on the dark one, where the deep red hardly reads; it follows the theme.
void paintFailure(QWidget* widget);

// The scroll area around a sheet's form: no frame, no sideways scrolling, the form as wide as the
// sheet. It asks for the form's whole height, so a sheet is as tall as its form where the screen
// has room, and scrolls the form where it has not (ScreenFit::bound).
QScrollArea* formScroll(QWidget* form, QWidget* parent);

// A status sheet's page: its content, scrolling where the screen is too small for it, above a
// divider and its button bar, 16 pixels in from the edges.
void addContentAndButtons(QWidget* sheet, QLayout* content, QLayout* buttons);
// A status: a symbol (or, without a name, a spinner) over a title ("statusTitle") and an optional
// line, all centred, in `stack` of `page`.
void addStatus(QVBoxLayout* stack, QWidget* page, std::string_view symbolName, const QColor& color,
               const QString& title, const QString& line);
// The row of a sheet's buttons, 10 pixels apart, in a widget of its own added to `buttons`.
QHBoxLayout* addButtonRow(QBoxLayout* buttons, QWidget* parent);
// A button of that row in the sheets' font, named `objectName`; a plain button (above) without
// `autoDefault`.
QPushButton* rowButton(const QString& text, const char* objectName, QWidget* row, bool autoDefault);
// Fixes a sheet's height to what its rows take at its width, wrapped lines included; measured with
// the rows a rebuild added shown, since a layout leaves hidden widgets out.
void fitHeightToWidth(QWidget* sheet);

// Where a file panel opens: the documents folder, or the home folder where there is none.
QString filePanelFolder();

} // namespace pelimo::SheetParts
