/*
 * Supplies the small widgets and helpers the console screens share: labels and buttons in the
 * screens' fonts, the layout emptier used before a rebuild, the focus keeper that follows row keys
 * and object names across that rebuild, and the painted card, capsule, empty-state and toast
 * widgets. The painted labels fill their background first and then hand over to QLabel's painting,
 * so the text lands over the fill.
 */
#include "app/consolescreens/ConsoleParts.h"

#include "app/common/QtText.h"

#include "app/inbox/InboxPainting.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "app/style/Theme.h"
#include "core/console/MyChannelLogic.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pelimo {

namespace ConsoleParts {

QLabel* plainLabel(const QString& text, qreal size, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The format is set before the text, so markup in a channel or member name is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(InboxPainting::font(size, weight));
    return label;
}

QPushButton* accentButton(const QString& text, const char* symbol, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    if (symbol)
        button->setIcon(SymbolIcons::icon(symbol, Palette::ink()));
    const QColor accent = Palette::accent();
    // Hover is the accent 8 % lighter; disabled is the accent at alpha 90 of 255 with the ink at
    // alpha 120, written as ARGB hex.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                         " padding: 4px 10px; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:disabled { background: %4; color: %5; }")
                              .arg(accent.name(), Palette::ink().name(), accent.lighter(108).name(),
                                   QColor(accent.red(), accent.green(), accent.blue(), 90).name(QColor::HexArgb),
                                   QColor(Palette::ink().red(), Palette::ink().green(), Palette::ink().blue(), 120)
                                       .name(QColor::HexArgb)));
    return button;
}

void discardItems(QLayout* layout)
{
    // takeAt(0) until null empties from the front. Widgets are hidden and unparented at once so
    // lookups miss them, then deleted later; nested layouts are emptied in turn, and each item,
    // spacers included, is deleted.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* child = item->layout()) {
            discardItems(child);
        }
        delete item;
    }
}

namespace {

const char* const rowKeyProperty = "pelimoRowKey";

// Where `widget` stands in `view`: the row keys and object names from it up to the view.
QString placeIn(const QWidget* widget, const QWidget* view)
{
    // Walks up to, but not including, the view. Example: a focused button named "remove" in a row
    // keyed "m42" inside a container named "rows" gives "rows/m42/remove"; an unnamed level adds
    // an empty part.
    QStringList names;
    for (const QWidget* w = widget; w && w != view; w = w->parentWidget()) {
        const QVariant key = w->property(rowKeyProperty);
        names.prepend(key.isValid() ? key.toString() : w->objectName());
    }
    return names.join(QLatin1Char('/'));
}

} // namespace

void setRowKey(QWidget* row, const QString& key) { row->setProperty(rowKeyProperty, key); }

KeptFocus::KeptFocus(QWidget* view)
    : view_(view)
{
    // Recorded only when the focus is strictly inside the view; otherwise place_ stays empty and
    // the destructor does nothing.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != view && view->isAncestorOf(focused))
        place_ = placeIn(focused, view);
}

