#pragma once

class QApplication;
class QLineEdit;
class QWidget;

// The keyboard and wheel rules of every form in the application, kept by one filter on the whole
// application rather than by each form:
// - A value field (combo box, spin box, date or time field, slider) takes the mouse wheel only
//   while it has the keyboard focus, and a click or Tab gives it the focus, never the wheel.
//   Otherwise the wheel scrolls the form around it: scrolling a long sheet never changes a date or
//   a choice that happens to pass under the pointer.
// - Return in a single-line field of a dialog (a text, number or date field) does that field's own
//   action (what its returnPressed is connected to, if anything) and never reaches the dialog's
//   default button: a field that attaches or checks what was typed must not also send or save.
//   Ctrl+Return presses the default button from anywhere in the dialog. Qt's own file and input
//   dialogs keep their usual keys.
namespace pelimo::FormGuards {

// Puts the rules in force for every window of `app`; a second call changes nothing.
void install(QApplication& app);

// Makes Return in `field` move the focus to `next`: the action of a field that is not the last of
// its form, where the last field's Return submits it.
void returnMovesTo(QLineEdit* field, QWidget* next);

} // namespace pelimo::FormGuards
