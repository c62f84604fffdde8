#pragma once

#include <QLineEdit>

#include <memory>

namespace pelimo {

// The clear button ("×") of a search field on the first frame. Qt reads the button's icon the
// moment the button is enabled — the first image the process reads, which loads the image format
// plugins — while the button only ever shows with text. So it is enabled with the field's first
// text instead, and the first frame waits for no image.
inline void enableClearButtonWithText(QLineEdit* field)
{
    if (!field->text().isEmpty()) {
        field->setClearButtonEnabled(true);
        return;
    }
    auto first = std::make_shared<QMetaObject::Connection>();
    *first = QObject::connect(field, &QLineEdit::textChanged, field, [field, first] {
        QObject::disconnect(*first);
        field->setClearButtonEnabled(true);
    });
}

} // namespace pelimo
