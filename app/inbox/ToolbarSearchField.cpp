/*
 * Builds the compact header search field: a magnifier label, a fixed-width line edit and a clear
 * button in a row, with the rounded background and focus ring painted by the widget itself. Each
 * change of the line edit's text first updates the clear button's visibility and is then
 * re-emitted as this widget's textChanged. Clicking clear empties the line edit, so it goes
 * through that same path. An event filter on the line edit repaints on focus changes so paintEvent
 * can draw or drop the ring. Icon colouring is handed to Theme::follow.
 */
#include "app/inbox/ToolbarSearchField.h"

#include "app/inbox/InboxPainting.h"
#include "app/style/SymbolIcons.h"
#include "app/style/Palette.h"
#include "app/style/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace pelimo {

ToolbarSearchField::ToolbarSearchField(const QString& prompt, QWidget* parent)
    : QWidget(parent)
    , magnifier_(new QLabel(this))
    , edit_(new QLineEdit(this))
    , clear_(new QToolButton(this))
{
    setObjectName(QStringLiteral("toolbarSearchField"));
    edit_->setObjectName(QStringLiteral("toolbarSearchText"));
    edit_->setPlaceholderText(prompt);
    edit_->setFrame(false);
    edit_->setFont(InboxPainting::font(12));
    edit_->setFixedWidth(130);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // The filter lets this widget see the line edit's focus changes, which would not otherwise
    // reach it, so the ring is redrawn.
    edit_->installEventFilter(this);
    clear_->setObjectName(QStringLiteral("toolbarSearchClear"));
    clear_->setAutoRaise(true);
    clear_->setCursor(Qt::ArrowCursor);
    // Without focus, clicking the button leaves the keyboard focus and the focus ring on the line
    // edit.
    clear_->setFocusPolicy(Qt::NoFocus);
    clear_->setFixedSize(16, 16);
    clear_->setIconSize(QSize(11, 11));
    clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    clear_->setToolTip(QStringLiteral("지우기"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(7, 4, 7, 4);
    layout->setSpacing(5);
    layout->addWidget(magnifier_);
    layout->addWidget(edit_);
    layout->addWidget(clear_);

    // The clear button is updated before the signal goes out, so receivers already see it in its
    // new state.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        updateClear();
        Q_EMIT textChanged(text);
    });
    // Clearing goes through the line edit, so its textChanged hides the button and reports the
    // empty text like a typed edit.
    connect(clear_, &QToolButton::clicked, this, &ToolbarSearchField::clear);
    Theme::follow(this, [this] { updateIcons(); });
    // Sets the starting state for the initial text, usually empty, which hides the button.
    updateClear();
}

QString ToolbarSearchField::text() const
{
    return edit_->text();
}

void ToolbarSearchField::setText(const QString& text)
{
    // Identical text is not set again, so setting the current value leaves the edit untouched.
    if (edit_->text() != text)
        edit_->setText(text);
}

void ToolbarSearchField::clear()
{
    edit_->clear();
}

void ToolbarSearchField::updateClear()
{
    // Keeps its place when hidden, so the field does not jump at the first character.
    QSizePolicy policy = clear_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    clear_->setSizePolicy(policy);
    clear_->setVisible(!edit_->text().isEmpty());
}

void ToolbarSearchField::updateIcons()
{
    const QColor secondary = InboxPainting::secondary(palette());
    magnifier_->setPixmap(SymbolIcons::pixmap("magnifyingglass", 11, secondary, devicePixelRatioF()));
    clear_->setIcon(QIcon(SymbolIcons::pixmap("xmark.circle.fill", 11, secondary, devicePixelRatioF())));
}

bool ToolbarSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // Events are only observed, never consumed, so the line edit still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

void ToolbarSearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset keeps the 1.5-wide ring, which straddles the path, inside the widget's
    // bounds.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 7, 7);
    QColor fill = InboxPainting::quaternary(palette());
    // The quaternary colour is made more transparent, e.g. alpha 1.0 becomes 0.6.
    fill.setAlphaF(fill.alphaF() * 0.6);
    painter.fillPath(shape, fill);
    if (edit_->hasFocus()) {
        QColor ring = Palette::accent();
        ring.setAlphaF(0.7);
        painter.setPen(QPen(ring, 1.5));
        painter.drawPath(shape);
    }
}

} // namespace pelimo
