/*
 * Builds the composer's smaller widgets: the image attachment row, the notify/ask kind switch and
 * a small lock-screen picture that previews the message as a recipient sees it. AttachmentRow
 * mirrors an AttachmentState set from outside. setState redraws only on a change and bumps a
 * generation counter, so a link preview still loading for an older state is dropped. Its buttons
 * only raise signals or call the link callback; the state itself stays with its owner. KindSegment
 * keeps one of its two buttons checked and restyles them when the theme changes. RecipientPreview
 * only stores its content and does all layout in paintEvent, decoding the picture only when the
 * JPEG bytes change.
 */
#include "app/composer/ComposerParts.h"

#include "app/common/QtText.h"
#include "app/cards/ImageLoader.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "app/style/Theme.h"
#include "app/sheets/SheetParts.h"

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// Qt::PlainText stops the label from guessing rich text, so any markup in service text shows as
// typed.
QLabel* plain(QWidget* parent, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Decodes at about the size shown: JPEG scales while it decodes, so a 1,600-pixel image costs a
// fraction of a full decode on the GUI thread.
QImage decodeScaled(const std::string& jpeg, QSize target)
{
    // An empty or unreadable JPEG gives a null image, which thumbnail draws as the grey square and
    // RecipientPreview treats as no picture.
    if (jpeg.empty())
        return {};
    // fromRawData does not copy; the bytes only need to live through this call, which is where all
    // reading happens.
    QByteArray bytes = QByteArray::fromRawData(jpeg.data(), static_cast<qsizetype>(jpeg.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    // Example: a 1600×1200 image for a 68×68 target decodes at 90×68. boundedTo stops a small
    // image from being scaled up: 40×30 stays 40×30.
    if (full.isValid() && !full.isEmpty())
        reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatioByExpanding).boundedTo(full));
    return reader.read();
}

// The 34-point square: the picture filling it, cropped and rounded; the secondary colour at 20 %
// when there is none.
QPixmap thumbnail(const QImage& image)
{
    // The pixmap starts transparent, so the corners cut off by the rounded clip stay see-through.
    QPixmap square(34, 34);
    square.fill(Qt::transparent);
    QPainter p(&square);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, 34, 34), 5, 5);
    p.setClipPath(clip);
    if (!image.isNull()) {
        // The side that overflows is centred by a negative offset: a 90×68 image scales to 45×34
        // and is drawn at x −5, so its middle 34 columns show.
        const QImage scaled = image.scaled(34, 34, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPoint((34 - scaled.width()) / 2, (34 - scaled.height()) / 2), scaled);
    } else {
        // QPalette() is the application palette at call time; Theme::follow calls this again on a
        // theme change.
        QColor grey = QPalette().color(QPalette::PlaceholderText);
        grey.setAlphaF(0.2);
        p.fillRect(QRect(0, 0, 34, 34), grey);
    }
    return square;
}

QColor secondary(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

// A flat button whose label is in the secondary colour, in either theme.
QPushButton* secondaryButton(const QString& text, QWidget* parent)
{
    // A space keeps the label off its symbol.
    auto* button = new QPushButton(QLatin1Char(' ') + text, parent);
    // The accessible name has no leading space.
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Runs again with each theme change, so the label takes the secondary colour of the current
    // palette.
    Theme::follow(button, [button] {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, secondary(palette));
        button->setPalette(palette);
    });
    return button;
}

} // namespace

// The secondary look uses a palette role rather than a fixed colour, so it follows the theme.
QLabel* sizedLabel(const QString& text, QWidget* parent, qreal size, bool bold, bool secondary)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(size);
    f.setBold(bold);
    label->setFont(f);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Two boxes, only one shown at a time: emptyBox_ with the pick and link buttons and the link
