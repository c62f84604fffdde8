/*
 * A widget for choosing a channel icon: a live preview, a fill checkbox, a row of background
 * swatches, a grid of symbol tiles, and upload and reset buttons. The choice is held in icon_,
 * selectedKey_, background_, fill_ and uploadError_. Each user action changes that state,
 * re-renders the icon through AvatarComposer when a symbol is selected, then calls refresh, which
 * pushes the state back into every control. setIcon emits iconChanged only when the text actually
 * differs. Uploads go through a coroutine that moves large files onto the global thread pool and
 * drops the result of any upload that a later one has overtaken.
 */
#include "app/avatars/AvatarPickerSection.h"

#include "app/cards/CardStyle.h"
#include "app/inbox/AvatarImages.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoroFuture>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace pelimo {

namespace {

QColor quaternary(const QPalette& palette)
{
    // Window text at 16 % opacity, taken from the palette so that it follows light and dark
    // themes; it is used for the clear swatch, the outlines and the tile fill.
    return CardStyle::withOpacity(palette.color(QPalette::WindowText), 0.16);
}

// A round swatch of one background preset, ringed in the accent colour while chosen.
class Swatch final : public QAbstractButton {
public:
    // The object name "swatch-" plus the preset key lets each swatch be found by name; the tooltip
    // shows the key itself.
    Swatch(AvatarComposer::Background background, QWidget* parent)
        : QAbstractButton(parent)
        , background_(std::move(background))
    {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setToolTip(background_.transparent ? QStringLiteral("배경 없음") : background_.key);
        setObjectName(QStringLiteral("swatch-") + background_.key);
    }

    const AvatarComposer::Background& background() const { return background_; }
    void setChosen(bool chosen)
    {
        chosen_ = chosen;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An 18-point circle in the 22-point button leaves a 2-point margin for the outline and
        // the chosen ring.
        const QRectF circle(2, 2, 18, 18);
        if (background_.transparent) {
            painter.setBrush(quaternary(palette()));
        } else {
            QLinearGradient gradient(circle.topLeft(), circle.bottomLeft());
            gradient.setColorAt(0, background_.from);
            gradient.setColorAt(1, background_.to);
            painter.setBrush(gradient);
        }
        painter.setPen(QPen(quaternary(palette()), 1));
        painter.drawEllipse(circle);
        if (chosen_) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Palette::accent(), 2));
            // Shrunk by half a point so that the 2-point accent ring stays close to the circle's
            // edge.
            painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        // Around the circle, so that a focused swatch reads apart from the chosen one.
        if (FocusRing::shownOn(*this))
            FocusRing::paint(painter, QRectF(rect()), width() / 2.0);
    }

private:
    AvatarComposer::Background background_;
    bool chosen_ = false;
};

// A 34-point tile with one symbol's artwork ("?" when it cannot be read).
class SymbolTile final : public QAbstractButton {
public:
    SymbolTile(AvatarComposer::Symbol symbol, QWidget* parent)
        : QAbstractButton(parent)
        , symbol_(std::move(symbol))
    {
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
        setToolTip(symbol_.label);
        setObjectName(QStringLiteral("symbol-") + symbol_.key);
    }

    const QString& key() const { return symbol_.key; }
    void setChosen(bool chosen)
    {
        chosen_ = chosen;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 32-point tile in the 34-point button, leaving room for the 2-point chosen outline.
        const QRectF tile(1, 1, 32, 32);
        QPainterPath shape;
        shape.addRoundedRect(tile, 8, 8);
        // Here the quaternary colour is taken at a further 40 %, which is about 6.4 % of the
        // window text.
        painter.fillPath(shape, CardStyle::withOpacity(quaternary(palette()), 0.4));
        // Read on every drawing, as the artwork may be replaced.
        if (const auto artwork = AvatarComposer::symbolImage(symbol_.key)) {
            QSizeF size = artwork->defaultSize();
            // The artwork keeps its aspect ratio within a 24-point area. A default size of 48 × 32
            // becomes 24 × 16, centred on (17, 17), so it is drawn at (5, 9).
            size.scale(tile.adjusted(4, 4, -4, -4).size(), Qt::KeepAspectRatio);
            artwork->render(&painter, QRectF(tile.center() - QPointF(size.width() / 2, size.height() / 2), size));
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(tile, Qt::AlignCenter, QStringLiteral("?"));
        }
        if (chosen_) {
            painter.setPen(QPen(Palette::accent(), 2));
            painter.drawPath(shape);
        }
        if (FocusRing::shownOn(*this))
            FocusRing::paint(painter, QRectF(tile).adjusted(3, 3, -3, -3), 5, palette().color(QPalette::WindowText));
    }

private:
    AvatarComposer::Symbol symbol_;
    bool chosen_ = false;
};

} // namespace

