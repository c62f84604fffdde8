/*
 * Supplies the building blocks for sheets: labels, buttons, symbols, colours and layouts in the
 * inbox's fonts and palette. addContentAndButtons stacks a form inside FormScrollArea, a divider
 * and a button layout. FormScrollArea reports the form's whole height as its hint, so the sheet
 * asks for the room the form needs. fitHeightToWidth then shows added children, activates the
 * layouts and fixes the sheet's height to what its width needs. Palette-tinted icons are drawn
 * inside Theme::follow callbacks.
 */
#include "app/sheets/SheetParts.h"

#include "app/common/ElidedLabel.h"
#include "app/common/LayoutItems.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "app/style/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace pelimo::SheetParts {

QLabel* label(const QString& text, qreal size, QFont::Weight weight, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // With plain text, a string containing '<' is shown exactly as written instead of being read
    // as HTML.
    l->setTextFormat(Qt::PlainText);
    l->setFont(InboxPainting::font(size, weight));
    return l;
}

QLabel* name(const QString& text, qreal size, QFont::Weight weight, QWidget* parent)
{
    auto* l = new ElidedLabel(text, parent);
    l->setFont(InboxPainting::font(size, weight));
    return l;
}

QLabel* caption(const QString& text, qreal size, QWidget* parent, bool centred)
{
    auto* l = label(text, size, QFont::Normal, parent);
    InboxPainting::makeSecondary(l);
    l->setWordWrap(true);
    if (centred)
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}

QLabel* title(const QString& text, qreal size, QWidget* parent)
{
    auto* l = label(text, size, QFont::DemiBold, parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}

QPushButton* prominentButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(InboxPainting::font(12.5, QFont::DemiBold));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                         " padding: 5px 14px; }"
                                         "QPushButton:pressed { background: %3; }"
                                         "QPushButton:disabled { background: %4; }")
                              .arg(Palette::accent().name(), Palette::ink().name(), Palette::accentDeep().name(),
                                   QColor(Palette::accent().red(), Palette::accent().green(), Palette::accent().blue(), 90)
                                       .name(QColor::HexArgb)));
    return button;
}

QPushButton* plainButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Not auto-default, so in a dialog this button does not become the default, and pressed by
    // Return, when it takes focus.
    button->setAutoDefault(false);
    return button;
}

QPushButton* destructiveButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(InboxPainting::font(12));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, red());
    button->setPalette(palette);
    return button;
}

QLabel* symbol(std::string_view name, int size, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setFixedSize(size, size);
    l->setAlignment(Qt::AlignCenter);
    // The view is copied into a std::string because the lambda runs after this call, and the
    // viewed characters need not live that long.
    const std::string symbolName(name);
    Theme::follow(l, [l, symbolName, size, color] {
        // An invalid colour means the palette's secondary tint, read again each time the callback
        // runs.
        const QColor tint = color.isValid() ? color : InboxPainting::secondary(l->palette());
        l->setPixmap(SymbolIcons::pixmap(symbolName, size, tint, l->devicePixelRatioF()));
    });
    return l;
}

QWidget* spinner(QWidget* parent, int width)
{
    auto* bar = new QProgressBar(parent);
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(width, 6);
    return bar;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    InboxPainting::makeSeparator(line);
    return line;
}

QColor orange()
{
    return QColor::fromRgbF(1.0f, 0.584f, 0.0f);
}

QColor red()
{
    return QColor::fromRgbF(1.0f, 0.231f, 0.188f);
}

QColor failureRed()
{
    return QColor(0xd7, 0x26, 0x26);
}

void paintFailure(QWidget* widget)
{
    Theme::follow(widget, [widget] {
        // A window lightness below 128 of 255 counts as dark and takes red(); lighter windows take
        // failureRed().
        const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, dark ? red() : failureRed());
        widget->setPalette(palette);
    });
}

namespace {

// A scroll area whose size hint is its form's whole size (a plain one stops at 24 lines), so that
// the sheet around it asks for the room the form needs; and that asks again when the form changes.
class FormScrollArea final : public QScrollArea {
public:
    explicit FormScrollArea(QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // Resizable, so the form takes the viewport's width and its wrapped lines wrap at that
        // width.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Not a Tab stop of its own: Tab goes through the form's fields and the form scrolls to each.
        setFocusPolicy(Qt::NoFocus);
    }

