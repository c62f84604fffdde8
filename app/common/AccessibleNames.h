#pragma once

#include <QString>

class QApplication;
class QWidget;

namespace pelimo::AccessibleNames {

// The name a screen reader says for a field or an icon-only button that was given none: a field
// takes the text of the label that stands for it (its buddy, or its label in a form layout), else
// its placeholder, else its tooltip; a button without text takes its tooltip. Empty when the
// widget has a name already or none of these says anything.
QString fallbackName(const QWidget* widget);

// Names every field and icon-only button of the application as fallbackName says, when it is
// first shown (and again whenever it is shown while still unnamed), so that no screen has to
// repeat its visible labels for assistive technology. Installing it again changes nothing.
void nameUnnamedControls(QApplication& app);

} // namespace pelimo::AccessibleNames