// The channel avatar as the sidebar draws it, 64 points.
class AvatarPreview final : public QWidget {
public:
    AvatarPreview(AvatarImages* images, QWidget* parent)
        : QWidget(parent)
        , images_(images)
    {
        setFixedSize(64, 64);
        setObjectName(QStringLiteral("avatarPreview"));
    }

    void show(const QString& name, const std::optional<QString>& icon)
    {
        // An empty name falls back to "A", so the painted avatar always has a letter to show.
        name_ = name.isEmpty() ? QStringLiteral("A") : name;
        icon_ = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const std::optional<std::string> icon = icon_ ? std::optional(icon_->toStdString()) : std::nullopt;
        // The section's own AvatarImages is passed along, so that paintAvatar can use the images
        // it holds for the icon text.
        InboxPainting::paintAvatar(painter, QRectF(rect()), name_.toStdString(), icon, false, images_);
    }

private:
    AvatarImages* images_;
    QString name_;
    std::optional<QString> icon_;
};

// images_ is a child of the section, so it lasts as long as the preview that paints with it.
AvatarPickerSection::AvatarPickerSection(const QString& channelName, std::optional<QString> icon, QWidget* parent)
    : QWidget(parent)
    , icon_(std::move(icon))
    , channelName_(channelName)
    , images_(new AvatarImages({}, nullptr, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    preview_ = new AvatarPreview(images_, this);
    row->addWidget(preview_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    row->addLayout(column, 1);

    auto* backgroundsRow = new QHBoxLayout;
    backgroundsRow->setSpacing(6);
    fillBox_ = new QCheckBox(QStringLiteral("채우기"), this);
    fillBox_->setObjectName(QStringLiteral("fill"));
    fillBox_->setFont(CardStyle::font(11));
    connect(fillBox_, &QCheckBox::toggled, this, &AvatarPickerSection::setFill);
    backgroundsRow->addWidget(fillBox_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(14);
    backgroundsRow->addWidget(divider);
    for (const AvatarComposer::Background& background : AvatarComposer::backgrounds()) {
        auto* swatch = new Swatch(background, this);
        // Each swatch captures its preset by value, so a click hands chooseBackground a copy.
        connect(swatch, &QAbstractButton::clicked, this, [this, background] { chooseBackground(background); });
        swatches_.push_back(swatch);
        backgroundsRow->addWidget(swatch);
    }
    backgroundsRow->addStretch(1);
    column->addLayout(backgroundsRow);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    int index = 0;
    for (const AvatarComposer::Symbol& symbol : AvatarComposer::symbols()) {
        auto* tile = new SymbolTile(symbol, this);
        connect(tile, &QAbstractButton::clicked, this, [this, key = symbol.key] { chooseSymbol(key); });
        tiles_.push_back(tile);
        // Eight columns: the 16 symbols fill two rows, and index 8 starts row 1 at column 0.
        grid->addWidget(tile, index / 8, index % 8);
        ++index;
    }
    // The stretch in the ninth column keeps the tiles packed to the left.
    grid->setColumnStretch(8, 1);
    column->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* uploadButton = new QPushButton(QStringLiteral("이미지 업로드…"), this);
    uploadButton->setObjectName(QStringLiteral("upload"));
    uploadButton->setFont(CardStyle::font(11.5));
    // With auto-default off, Enter pressed in an enclosing dialog does not trigger these buttons.
    uploadButton->setAutoDefault(false);
    connect(uploadButton, &QPushButton::clicked, this, &AvatarPickerSection::upload);
    buttons->addWidget(uploadButton);
    resetButton_ = new QPushButton(QStringLiteral("기본으로"), this);
    resetButton_->setObjectName(QStringLiteral("reset"));
    resetButton_->setFont(CardStyle::font(11.5));
    resetButton_->setAutoDefault(false);
    connect(resetButton_, &QPushButton::clicked, this, &AvatarPickerSection::reset);
    buttons->addWidget(resetButton_);
    errorLabel_ = CardStyle::plainLabel(QStringLiteral("이미지를 읽을 수 없거나 너무 큽니다."), 11, QFont::Normal,
                                        QColor(0xE5, 0x39, 0x35), this);
    errorLabel_->setObjectName(QStringLiteral("uploadError"));
    buttons->addWidget(errorLabel_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // When AvatarImages reports an image as ready, the preview repaints; qOverload selects the
    // no-argument update.
    connect(images_, &AvatarImages::imageReady, preview_, qOverload<>(&QWidget::update));
    // Sets the preview and the controls from the icon and name passed to the constructor.
    refresh();
}

void AvatarPickerSection::setIcon(std::optional<QString> icon)
{
    // The equality guard keeps iconChanged from firing when nothing changed.
    if (icon_ == icon)
        return;
    icon_ = std::move(icon);
    refresh();
    Q_EMIT iconChanged();
}

void AvatarPickerSection::setChannelName(const QString& name)
{
    channelName_ = name;
    refresh();
}

void AvatarPickerSection::chooseSymbol(const QString& key)
{
    selectedKey_ = key;
    // Choosing a symbol always re-renders. A background or fill change re-renders only while a
    // symbol is selected, so an uploaded picture is not replaced by one.
    rerender();
    refresh();
}

void AvatarPickerSection::chooseBackground(const AvatarComposer::Background& background)
{
    background_ = background;
    if (selectedKey_)
        rerender();
    refresh();
}

void AvatarPickerSection::setFill(bool fill)
{
    fill_ = fill;
    if (selectedKey_)
        rerender();
    refresh();
}

void AvatarPickerSection::rerender()
{
    // When the artwork cannot be rendered, the current icon is left unchanged.
    if (const auto text = AvatarComposer::render(*selectedKey_, background_, fill_))
        setIcon(*text);
}

void AvatarPickerSection::upload()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("이미지 (*.png *.jpg *.jpeg *.gif *.webp)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // The returned task is not awaited. The coroutine runs at once up to its first co_await, so
    // small files finish within this call.
    uploadFile(path);
}

QCoro::Task<> AvatarPickerSection::uploadFile(QString path)
{
    // The guard detects a section deleted while the encoding was still awaited.
    QPointer<AvatarPickerSection> self(this);
    // Each upload takes the next number, and only the latest one may apply its result. If A (1) is
    // still encoding on the pool when B (2) finishes, A's result is dropped because 1 ≠ 2.
    const quint64 upload = ++uploads_;
    std::optional<QString> text;
    // Files over 1 MiB are encoded on the global pool. A missing file reports size 0, stays on
    // this thread, and encodeUpload rejects it.
    if (QFileInfo(path).size() > AvatarComposer::backgroundUploadBytes) {
        // The path is captured by value, and encodeUpload touches no widget, so it can run off the
        // GUI thread.
        auto encoding = QtConcurrent::run(QThreadPool::globalInstance(), [path] { return AvatarComposer::encodeUpload(path); });
        text = co_await encoding;
    } else {
        text = AvatarComposer::encodeUpload(path);
    }
    if (!self || upload != uploads_)
        co_return; // gone, or a later upload was chosen
    if (text) {
        // Clearing the symbol stops later background or fill changes from re-rendering over the
        // uploaded picture.
        selectedKey_.reset();
        uploadError_ = false;
        setIcon(*text);
    } else {
        // A failed upload keeps the current icon and only shows the error.
        uploadError_ = true;
    }
    refresh();
}

void AvatarPickerSection::reset()
{
    // The background and fill choices are kept; only the symbol and the icon are cleared.
    selectedKey_.reset();
    setIcon(std::nullopt);
    refresh();
}

void AvatarPickerSection::refresh()
{
    preview_->show(channelName_, icon_);
    // With signals blocked, setting the checkbox does not call setFill again.
    fillBox_->blockSignals(true);
    fillBox_->setChecked(fill_);
    fillBox_->blockSignals(false);
    for (QAbstractButton* button : swatches_) {
        auto* swatch = static_cast<Swatch*>(button);
        // The defaulted equality compares the key, both colours and the transparent flag.
        swatch->setChosen(swatch->background() == background_);
    }
    for (QAbstractButton* button : tiles_) {
        auto* tile = static_cast<SymbolTile*>(button);
        tile->setChosen(selectedKey_ == tile->key());
    }
    // Reset is offered only while there is an icon to clear.
    resetButton_->setVisible(icon_.has_value());
    errorLabel_->setVisible(uploadError_);
}

} // namespace pelimo