    void take(QWidget* form)
    {
        setWidget(form);
        // The filter lets the area see the form's LayoutRequest events, which eventFilter below
        // turns into a new size hint.
        form->installEventFilter(this);
    }

    QSize sizeHint() const override
    {
        const QWidget* form = widget();
        if (!form)
            return QScrollArea::sizeHint();
        // Wrapped lines take the height they need at the width they have (their own width before
        // the first layout).
        QSize hint = form->sizeHint();
        if (form->hasHeightForWidth())
            hint.setHeight(form->heightForWidth(viewport()->width() > 0 ? viewport()->width() : hint.width()));
        // With NoFrame, frameWidth() is 0, so this adds nothing unless the frame shape is changed.
        return hint + QSize(2 * frameWidth(), 2 * frameWidth());
    }

    QSize minimumSizeHint() const override
    {
        // A few lines of the form: less than that and a sheet is all scroll bar.
        return QSize(QScrollArea::minimumSizeHint().width(), std::min(sizeHint().height(), 120));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // Another width, other wrapped lines: another height to ask for.
        if (event->size().width() != event->oldSize().width() && widget() && widget()->hasHeightForWidth())
            updateGeometry();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A LayoutRequest on the form means its hint may have changed. updateGeometry makes the
        // sheet's layout ask this area again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

QScrollArea* formScroll(QWidget* form, QWidget* parent)
{
    auto* scroll = new FormScrollArea(parent);
    scroll->take(form);
    return scroll;
}

void addContentAndButtons(QWidget* sheet, QLayout* content, QLayout* buttons)
{
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* form = new QWidget(sheet);
    // The content layout moves onto a fresh form widget, which the scroll area then takes over.
    // The sheet therefore sizes to the form through FormScrollArea's hint.
    form->setLayout(content);
    column->addWidget(formScroll(form, sheet));
    column->addWidget(divider(sheet));
    // Only the button row gets margins; the scrolled content and the divider span the sheet edge
    // to edge.
    buttons->setContentsMargins(16, 16, 16, 16);
    column->addLayout(buttons);
}

void addStatus(QVBoxLayout* stack, QWidget* page, std::string_view symbolName, const QColor& color,
               const QString& title, const QString& line)
{
    stack->setSpacing(10);
    // An empty symbol name shows the indeterminate spinner instead of a symbol, for a status still
    // in progress.
    if (symbolName.empty())
        stack->addWidget(spinner(page), 0, Qt::AlignHCenter);
    else
        stack->addWidget(symbol(symbolName, 30, color, page), 0, Qt::AlignHCenter);
    auto* heading = SheetParts::title(title, 14, page);
    // The object name lets the heading be found again by name with findChild.
    heading->setObjectName(QStringLiteral("statusTitle"));
    stack->addWidget(heading);
    // The explanatory line is left out entirely when empty, so no blank caption takes spacing.
    if (!line.isEmpty())
        stack->addWidget(caption(line, 11.5, page, true));
}

QHBoxLayout* addButtonRow(QBoxLayout* buttons, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    buttons->addWidget(bar);
    return row;
}

QPushButton* rowButton(const QString& text, const char* objectName, QWidget* row, bool autoDefault)
{
    // With autoDefault, a plain QPushButton keeps Qt's default behaviour; otherwise plainButton
    // turns auto-default off.
    auto* button = autoDefault ? new QPushButton(text, row) : plainButton(text, row);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFont(InboxPainting::font(12.5));
    return button;
}

void fitHeightToWidth(QWidget* sheet)
{
    // Children are shown before measuring, since a layout gives no room to hidden widgets.
    showAddedChildren(*sheet);
    // The rows of a scrolled form are the form's children, not the sheet's.
    for (QScrollArea* scroll : sheet->findChildren<QScrollArea*>())
        if (QWidget* form = scroll->widget()) {
            showAddedChildren(*form);
            if (QLayout* layout = form->layout())
                layout->activate();
            scroll->updateGeometry(); // the sheet's layout keeps the hint it asked for before
        }
    sheet->layout()->activate();
    // This height is for the sheet's current width, so wrapped lines count at the width they will
    // really have.
    const int height = sheet->layout()->totalHeightForWidth(sheet->width());
    // A result of 0 or less falls back to the sheet's size-hint height.
    sheet->setFixedHeight(height > 0 ? height : sheet->sizeHint().height());
}

QString filePanelFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When the documents folder does not exist on disk, the home folder is used instead.
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace pelimo::SheetParts
