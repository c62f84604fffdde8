#include "app/subscriptions/SheetStyle.h"

#include "app/cards/CardStyle.h"
#include "app/style/Palette.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace pelimo::SheetStyle {

namespace {

QColor colorFor(Tone tone, const QPalette& palette)
{
    switch (tone) {
    case Tone::primary:
        return palette.color(QPalette::WindowText);
    case Tone::secondary:
        return CardStyle::secondary(palette);
    case Tone::error:
        return errorColor();
    }
    return palette.color(QPalette::WindowText);
}

} // namespace

QLabel* label(const QString& text, qreal size, QFont::Weight weight, Tone tone, QWidget* parent, bool wordWrap)
{
    QLabel* made = CardStyle::plainLabel(text, size, weight, colorFor(tone, QApplication::palette()), parent, wordWrap);
    return made;
}

void setTone(QLabel* label, Tone tone)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colorFor(tone, QApplication::palette()));
    label->setPalette(pal);
}

QPushButton* prominentButton(const QString& text, QWidget* parent)
{
    auto* button = plainButton(text, parent);
    button->setFont(CardStyle::font(13, QFont::DemiBold));
    button->setMinimumHeight(34);
    QColor disabled = Palette::accent();
    disabled.setAlphaF(0.45);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 7px;"
                                         " padding: 7px 12px; }"
                                         "QPushButton:pressed { background: %2; }"
                                         "QPushButton:disabled { background: %3; color: rgba(255, 255, 255, 0.8); }")
                              .arg(Palette::accent().name(), Palette::accentDeep().name(),
                                   disabled.name(QColor::HexArgb)));
    return button;
}

QPushButton* plainButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QColor errorColor()
{
    return QColor(0xE5, 0x39, 0x35);
}

} // namespace pelimo::SheetStyle
