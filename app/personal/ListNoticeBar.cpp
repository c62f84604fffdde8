/*
 * A hidden strip showing a ListNotice's text in a wrapping, selectable label, with a restore
 * button whose click is re-emitted as restoreRequested; showNotice sets the text, the button and
 * the strip's visibility together from one optional notice.
 */
#include "app/personal/ListNoticeBar.h"

#include "app/sheets/SheetParts.h"
#include "app/style/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pelimo {

ListNoticeBar::ListNoticeBar(const QString& objectName, QWidget* parent)
    : QWidget(parent)
{
    // A faint wash of the warning colour; the window's style sheet would paint over a palette fill.
    QColor fill = Palette::warning();
    fill.setAlphaF(0.15);
    setObjectName(QStringLiteral("listNoticeBar"));
    // Without WA_StyledBackground a plain QWidget ignores the style sheet's background, so the
    // wash would not be drawn.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#listNoticeBar { background: %1; }").arg(fill.name(QColor::HexArgb)));

    label_ = SheetParts::label(QString(), 12, QFont::Normal, this);
    label_->setObjectName(objectName);
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    restore_ = SheetParts::plainButton(QStringLiteral("이전 버전으로 복원"), this);
    restore_->setObjectName(QStringLiteral("restorePrevious"));
    connect(restore_, &QPushButton::clicked, this, &ListNoticeBar::restoreRequested);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    layout->addWidget(label_, 1);
    layout->addWidget(restore_, 0, Qt::AlignVCenter);
    hide();
}

void ListNoticeBar::showNotice(const std::optional<ListNotice>& notice)
{
    label_->setText(notice ? notice->text : QString());
    // An empty optional clears the label and hides both the button and the strip; a notice without
    // offersRestore shows the text alone.
    restore_->setVisible(notice && notice->offersRestore);
    setVisible(notice.has_value());
}

} // namespace pelimo