// entry, and stateBox_ with the thumbnail, spinner, text, retry and clear buttons.
AttachmentRow::AttachmentRow(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    emptyBox_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(emptyBox_);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    pick_ = secondaryButton(QStringLiteral("파일 선택"), emptyBox_);
    link_ = secondaryButton(QStringLiteral("링크"), emptyBox_);
    SymbolIcons::bind(pick_, "photo", &secondary);
    SymbolIcons::bind(link_, "link", &secondary);
    buttons->addWidget(pick_);
    buttons->addWidget(link_);
    buttons->addStretch();
    emptyColumn->addLayout(buttons);
    linkEntry_ = new QWidget(emptyBox_);
    auto* entry = new QHBoxLayout(linkEntry_);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(6);
    linkField_ = new QLineEdit(linkEntry_);
    linkField_->setPlaceholderText(QStringLiteral("https://…"));
    auto* attach = new QPushButton(QStringLiteral("첨부"), linkEntry_);
    entry->addWidget(linkField_, 1);
    entry->addWidget(attach);
    emptyColumn->addWidget(linkEntry_);
    badLine_ = plain(emptyBox_, QString::fromUtf8(ImageAttachment::badLinkText.data(),
                                                  static_cast<int>(ImageAttachment::badLinkText.size())));
    QFont small = badLine_->font();
    small.setPointSizeF(11);
    badLine_->setFont(small);
    SheetParts::paintFailure(badLine_);
    emptyColumn->addWidget(badLine_);
    // linkOpen reads the entry's own hidden flag, so it stays right even while the row itself is
    // not on screen.
    linkEntry_->hide();
    badLine_->hide();
    column->addWidget(emptyBox_);

    stateBox_ = new QWidget(this);
    auto* row = new QHBoxLayout(stateBox_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    thumb_ = new QLabel(stateBox_);
    thumb_->setFixedSize(34, 34);
    // The grey square takes the new theme's colour.
    Theme::follow(thumb_, [this] { thumb_->setPixmap(thumbnail(thumbImage_)); });
    spinner_ = SheetParts::spinner(stateBox_, 48);
    text_ = plain(stateBox_);
    text_->setForegroundRole(QPalette::PlaceholderText);
    text_->setWordWrap(false);
    retry_ = new QPushButton(QStringLiteral("다시 시도"), stateBox_);
    retry_->setFlat(true);
    clear_ = new QToolButton(stateBox_);
    clear_->setAutoRaise(true);
    // The tertiary colour.
    SymbolIcons::bind(clear_, "xmark.circle.fill",
                      [](const QPalette& palette) { return Palette::withAlpha(palette.color(QPalette::WindowText), 0.35); });
    row->addWidget(thumb_);
    row->addWidget(spinner_);
    row->addWidget(text_, 1);
    row->addWidget(retry_);
    row->addWidget(clear_);
    column->addWidget(stateBox_);

    connect(pick_, &QPushButton::clicked, this, &AttachmentRow::pickRequested);
    // Retry raises the same signal as picking, so a failed attachment starts again from choosing a
    // file.
    connect(retry_, &QPushButton::clicked, this, &AttachmentRow::pickRequested);
    connect(clear_, &QToolButton::clicked, this, &AttachmentRow::clearRequested);
    connect(link_, &QPushButton::clicked, this, [this] { setLinkOpen(!linkOpen()); });
    connect(attach, &QPushButton::clicked, this, &AttachmentRow::submitLink);
    connect(linkField_, &QLineEdit::returnPressed, this, &AttachmentRow::submitLink);
    // Brings the boxes in line with the initial state_ before any setState.
    update();
}

bool AttachmentRow::linkOpen() const { return !linkEntry_->isHidden(); }

void AttachmentRow::setLinkOpen(bool open)
{
    linkEntry_->setVisible(open);
    // The bad-link line shows only while the entry is open and the last submitted link was
    // refused.
    badLine_->setVisible(open && linkBad_);
    if (open)
        linkField_->setFocus();
}

void AttachmentRow::submitLink()
{
    // Without a callback, every link counts as refused. linkBad_ survives closing the entry, so
    // reopening it shows the message again until a link is accepted.
    const bool accepted = onLink_ && onLink_(linkField_->text().toStdString());
    linkBad_ = !accepted;
    if (accepted) {
        linkField_->clear();
        setLinkOpen(false);
    } else {
        badLine_->setVisible(linkOpen());
    }
}

void AttachmentRow::setState(const AttachmentState& state)
{
    // An equal state returns before the generation bump, so setting it again does not cancel a
    // preview in flight.
    if (state == state_)
        return;
    state_ = state;
    ++previewGeneration_; // a thumbnail still loading is for an earlier state
    update();
}

void AttachmentRow::update()
{
    const auto& v = state_.value;
    const bool empty = std::holds_alternative<AttachmentState::Empty>(v);
    emptyBox_->setVisible(empty);
    stateBox_->setVisible(!empty);
    if (empty)
        return;
    const bool preparing = std::holds_alternative<AttachmentState::Preparing>(v);
    const bool uploading = std::holds_alternative<AttachmentState::Uploading>(v);
    const bool failed = std::holds_alternative<AttachmentState::Failed>(v);
    // Thumbnail hidden while Preparing or Failed; spinner only while Preparing or Uploading; the
    // clear button hidden during both of these, so work in progress cannot be removed from here.
    thumb_->setVisible(!preparing && !failed);
    spinner_->setVisible(preparing || uploading);
    retry_->setVisible(failed);
    clear_->setVisible(!preparing && !uploading);
    clear_->setToolTip(failed ? QString() : QStringLiteral("첨부 제거"));
    // A failure in red; everything else in the secondary colour of the current theme (a label
    // draws its text in its foreground role).
    if (failed)
        SheetParts::paintFailure(text_);
    text_->setForegroundRole(failed ? QPalette::WindowText : QPalette::PlaceholderText);
    text_->setWordWrap(failed);
    // A failure message wraps to at most two lines: with a 17-point line spacing, the cap is 36.
    text_->setMaximumHeight(failed ? text_->fontMetrics().lineSpacing() * 2 + 2 : QWIDGETSIZE_MAX);
    if (preparing) {
        text_->setText(QStringLiteral("이미지를 준비하는 중…"));
    } else if (const auto* u = std::get_if<AttachmentState::Uploading>(&v)) {
        // Decoded at 68×68, twice the 34-point square. This runs only when the state changes,
        // because setState returns early on an equal value.
        showThumbnail(decodeScaled(u->prepared.jpeg, QSize(68, 68)));
        text_->setText(QStringLiteral("올리는 중…"));
    } else if (const auto* r = std::get_if<AttachmentState::Ready>(&v)) {
        showThumbnail(decodeScaled(r->prepared.jpeg, QSize(68, 68)));
        text_->setText(QString::fromStdString(ImageAttachment::readyLine(r->prepared)));
    } else if (const auto* f = std::get_if<AttachmentState::Failed>(&v)) {
        text_->setText(QString::fromStdString(f->message));
    } else if (const auto* l = std::get_if<AttachmentState::Linked>(&v)) {
        // The grey square until the picture arrives, and for good when it cannot be loaded.
        showThumbnail({});
        text_->setText(QString::fromStdString(l->url));
        // With no loader set, the grey square stays for good.
        if (loader_)
            loadLinkPreview(l->url, previewGeneration_);
    }
}

void AttachmentRow::setImageLoader(ImageLoader* loader) { loader_ = loader; }

void AttachmentRow::showThumbnail(const QImage& image)
{
    thumbImage_ = image;
    thumbShown_ = !image.isNull();
    thumb_->setPixmap(thumbnail(image));
}

// The address is taken by value: the coroutine keeps it in its own frame across the suspension.
QCoro::Task<> AttachmentRow::loadLinkPreview(std::string url, quint64 generation)
{
    // The row may be destroyed while the load is awaited; the QPointer turns null then.
    QPointer<AttachmentRow> self(this);
    // Through the image loader: the address rule, its size cap and decoding off the GUI thread,
    // at twice the square's size for sharp corners on dense screens.
    auto loading = loader_->loadAddress(std::move(url), 68);
    const std::optional<LoadedImage> image = co_await loading;
    // A newer state, even an equal-looking one set after a different one, has bumped the
    // generation, and its own load takes over.
    if (!self || generation != previewGeneration_)
        co_return;
    // A failed load leaves the grey square, yet linkPreviewSettled is still emitted.
    if (image && !image->image.isNull())
        showThumbnail(image->image);
    Q_EMIT linkPreviewSettled();
}

KindSegment::KindSegment(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    notify_ = new QToolButton(this);
    // Leading spaces keep the labels off their symbols.
    notify_->setText(QStringLiteral(" 공지 / 메시지"));
    notify_->setAccessibleName(QStringLiteral("공지 / 메시지"));
    ask_ = new QToolButton(this);
    ask_->setText(QStringLiteral(" 의견 묻기"));
    ask_->setAccessibleName(QStringLiteral("의견 묻기"));
    // The selected segment is drawn in the window colour on a fill of the text colour, the other
    // in the text colour: the symbols follow, in either theme.
    const auto text = [](const QPalette&) { return QApplication::palette().color(QPalette::WindowText); };
    const auto window = [](const QPalette&) { return QApplication::palette().color(QPalette::Window); };
    SymbolIcons::bind(notify_, "bell", text, window);
    SymbolIcons::bind(ask_, "bubble.left", text, window);
    for (QToolButton* b : {notify_, ask_}) {
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(13, 13));
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
    }
    // Clicking the checked button unchecks it, as with any checkable button; setKind checks it
    // again, so one kind always stays selected. kindChanged is emitted even when the kind is
    // unchanged.
    connect(notify_, &QToolButton::clicked, this, [this] { setKind("notify"); Q_EMIT kindChanged(kind_); });
    connect(ask_, &QToolButton::clicked, this, [this] { setKind("ask"); Q_EMIT kindChanged(kind_); });
    Theme::follow(this, [this] { applyLook(); });
    // Set directly, so no kindChanged is emitted at construction.
    setKind("notify");
}

