#include "app/composer/EmojiPickerButton.h"

#include "app/common/ScreenFit.h"
#include "app/style/SymbolIcons.h"
#include "app/sheets/SheetParts.h"
#include "core/settings/KeyValueStore.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace pelimo {

namespace {

constexpr int columns = 8;

QLabel* header(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(10.5);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

EmojiPickerButton::EmojiPickerButton(KeyValueStore* defaults, QWidget* parent)
    : QToolButton(parent)
    , defaults_(defaults)
    , palette_(EmojiPalette::load())
{
    // The stored list is cut to the palette's length as soon as it is read.
    if (defaults_)
        recents_ = EmojiRecents::read(*defaults_, palette_.recentsMax);
    SymbolIcons::bind(this, "face.smiling", SymbolIcons::role(QPalette::PlaceholderText));
    setIconSize(QSize(18, 18));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("이모지 넣기"));
    setAccessibleName(QStringLiteral("이모지 넣기"));
    connect(this, &QToolButton::clicked, this, [this] {
        if (popover_ && popover_->isVisible())
            popover_->hide();
        else
            openPopover();
    });
}

void EmojiPickerButton::pick(const std::string& emoji)
{
    Q_EMIT picked(QString::fromStdString(emoji));
    recents_ = EmojiRecents::push(emoji, recents_, palette_.recentsMax);
    if (defaults_)
        EmojiRecents::write(*defaults_, recents_);
    // The open grid stays as it is: a new "최근 사용" row would move every emoji under the pointer.
    // The next opening shows the new recents.
}

void EmojiPickerButton::openPopover()
{
    if (!popover_) {
        popover_ = new QFrame(this, Qt::Popup);
        popover_->setFrameShape(QFrame::StyledPanel);
        auto* frame = new QVBoxLayout(popover_);
        frame->setContentsMargins(0, 0, 0, 0);
        grid_ = new QWidget;
        new QVBoxLayout(grid_);
        scroll_ = SheetParts::formScroll(grid_, popover_);
        frame->addWidget(scroll_);
    }
    rebuild();
    // As tall as the palette where the screen has room, else as tall as the room above or below
    // the button, whichever is larger; the palette scrolls inside.
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    const int room = ScreenFit::popupRoom(anchor, ScreenFit::availableGeometry(this));
    const int frameHeight = 2 * popover_->frameWidth();
    const int scrollBar = scroll_->verticalScrollBar()->sizeHint().width();
    const QSize content = grid_->sizeHint();
    const int height = std::min(content.height(), room - frameHeight);
    const int width = content.width() + (height < content.height() ? scrollBar : 0);
    popover_->setFixedSize(width + frameHeight, height + frameHeight);
    scroll_->verticalScrollBar()->setValue(0);
    ScreenFit::placePopup(popover_, this);
    popover_->show();
}

void EmojiPickerButton::rebuild()
{
    auto* layout = static_cast<QVBoxLayout*>(grid_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto addGrid = [&](const std::vector<std::string>& emoji) {
        auto* grid = new QWidget(grid_);
        auto* g = new QGridLayout(grid);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(4);
        g->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        int i = 0;
        for (const std::string& e : emoji) {
            auto* cell = new QToolButton(grid);
            cell->setAutoRaise(true);
            cell->setText(QString::fromStdString(e));
            cell->setFixedSize(30, 28);
            QFont f = cell->font();
            f.setPointSizeF(18);
            cell->setFont(f);
            connect(cell, &QToolButton::clicked, this, [this, e] { pick(e); });
            g->addWidget(cell, i / columns, i % columns);
            ++i;
        }
        layout->addWidget(grid);
    };

    if (!recents_.empty()) {
        layout->addWidget(header(QStringLiteral("최근 사용"), grid_));
        addGrid(recents_);
        layout->addWidget(SheetParts::divider(grid_));
    }
    for (const EmojiPalette::Category& c : palette_.categories) {
        layout->addWidget(header(QString::fromStdString(c.label), grid_));
        addGrid(c.emoji);
    }
    // The desktop's own character palette has no counterpart here, so the popover ends with the
    // bundled palette.
    layout->activate();
}

} // namespace pelimo
