/*
 * A centred placeholder for the empty detail area: a symbol, a title and a description stacked
 * between two equal stretches. show() keeps the placeholder it is given, so a theme change can
 * redraw the symbol in the new secondary colour. resizeEvent sets side margins that hold the
 * wrapped text in a narrow middle column, whatever the widget's width.
 */
#include "app/inbox/DetailNoticeView.h"

#include "app/inbox/InboxPainting.h"
#include "app/style/SymbolIcons.h"
#include "app/style/Theme.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace pelimo {

DetailNoticeView::DetailNoticeView(QWidget* parent)
    : QWidget(parent)
    , symbol_(new QLabel(this))
    , title_(new QLabel(this))
    , description_(new QLabel(this))
{
    setObjectName(QStringLiteral("detailNotice"));
    for (QLabel* label : {symbol_, title_, description_}) {
        // Plain text stops channel names that contain markup characters from being read as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
    }
    title_->setObjectName(QStringLiteral("noticeTitle"));
    description_->setObjectName(QStringLiteral("noticeDescription"));
    title_->setFont(InboxPainting::font(20, QFont::Bold));
    description_->setFont(InboxPainting::font(13));
    // Both are sentences that may carry channel names of any length: they wrap.
    title_->setWordWrap(true);
    description_->setWordWrap(true);
    InboxPainting::makeSecondary(description_);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(symbol_, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    // Without an alignment the layout gives a label the whole width and asks its height for that
    // width; the margins (resizeEvent) keep the lines within 420 pixels.
    layout->addWidget(title_);
    layout->addSpacing(4);
    layout->addWidget(description_);
    layout->addStretch(1);
    // Fills every label and placeholder_ at once, so the view never shows empty labels before the
    // first show() from outside.
    show(detailPlaceholder(std::nullopt));
    // The symbol is a pixmap tinted with a palette colour at the current pixel ratio, so a theme
    // change must render it again from the stored placeholder.
    Theme::follow(symbol_, [this] { show(placeholder_); });
}

void DetailNoticeView::show(const DetailPlaceholder& placeholder)
{
    placeholder_ = placeholder;
    symbol_->setPixmap(SymbolIcons::pixmap(placeholder.symbol, 44, InboxPainting::secondary(palette()), devicePixelRatioF()));
    title_->setText(QString::fromStdString(placeholder.title));
    description_->setText(QString::fromStdString(placeholder.description));
}

void DetailNoticeView::resizeEvent(QResizeEvent* event)
{
    constexpr int textWidth = 420;
    // The margin centres a 420-pixel column. At a width of 1000, (1000 − 420 + 1) / 2 = 290 on
    // each side, which leaves 420. At 460 pixels or less the margin stays at its floor of 20.
    const int side = std::max(20, (width() - textWidth + 1) / 2);
    // The top and bottom margins stay at 20 whatever the width.
    layout()->setContentsMargins(side, 20, side, 20);
    QWidget::resizeEvent(event);
}

QString DetailNoticeView::titleText() const
{
    return title_->text();
}

QString DetailNoticeView::descriptionText() const
{
    return description_->text();
}

} // namespace pelimo