void KindSegment::applyLook()
{
    const QPalette& palette = QApplication::palette();
    // The text colour is used both for an unchecked label and for a checked fill, with the window
    // colour as the checked text, which inverts the selected segment.
    const QString sheet = QStringLiteral("QToolButton { border: none; border-radius: 6px; padding: 4px 12px;"
                                         " font-size: 12pt; color: %1; background: transparent; }"
                                         " QToolButton:checked { background: %1; color: %2; font-weight: bold; }")
                              .arg(palette.color(QPalette::WindowText).name(QColor::HexArgb),
                                   palette.color(QPalette::Window).name(QColor::HexArgb));
    for (QToolButton* b : {notify_, ask_})
        b->setStyleSheet(sheet);
    // Repaints the track drawn in paintEvent, whose colour comes from the palette.
    QWidget::update();
}

void KindSegment::setKind(const std::string& kind)
{
    kind_ = kind;
    // A value that is neither kind highlights nothing.
    notify_->setChecked(kind == "notify");
    ask_->setChecked(kind == "ask");
}

void KindSegment::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The quaternary colour at half strength.
    p.setBrush(Palette::withAlpha(palette().color(QPalette::WindowText), 0.08));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

RecipientPreview::RecipientPreview(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent's layout assumes this size: the banner is 156 wide with 140 for its content.
    setFixedSize(172, 230);
}

