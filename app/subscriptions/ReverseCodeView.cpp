/*
 * Shows a pairing code this device issues and watches until it is redeemed. Showing the widget
 * starts a round, which issues a code or reuses one still valid; hiding it stops the round. Each
 * round takes a new generation number, and every coroutine compares its number with generation_
 * after each await and quits on a mismatch, so only the latest round changes the view. The phase
 * picks which status line the stacked widget shows, through applyPhase. A single-shot timer moves
 * a waiting code to expired at its expiry time, and once redeemed the phase never changes again.
 */
#include "app/subscriptions/ReverseCodeView.h"

#include "app/cards/CardStyle.h"
#include "app/model/AppModel.h"
#include "app/sheets/SheetParts.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "app/subscriptions/AddCodeController.h"
#include "app/subscriptions/OnPool.h"
#include "app/subscriptions/SheetStyle.h"
#include "core/api/APIClient.h"

#include <QCoroTimer>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pelimo {

namespace {

QDateTime toDateTime(const Timestamp& at)
{
    // The count is taken as milliseconds since the epoch, in UTC.
    return QDateTime::fromMSecsSinceEpoch(at.time_since_epoch().count(), Qt::UTC);
}

// A status line: a symbol and a text side by side, centred.
QWidget* statusLine(QWidget* parent, const QPixmap& symbol, QLabel* text)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addStretch(1);
    auto* icon = new QLabel(line);
    icon->setPixmap(symbol);
    row->addWidget(icon);
    text->setParent(line);
    row->addWidget(text);
    row->addStretch(1);
    return line;
}

// A filled dot in `color`, `size` logical pixels square.
QPixmap dot(int size, const QColor& color, qreal dpr)
{
    // Sized in device pixels and tagged with dpr, so it stays sharp: size 12 at dpr 2 gives a
    // 24×24 pixmap with a 9-pixel-wide circle; the 1.5 inset keeps the antialiased edge inside.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    return pixmap;
}

} // namespace

ReverseCodeView::ReverseCodeView(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , expiry_(new QTimer(this))
{
    using SheetStyle::Tone;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = SheetStyle::label(QStringLiteral("내 코드 보기"), 13.5, QFont::Bold, Tone::primary, this);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto* hint = SheetStyle::label(QStringLiteral("이 코드를 개발자 앱에 입력하면 연결됩니다."), 11.5, QFont::Normal,
                                   Tone::secondary, this, true);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);

    codeLabel_ = new QLabel(this);
    codeLabel_->setObjectName(QStringLiteral("pairingCode"));
    codeLabel_->setTextFormat(Qt::PlainText);
    codeLabel_->setAlignment(Qt::AlignCenter);
    codeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(36);
    mono.setBold(true);
    codeLabel_->setFont(mono);
    // The quaternary fill (text colour at 16 %) at 40 % opacity.
    const QColor fill = CardStyle::withOpacity(palette().color(QPalette::WindowText), 0.16 * 0.4);
    codeLabel_->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 16px; padding: 22px; }")
                                  .arg(fill.name(QColor::HexArgb)));
    column->addWidget(codeLabel_);

    status_ = new QStackedWidget(this);
    progress_ = new QProgressBar(status_);
    // A 0..0 range makes the bar an endless busy indicator for the loading phase.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(6);
    status_->addWidget(progress_);

    const qreal dpr = devicePixelRatioF();
    waiting_ = SheetStyle::label(QStringLiteral("연결 대기 중"), 12, QFont::Normal, Tone::secondary, this);
    // statusLine reparents waiting_ into its line, which is why applyPhase selects that line
    // through waiting_->parentWidget(); redeemed_ works the same way.
    status_->addWidget(statusLine(status_, dot(12, CardStyle::secondary(palette()), dpr), waiting_));
    redeemed_ = SheetStyle::label(QStringLiteral("연결되었습니다"), 12, QFont::Bold, Tone::primary, this);
    {
        QPalette pal = redeemed_->palette();
        pal.setColor(QPalette::WindowText, Palette::success());
        redeemed_->setPalette(pal);
    }
    status_->addWidget(statusLine(status_, SymbolIcons::pixmap("checkmark.circle.fill", 13, Palette::success(), dpr), redeemed_));
    failed_ = SheetStyle::label(QStringLiteral("코드 발급에 실패했습니다."), 12, QFont::Normal, Tone::error, status_, true);
    failed_->setAlignment(Qt::AlignHCenter);
    status_->addWidget(failed_);

    expired_ = new QWidget(status_);
    auto* expiredRow = new QHBoxLayout(expired_);
    expiredRow->setContentsMargins(0, 0, 0, 0);
    expiredRow->setSpacing(8);
    expiredRow->addStretch(1);
    expiredRow->addWidget(SheetStyle::label(QStringLiteral("만료되었습니다"), 12, QFont::Normal, Tone::secondary, expired_));
    auto* renew = SheetParts::plainButton(QStringLiteral("새 코드 받기"), expired_);
    renew->setObjectName(QStringLiteral("newCode"));
    renew->setFont(CardStyle::font(11.5));
    expiredRow->addWidget(renew);
    expiredRow->addStretch(1);
    status_->addWidget(expired_);
    column->addWidget(status_);
    column->addStretch(1);

    // stop bumps the generation and stops the timer; dropping code_ makes start issue a fresh code
    // instead of reusing the expired one.
    connect(renew, &QPushButton::clicked, this, [this] {
        stop();
        code_.reset();
        start();
    });
    expiry_->setSingleShot(true);
    connect(expiry_, &QTimer::timeout, this, [this] {
        // Acts only if the round is still waiting and the clock has truly passed the expiry.
        if (phase_ == Phase::waiting && expiredNow()) {
            ++generation_; // the status request in flight no longer counts
            setPhase(Phase::expired);
        }
    });
    applyPhase();
}

void ReverseCodeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    start();
}

void ReverseCodeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stop();
}

bool ReverseCodeView::expiredNow() const
{
    // An unset expiry never counts as expired.
    return expiresAt_.isValid() && QDateTime::currentDateTimeUtc() >= expiresAt_;
}

void ReverseCodeView::start()
{
    // Redeemed is final: showing the view again neither issues nor polls.
    if (phase_ == Phase::redeemed)
        return;
    const std::uint64_t generation = ++generation_;
    if (code_ && !expiredNow()) {
        // The code shown before is still valid: watch it again rather than issue another.
        setPhase(Phase::waiting);
        // The time left, floored at 0: 90 s left starts a 90000 ms timer, and a past expiry fires
        // at once.
        expiry_->start(std::max<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(expiresAt_)));
        pollStatus(generation);
        return;
    }
    code_.reset();
    expiresAt_ = QDateTime();
    setPhase(Phase::loading);
    // The task is dropped; its results land only if generation is still current.
    issueCode(generation);
}

void ReverseCodeView::stop()
{
    ++generation_;
    expiry_->stop();
}

QCoro::Task<> ReverseCodeView::issueCode(std::uint64_t generation)
{
    QPointer<ReverseCodeView> self(this);
    std::optional<PairingCreateResponse> issued;
    try {
        auto issuing = onPool(model_.pool(), [api = model_.api()] { return api->createPairingCode(); });
        issued = co_await issuing;
    } catch (...) {
    }
    // A hide, a renewal or a later showing has started another round, so this result is ignored.
    if (!self || generation != generation_)
        co_return;
    if (!issued) {
        setPhase(Phase::error);
        co_return;
    }
    code_ = QString::fromStdString(issued->code);
    expiresAt_ = toDateTime(issued->expiresAt);
    // A code that arrives already past its expiry is shown expired at once.
    if (expiredNow()) {
        setPhase(Phase::expired);
        co_return;
    }
    setPhase(Phase::waiting);
    expiry_->start(std::max<qint64>(0, QDateTime::currentDateTimeUtc().msecsTo(expiresAt_)));
    auto polling = pollStatus(generation);
    co_await polling;
}

// The local timer lives in the coroutine frame until it fires.
QCoro::Task<> ReverseCodeView::sleep(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

QCoro::Task<> ReverseCodeView::pollStatus(std::uint64_t generation)
{
    QPointer<ReverseCodeView> self(this);
    // One loop at a time: a loop of an older showing ends at its next generation check.
    while (self && generation == generation_ && phase_ == Phase::waiting && code_) {
        auto sleeping = sleep(pollIntervalMs_);
        co_await sleeping;
        if (!self || generation != generation_ || phase_ != Phase::waiting)
            co_return;
        std::optional<std::string> status;
        try {
            auto fetching = onPool(model_.pool(), [api = model_.api(), code = code_->toStdString()] {
                return api->fetchPairingCodeStatus(code).status;
            });
            status = co_await fetching;
        } catch (...) {
            // A failed request changes nothing; the next one follows.
        }
        if (!self || generation != generation_ || phase_ != Phase::waiting)
            co_return;
        // On redemption the timer stops and the subscriptions and inbox are refreshed, so the new
        // connection shows up.
        if (status && *status == "redeemed") {
            setPhase(Phase::redeemed);
            expiry_->stop();
            auto refreshing = AddCodeController::of(model_).refreshSubscriptionsAndInbox();
            co_await refreshing;
            co_return;
        }
        // Any other word (a failed request included) keeps the code waiting: only the code's own
        // expiry, as issued, ends it here.
        if (expiredNow()) {
            setPhase(Phase::expired);
            co_return;
        }
    }
}

void ReverseCodeView::setPhase(Phase phase)
{
    // The same phase is still re-applied, so a new code text appears, but phaseChanged is emitted
    // only for a real change.
    if (phase_ == phase) {
        applyPhase();
        return;
    }
    phase_ = phase;
    applyPhase();
    Q_EMIT phaseChanged();
}

void ReverseCodeView::applyPhase()
{
    codeLabel_->setText(code_ ? *code_ : QStringLiteral("······"));
    // Defaults to the progress bar, which is the loading phase's line.
    QWidget* line = progress_;
    switch (phase_) {
    case Phase::loading:
        break;
    case Phase::waiting:
        line = waiting_->parentWidget();
        break;
    case Phase::redeemed:
        line = redeemed_->parentWidget();
        break;
    case Phase::error:
        line = failed_;
        break;
    case Phase::expired:
        line = expired_;
        break;
    }
    status_->setCurrentWidget(line);
    // An expired code is shown struck through, so nobody types it any more.
    QFont f = codeLabel_->font();
    f.setStrikeOut(phase_ == Phase::expired);
    codeLabel_->setFont(f);
}

} // namespace pelimo
