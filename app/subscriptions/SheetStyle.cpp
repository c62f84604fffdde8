/*
 * Builds the add-code sheet's labels and its accent button on top of the SheetParts helpers. It
 * colours them through the widget palette or a style sheet, and errorColor supplies the red that
 * the error tone uses.
 */
#include "app/subscriptions/SheetStyle.h"

#include "app/inbox/InboxPainting.h"
#include "app/sheets/SheetParts.h"
#include "app/style/Palette.h"

#include <QLabel>
#include <QPushButton>

namespace pelimo::SheetStyle {

QLabel* label(const QString& text, qreal size, QFont::Weight weight, Tone tone, QWidget* parent, bool wordWrap)
{
    // The label's text, size and weight come from SheetParts; the tone only changes its text
    // colour afterwards, and primary leaves the inherited palette as it is.
    QLabel* made = SheetParts::label(text, size, weight, parent);
    made->setWordWrap(wordWrap);
    switch (tone) {
    case Tone::primary:
        break;
    case Tone::secondary:
        InboxPainting::makeSecondary(made);
        break;
    case Tone::error: {
        // Only WindowText is replaced in a copy of the label's own palette, so every other role
        // stays as the label inherited it.
        QPalette palette = made->palette();
        palette.setColor(QPalette::WindowText, errorColor());
        made->setPalette(palette);
        break;
    }
    }
    return made;
}

QPushButton* prominentButton(const QString& text, QWidget* parent)
{
    auto* button = SheetParts::plainButton(text, parent);
    button->setFont(InboxPainting::font(13, QFont::DemiBold));
    button->setMinimumHeight(34);
    // The disabled background is the accent at 45% opacity; it is written with HexArgb so the
    // style sheet keeps the alpha, and the pressed state uses the deeper accent.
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

QColor errorColor()
{
    return QColor(0xE5, 0x39, 0x35);
}

} // namespace pelimo::SheetStyle