KeptFocus::~KeptFocus()
{
    if (place_.isEmpty())
        return;
    const QList<QWidget*> controls = view_->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        // The first control that takes focus, is not itself hidden and has the same path gets it;
        // no match leaves the focus where it is.
        if (control->focusPolicy() != Qt::NoFocus && !control->isHidden() && placeIn(control, view_) == place_) {
            // The rows are not shown yet; the focus comes to the control as they are.
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QColor orange() { return QColor(255, 149, 0); }
QColor green() { return QColor(52, 168, 83); }
QColor red() { return QColor(230, 60, 50); }

QString webHost()
{
    // The scheme prefix is removed from the public site's address, leaving the host as the screens
    // print it.
    return qString(MyChannelLogic::publicSite).remove(QStringLiteral("https://"));
}

} // namespace ConsoleParts

namespace {
constexpr int shadowMargin = 8;
}

ChannelCard::ChannelCard(QWidget* parent, bool hero)
    : QWidget(parent)
    , hero_(hero)
{
    content_ = new QVBoxLayout(this);
    // The margins add room for the painted shadow outside the card: the full margin at the sides
    // and bottom, half at the top, where the shadow is shifted down.
    content_->setContentsMargins(14 + shadowMargin, 14 + shadowMargin / 2, 14 + shadowMargin, 14 + shadowMargin);
    content_->setSpacing(8);
}

void ChannelCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same insets as the layout's margins, minus the 14 of padding, so the content sits 14
    // inside the card's edge.
    const QRectF card = QRectF(rect()).adjusted(shadowMargin, shadowMargin / 2, -shadowMargin, -shadowMargin);
    // A few widening translucent outlines under the card stand for the blurred shadow.
    QColor shadow = hero_ ? Palette::accent() : QColor(0, 0, 0);
    const qreal alpha = hero_ ? 0.12 : 0.06;
    for (int i = 1; i <= 6; ++i) {
        // Ring i has alpha (7 − i)/21 of the total; 6+5+4+3+2+1 = 21, so the six rings add up to
        // alpha. For the hero card the innermost ring is 0.12 × 6/21 ≈ 0.034.
        shadow.setAlphaF(alpha * (7 - i) / 21.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        // Each ring is 0.8 wider on every side and shifted 3 down, so the shadow falls below the
        // card.
        painter.drawRoundedRect(card.adjusted(-i * 0.8, -i * 0.8 + 3, i * 0.8, i * 0.8 + 3), 12 + i, 12 + i);
    }
    painter.setBrush(palette().color(QPalette::Base));
    QColor outline = hero_ ? Palette::accent() : InboxPainting::quaternary(palette());
    if (hero_)
        outline.setAlphaF(0.45);
    painter.setPen(QPen(outline, 1));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

PillLabel::PillLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(InboxPainting::font(10, QFont::DemiBold));
    setContentsMargins(7, 2, 7, 2);
    setAlignment(Qt::AlignCenter);
}

void PillLabel::setPill(const QString& text, const QColor& color)
{
    color_ = color;
    setText(text);
    QPalette p = palette();
    // On a dark background a colour's own shade reads poorly over its tint: its text is lighter there.
    const bool dark = p.color(backgroundRole()).lightness() < 128;
    p.setColor(QPalette::WindowText, dark ? color.lighter(135) : color);
    setPalette(p);
    update();
}

void PillLabel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color_;
    fill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A corner radius of half the height makes round ends whatever the width.
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.end();
    QLabel::paintEvent(event);
}

EmptyState::EmptyState(const char* symbol, const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent)
{
    auto* icon = new QLabel(this);
    Theme::follow(icon, [icon, symbol] {
        icon->setPixmap(SymbolIcons::pixmap(symbol, 40, InboxPainting::secondary(icon->palette()), icon->devicePixelRatioF()));
    });
    auto* titleLabel = ConsoleParts::plainLabel(title, 17, QFont::Bold, this);
    titleLabel->setObjectName(QStringLiteral("emptyTitle"));
    auto* descriptionLabel = ConsoleParts::plainLabel(description, 12.5, QFont::Normal, this);
    descriptionLabel->setWordWrap(true);
    descriptionLabel->setAlignment(Qt::AlignHCenter);
    InboxPainting::makeSecondary(descriptionLabel);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(titleLabel, 0, Qt::AlignHCenter);
    layout->addWidget(descriptionLabel, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}

ToastLabel::ToastLabel(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("consoleToast"));
    setTextFormat(Qt::PlainText);
    setFont(InboxPainting::font(12, QFont::DemiBold));
    setContentsMargins(14, 8, 14, 8);
    // Clicks go to the widgets under the toast.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ToastLabel::showText(const QString& text)
{
    setText(text);
    // An empty text hides it; a non-empty one is placed against the parent's current size and
    // raised above the pages shown after it.
    setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        place();
        raise();
    }
}

void ToastLabel::place()
{
    if (!parentWidget())
        return;
    adjustSize();
    // At most the parent's width minus 40, centred and 16 above the bottom. Example: a 300-wide
    // parent and a 320-wide hint give 260 wide at x = 20.
    const int width = std::min(sizeHint().width(), parentWidget()->width() - 40);
    resize(width, sizeHint().height());
    move((parentWidget()->width() - width) / 2, parentWidget()->height() - height() - 16);
}

void ToastLabel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Window);
    // 94 % opaque over what lies beneath.
    fill.setAlphaF(0.94);
    painter.setBrush(fill);
    painter.setPen(QPen(InboxPainting::quaternary(palette()), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    painter.end();
    QLabel::paintEvent(event);
}

} // namespace pelimo
