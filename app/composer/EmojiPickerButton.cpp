#include "app/composer/EmojiPickerButton.h"

#include "app/style/SymbolIcons.h"
#include "app/sheets/SheetParts.h"
#include "core/settings/KeyValueStore.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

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
    if (popover_ && popover_->isVisible())
        rebuild();
}

void EmojiPickerButton::openPopover()
{
    if (!popover_) {
        popover_ = new QFrame(this, Qt::Popup);
        popover_->setFrameShape(QFrame::StyledPanel);
        popover_->setFixedWidth(296);
        new QVBoxLayout(popover_);
    }
    rebuild();
    popover_->adjustSize();
    popover_->move(mapToGlobal(QPoint(0, height())));
    popover_->show();
}

void EmojiPickerButton::rebuild()
{
    auto* layout = static_cast<QVBoxLayout*>(popover_->layout());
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
        auto* grid = new QWidget(popover_);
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
        layout->addWidget(header(QStringLiteral("최근 사용"), popover_));
        addGrid(recents_);
        layout->addWidget(SheetParts::divider(popover_));
    }
    for (const EmojiPalette::Category& c : palette_.categories) {
        layout->addWidget(header(QString::fromStdString(c.label), popover_));
        addGrid(c.emoji);
    }
    // The desktop's own character palette has no counterpart here, so the popover ends with the
    // bundled palette.
    popover_->adjustSize();
}

} // namespace pelimo