void RecipientPreview::setContent(const std::string& channelName, const std::string& title, const std::string& body,
                                  const std::optional<std::string>& jpeg, const std::vector<std::string>& choices)
{
    channel_ = channelName;
    title_ = title;
    body_ = body;
    // Identical bytes skip decoding, so edits to the title or body do not decode the picture
    // again. 280×92 is twice the 140×46 strip.
    if (!jpeg) {
        thumbJpeg_.clear();
        thumb_ = QImage();
    } else if (*jpeg != thumbJpeg_) {
        thumbJpeg_ = *jpeg;
        thumb_ = decodeScaled(thumbJpeg_, QSize(280, 92));
    }
    choices_ = choices;
    QWidget::update();
}

void RecipientPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // A small lock screen: a dark wallpaper, the clock, then the notification.
    const QRectF screen = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient wall(screen.topLeft(), screen.bottomLeft());
    wall.setColorAt(0, QColor::fromRgbF(0.24f, 0.27f, 0.32f));
    wall.setColorAt(1, QColor::fromRgbF(0.14f, 0.15f, 0.18f));
    p.setPen(QPen(QColor(0, 0, 0, 102), 1));
    p.setBrush(wall);
    p.drawRoundedRect(screen, 18, 18);

    QFont clock = font();
    clock.setPointSizeF(22);
    clock.setWeight(QFont::Light);
    const QFontMetricsF clockMetrics(clock);
    p.setFont(clock);
    p.setPen(Qt::white);
    qreal y = 14;
    p.drawText(QRectF(0, y, width(), clockMetrics.height()), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("9:41"));
    y += clockMetrics.height() + 10;

    // The banner's rows, measured first so that its background fits them.
    const qreal x = 8, w = width() - 16, inner = w - 16;
    QFont header = font();
    header.setPointSizeF(9);
    QFont titleFont = font();
    titleFont.setPointSizeF(10.5);
    titleFont.setWeight(QFont::Bold);
    QFont bodyFont = font();
    bodyFont.setPointSizeF(10);
    QFont chipFont = font();
    chipFont.setPointSizeF(9);
    chipFont.setWeight(QFont::DemiBold);
    const QFontMetricsF headerMetrics(header), titleMetrics(titleFont), bodyMetrics(bodyFont), chipMetrics(chipFont);

    const QString channel = channel_.empty() ? QStringLiteral("채널") : shownText(channel_);
    const QString title = QString::fromStdString(title_);
    const bool bodyEmpty = body_.empty();
    const QString body = bodyEmpty ? QStringLiteral("내용이 여기에 보입니다") : QString::fromStdString(body_);
    const qreal headerHeight = std::max<qreal>(14, headerMetrics.height());
    const qreal titleHeight = title.isEmpty() ? 0 : titleMetrics.height();
    // The body is measured at the content width but capped at three lines.
    const qreal bodyHeight =
        std::min(bodyMetrics.boundingRect(QRectF(0, 0, inner, 1e4), Qt::TextWordWrap, body).height(),
                 bodyMetrics.lineSpacing() * 3);
    const qreal chipHeight = chipMetrics.height() + 6;
    // Example: with a 14-point header row, no title and a 26-point body, the banner is 8+14+3+26+8
    // = 59 high.
    qreal height = 8 + headerHeight + 3 + (titleHeight > 0 ? titleHeight + 3 : 0) + bodyHeight;
    if (!thumb_.isNull())
        height += 2 + 46;
    if (!choices_.empty())
        height += 2 + chipHeight;
    height += 8;
    // The spacer under the banner keeps at least 12 points.
    height = std::min(height, this->height() - 12 - y);

    const QRectF banner(x, y, w, height);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 242));
    p.drawRoundedRect(banner, 10, 10);
    p.save();
    // The clip keeps rows that do not fit off the banner's last 4 points, inside its rounded
    // bottom.
    p.setClipRect(banner.adjusted(0, 0, 0, -4));

    qreal row = y + 8;
    const qreal left = x + 8;
    // Header: the channel's mark and name.
    p.setBrush(Palette::accent());
    p.drawRoundedRect(QRectF(left, row + (headerHeight - 14) / 2, 14, 14), 3.5, 3.5);
    p.setFont(header);
    p.setPen(QColor(0x1d, 0x1d, 0x1f, 153));
    p.drawText(QRectF(left + 19, row, inner - 19, headerHeight), Qt::AlignVCenter | Qt::AlignLeft,
               headerMetrics.elidedText(channel, Qt::ElideRight, inner - 19));
    row += headerHeight + 3;
    if (titleHeight > 0) {
        p.setFont(titleFont);
        p.setPen(Qt::black);
        p.drawText(QRectF(left, row, inner, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   titleMetrics.elidedText(title, Qt::ElideRight, inner));
        row += titleHeight + 3;
    }
    p.setFont(bodyFont);
    p.setPen(bodyEmpty ? QColor(0x1d, 0x1d, 0x1f, 153) : QColor(Qt::black));
    p.save();
    p.setClipRect(QRectF(left, row, inner, bodyHeight));
    // Laid out in a rect one line taller and clipped to bodyHeight, so a body longer than three
    // lines is cut after the third line rather than elided.
    p.drawText(QRectF(left, row, inner, bodyHeight + bodyMetrics.lineSpacing()), Qt::AlignLeft | Qt::TextWordWrap, body);
    p.restore();
    row += bodyHeight;
    if (!thumb_.isNull()) {
        row += 2;
        const QRectF strip(left, row, inner, 46);
        QPainterPath clip;
        clip.addRoundedRect(strip, 4, 4);
        p.save();
        p.setClipPath(clip, Qt::IntersectClip);
        // The picture covers the strip and is centred, so its overflowing sides are cropped by the
        // rounded clip.
        const QSizeF scaled = QSizeF(thumb_.size()).scaled(strip.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(strip.center().x() - scaled.width() / 2, strip.center().y() - scaled.height() / 2,
                           scaled.width(), scaled.height()),
                    thumb_);
        p.restore();
        row += 46;
    }
    if (!choices_.empty()) {
        row += 2;
        const qreal count = static_cast<qreal>(choices_.size());
        // Example: two choices get (140 − 4) / 2 = 68 points each, three get (140 − 8) / 3 = 44.
        const qreal chipWidth = (inner - 4 * (count - 1)) / count;
        p.setFont(chipFont);
        for (std::size_t i = 0; i < choices_.size(); ++i) {
            const QRectF chip(left + i * (chipWidth + 4), row, chipWidth, chipHeight);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgbF(0.9f, 0.9f, 0.9f));
            p.drawRoundedRect(chip, 5, 5);
            p.setPen(Qt::black);
            p.drawText(chip, Qt::AlignCenter,
                       chipMetrics.elidedText(QString::fromStdString(choices_[i]), Qt::ElideRight, chipWidth - 4));
        }
    }
    // Drops the banner clip set before the header.
    p.restore();
}

} // namespace pelimo
