#include "app/console/ConsoleSheetParts.h"

#include "app/sheets/SheetParts.h"
#include "app/style/Palette.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelimo::ConsoleSheetParts {

namespace {

QFont sized(QFont font, double points, bool bold = false)
{
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

QVBoxLayout* makeLayout(QDialog* sheet)
{
    sheet->setFixedWidth(width);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return layout;
}

QLabel* makeTitle(const QString& text, QDialog* sheet)
{
    auto* label = new QLabel(text, sheet);
    label->setTextFormat(Qt::PlainText);
    label->setFont(sized(sheet->font(), 13.5, true));
    return label;
}

QLabel* makeExplanation(const QString& text, QDialog* sheet)
{
    auto* label = new QLabel(text, sheet);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFixedWidth(width - 40);
    label->setFont(sized(sheet->font(), 11.5));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLineEdit* makeField(const QString& placeholder, bool secret, QDialog* sheet)
{
    auto* field = new QLineEdit(sheet);
    field->setPlaceholderText(placeholder);
    field->setFont(sized(sheet->font(), 13));
    field->setFixedWidth(width - 40);
    if (secret)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

QLabel* makeMessage(QDialog* sheet)
{
    auto* label = new QLabel(sheet);
    label->setObjectName(QStringLiteral("sheetMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFixedWidth(width - 40);
    label->setFont(sized(sheet->font(), 12));
    SheetParts::paintFailure(label);
    label->hide();
    return label;
}

void showMessage(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QFrame* makeDivider(QDialog* sheet)
{
    auto* line = new QFrame(sheet);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setContentsMargins(0, 4, 0, 0);
    return line;
}

QPushButton* makePrimary(const QString& text, QDialog* sheet)
{
    auto* button = new QPushButton(text, sheet);
    button->setDefault(true);
    button->setAutoDefault(true);
    const QColor accent = Palette::accent();
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                                         " padding: 4px 14px; }"
                                         "QPushButton:disabled { background: %2; color: rgba(255,255,255,0.75); }")
                              .arg(accent.name(), QColor(accent.red(), accent.green(), accent.blue(), 110).name(QColor::HexArgb)));
    return button;
}

QPushButton* makeLink(const QString& text, QDialog* sheet)
{
    auto* button = new QPushButton(text, sheet);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(sized(sheet->font(), 11.5));
    // A pixel either side: without it the button is exactly as wide as the text's advance and
    // the last glyph's overhang is cut off.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 2px; text-align: left; }")
                              .arg(Palette::accent().name()));
    return button;
}

} // namespace pelimo::ConsoleSheetParts
