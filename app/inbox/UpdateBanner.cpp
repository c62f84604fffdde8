/*
 * Shows the release an UpdateChecker reports as a strip holding an icon, a headline with the
 * version, the first line of the notes shortened to fit, a download button and a close button.
 * refresh reads the checker's available release and hides the whole banner when there is none. It
 * runs once at construction and again on every availableChanged. The untrimmed notes line is kept
 * in fullNotes_ and shortened again on each resize. With a null checker nothing is connected and
 * the banner stays hidden.
 */
#include "app/inbox/UpdateBanner.h"

#include "app/inbox/InboxPainting.h"
#include "app/style/SymbolIcons.h"
#include "app/style/Palette.h"
#include "app/shell/UpdateChecker.h"
#include "app/style/Theme.h"
#include "core/calendar/Localized.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelimo {

UpdateBanner::UpdateBanner(UpdateChecker* updates, QWidget* parent)
    : QWidget(parent)
    , updates_(updates)
    , icon_(new QLabel(this))
    , headline_(new QLabel(this))
    , notes_(new QLabel(this))
    , download_(new QPushButton(QString::fromStdString(localized("다운로드")), this))
    , close_(new QToolButton(this))
{
    setObjectName(QStringLiteral("updateBanner"));
    icon_->setPixmap(SymbolIcons::pixmap("arrow.down.circle.fill", 18, Palette::accent(), devicePixelRatioF()));
    // The close icon takes its colour from the application palette through Theme::follow, while
    // the download icon above is drawn once in the accent colour.
    Theme::follow(close_, [this] {
        close_->setIcon(QIcon(SymbolIcons::pixmap("xmark", 12, InboxPainting::secondary(QApplication::palette()),
                                                  devicePixelRatioF())));
    });
    // Plain text shows the version and notes literally, so markup-like characters in them are
    // never interpreted.
    for (QLabel* label : {headline_, notes_})
        label->setTextFormat(Qt::PlainText);
    headline_->setFont(InboxPainting::font(12.5, QFont::Bold));
    notes_->setFont(InboxPainting::font(11));
    InboxPainting::makeSecondary(notes_);
    // The small minimum lets the notes shrink and be shortened instead of pushing the buttons out
    // of the strip.
    notes_->setMinimumWidth(40);

    // The prominent style: the accent fill with dark text.
    download_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                            " padding: 4px 12px; font-weight: 600; }"
                                            "QPushButton:pressed { background: %3; }")
                                 .arg(Palette::accent().name(), Palette::ink().name(), Palette::accentDeep().name()));
    close_->setAutoRaise(true);
    close_->setToolTip(QString::fromStdString(localized("이 버전 알림 닫기")));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(headline_);
    texts->addWidget(notes_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 9, 14, 9);
    layout->setSpacing(10);
    layout->addWidget(icon_);
    layout->addLayout(texts, 1);
    layout->addWidget(download_);
    layout->addWidget(close_);

    if (updates_) {
        connect(updates_, &UpdateChecker::availableChanged, this, &UpdateBanner::refresh);
        connect(download_, &QPushButton::clicked, this, [this] {
            if (const auto& release = updates_->available())
                UpdateChecker::openDownloadPage(*release); // only https pages; the banner stays
        });
        // Close only calls dismiss; the banner is hidden only if a later refresh finds no
        // available release.
        connect(close_, &QToolButton::clicked, updates_, &UpdateChecker::dismiss);
    }
    refresh();
}

void UpdateBanner::refresh()
{
    const auto release = updates_ ? updates_->available() : std::nullopt;
    setVisible(release.has_value());
    if (!release)
        return;
    headline_->setText(QString::fromStdString(localizedFormat("새 버전 %@이 있습니다", release->version)));
    // A link that cannot be opened would make a button that does nothing.
    download_->setVisible(UpdateChecker::hasDownloadPage(*release));
    // Cleared first so a release without notes does not keep the previous release's line.
    fullNotes_.clear();
    if (release->notes && !release->notes->empty()) {
        const QString notes = QString::fromStdString(*release->notes);
        // Only the text before the first newline is kept, e.g. "Fixes\nMore" becomes "Fixes".
        fullNotes_ = notes.section(QLatin1Char('\n'), 0, 0);
    }
    notes_->setVisible(!fullNotes_.isEmpty());
    // Runs after the text and visibility are set, so the label gets the right text for its current
    // width.
    elideNotes();
}

void UpdateBanner::elideNotes()
{
    // The label's current width drives the cut; qMax keeps the width passed in from going below
    // zero.
    notes_->setText(notes_->fontMetrics().elidedText(fullNotes_, Qt::ElideRight, qMax(0, notes_->width())));
}

void UpdateBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The label's width follows the banner's, so the notes must be shortened again after every
    // resize.
    elideNotes();
}

QString UpdateBanner::headlineText() const
{
    return headline_->text();
}

QString UpdateBanner::notesText() const
{
    // Returns the whole first line, not the shortened text the label shows.
    return notes_->isVisible() || !fullNotes_.isEmpty() ? fullNotes_ : QString();
}

void UpdateBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A factor of 104 divides the window colour's value by 1.04, a slightly darker strip.
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(104));
    // A one-pixel separator on the bottom row sets the banner apart from the content below it.
    painter.fillRect(QRect(0, height() - 1, width(), 1), InboxPainting::separator(palette()));
}

} // namespace pelimo
