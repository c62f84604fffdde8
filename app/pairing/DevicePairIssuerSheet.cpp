/*
 * Presents the issuing side of device pairing in a dialog whose body is rebuilt by render()
 * whenever the store reports an issuer change, with one layout and one button row per IssuerPhase
 * kind. While a code waits, a one-second timer rewrites the countdown line from the phase's
 * expiry. Every render stops that timer, and only the waiting phase restarts it. Closing is
 * refused while approval runs, and a finish or a non-spontaneous hide calls withdraw(), which
 * cancels issuing with the store at most once per sheet. The approve and reject buttons send the
 * code captured when their row was built.
 */
#include "app/pairing/DevicePairIssuerSheet.h"

#include "app/common/LayoutItems.h"
#include "app/common/QtText.h"
#include "app/inbox/InboxPainting.h"
#include "app/pairing/DevicePairingStore.h"
#include "app/sheets/SheetParts.h"
#include "app/style/Palette.h"
#include "core/pairing/DevicePairingFlow.h"
#include "core/pairing/PairingQR.h"
#include "platform/qr/InviteQRImage.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace pelimo {

namespace {

// The current wall-clock time truncated to milliseconds, the Timestamp form that the countdown is
// computed against.
Timestamp now()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// The code on a light capsule of the accent colour.
QLabel* codeLabel(const QString& code, QWidget* parent)
{
    auto* label = SheetParts::label(code, 28, QFont::Bold, parent);
    label->setObjectName(QStringLiteral("pairingCode"));
    QFont font = label->font();
    // Monospace families in fallback order, so each character of the code takes the same width,
    // with 6 pixels of absolute spacing added between characters below.
    font.setFamilies({QStringLiteral("Noto Sans Mono CJK KR"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    label->setFont(font);
    QColor fill = Palette::accent();
    // The capsule is filled with the accent colour at 12% opacity. HexArgb keeps that alpha in the
    // style sheet, which a plain #RRGGBB name would drop.
    fill.setAlphaF(0.12f);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 24px; padding: 8px 22px; }")
                             .arg(Palette::accentDeep().name(), fill.name(QColor::HexArgb)));
    return label;
}

} // namespace

// content_ and buttons_ start without a parent until addContentAndButtons places them. render()
// fills them here and after each issuerChanged.
DevicePairIssuerSheet::DevicePairIssuerSheet(DevicePairingStore* store, QWidget* parent)
    : QDialog(parent)
    , store_(store)
    , content_(new QVBoxLayout)
    , buttons_(new QHBoxLayout)
    , tick_(new QTimer(this))
{
    setObjectName(QStringLiteral("devicePairIssuerSheet"));
    setWindowTitle(localizedText("다른 기기 추가"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    SheetParts::addContentAndButtons(this, content_, buttons_);

    // Ticks once a second, but only the waiting branch of render() starts it.
    tick_->setInterval(1000);
    connect(tick_, &QTimer::timeout, this, &DevicePairIssuerSheet::updateCountdown);
    connect(store_, &DevicePairingStore::issuerChanged, this, &DevicePairIssuerSheet::render);
    // However the sheet goes, the code goes with it.
    connect(this, &QDialog::finished, this, &DevicePairIssuerSheet::withdraw);
    // The first render uses the store's current phase, so a sheet opened mid-flow shows that phase
    // at once.
    render();
}

QString DevicePairIssuerSheet::countdownText() const
{
    // Empty text whenever the current phase has no countdown label.
    return countdown_ ? countdown_->text() : QString();
}

void DevicePairIssuerSheet::reject()
{
    // While the approval runs the sheet stays: its outcome is what the user waits for.
    if (store_->issuer().kind == IssuerPhase::Kind::approving)
        return;
    // Escape and the close button both arrive here, so the approving check above covers both.
    QDialog::reject();
}

void DevicePairIssuerSheet::closeEvent(QCloseEvent* event)
{
    // The title bar's close goes through closeEvent, not reject(), and so needs its own approving
    // check.
    if (store_->issuer().kind == IssuerPhase::Kind::approving) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void DevicePairIssuerSheet::hideEvent(QHideEvent* event)
{
    // A spontaneous hide, such as one from minimizing, keeps the code alive.
    QDialog::hideEvent(event);
    // Also when it goes with the window below it, not by its own buttons.
    if (!event->spontaneous())
        withdraw();
}

void DevicePairIssuerSheet::withdraw()
{
    // The timer is stopped on every call, including repeated ones after the cancel has already
    // gone out.
    tick_->stop();
    // finished and a non-spontaneous hide can both arrive for the same closing, and cancelled_
    // lets only the first one reach the store.
    if (cancelled_)
        return;
    cancelled_ = true;
    store_->cancelIssuing();
}

void DevicePairIssuerSheet::updateCountdown()
{
    // The phase is checked again because a tick can come after the store has moved on and before
    // render() has stopped the timer.
    if (countdown_ && store_->issuer().kind == IssuerPhase::Kind::waiting)
        countdown_->setText(qString(DevicePairingFlow::countdownText(store_->issuer().expiresAt, now())));
}

void DevicePairIssuerSheet::render()
{
    using Kind = IssuerPhase::Kind;
    const IssuerPhase& phase = store_->issuer();
    // Both layouts are emptied on every render, so nothing from the previous phase remains.
    clearLayout(*content_);
    clearLayout(*buttons_);
    // The old countdown label belonged to the cleared page. Until the waiting branch sets it
    // again, updateCountdown and countdownText see no label.
    countdown_ = nullptr;
    tick_->stop();

    auto* page = new QWidget(this);
    auto* stack = new QVBoxLayout(page);
    content_->addWidget(page);
    // Adds the widget centred horizontally in the page's column. Widgets added directly instead
    // fill the width.
    const auto centred = [stack](QWidget* widget) { stack->addWidget(widget, 0, Qt::AlignHCenter); };

    switch (phase.kind) {
    // The issuing and approving phases share one spinner layout and differ only in the caption.
    case Kind::issuing:
    case Kind::approving:
        stack->setSpacing(12);
        stack->setContentsMargins(28, 28, 28, 28);
        centred(SheetParts::spinner(page));
        centred(SheetParts::caption(phase.kind == Kind::issuing ? localizedText("코드를 만드는 중입니다…") : localizedText("연결하는 중입니다…"),
                                        12.5, page, true));
        break;
    case Kind::waiting: {
        stack->setSpacing(14);
        stack->setContentsMargins(24, 24, 24, 24);
        stack->addWidget(SheetParts::title(localizedText("다른 기기 추가"), 15, page));
        stack->addWidget(SheetParts::caption(
            localizedText("새 기기의 「설정 → 기기 관리 → 기존 기기에 연결」에서 이 QR을 스캔하거나 코드를 입력해 주십시오."), 11.5, page, true));
        // A null image means no QR is shown, and the typed code below still is.
        const QImage qr = InviteQRImage::image(qString(PairingQR::payload(phase.code)), 8);
        if (!qr.isNull()) {
            auto* frame = new QLabel(page);
            frame->setObjectName(QStringLiteral("pairingQR"));
            // Modules stay hard-edged squares: scaled without smoothing.
            const qreal dpr = devicePixelRatioF();
            // Scaled to qrSide times the device pixel ratio in device pixels, then tagged with
            // that ratio. At a ratio of 2, the pixmap is 2·qrSide pixels wide but laid out at
            // qrSide.
            QPixmap pixmap = QPixmap::fromImage(qr.scaled(int(qrSide * dpr), int(qrSide * dpr), Qt::IgnoreAspectRatio,
                                                          Qt::FastTransformation));
            pixmap.setDevicePixelRatio(dpr);
            frame->setPixmap(pixmap);
            // The frame is 22 pixels larger than the QR on each axis, which leaves 11 pixels of
            // white around it.
            frame->setFixedSize(qrSide + 22, qrSide + 22);
            frame->setAlignment(Qt::AlignCenter);
            QColor stroke = InboxPainting::quaternary(palette());
            frame->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid %1; border-radius: 12px; }")
                                     .arg(stroke.name(QColor::HexArgb)));
            centred(frame);
        }
        centred(codeLabel(qString(phase.code), page));
        countdown_ = SheetParts::caption(QString(), 11.5, page, true);
        countdown_->setObjectName(QStringLiteral("countdown"));
        // Digits of one width, so the line does not shift every second.
        QFont digits = countdown_->font();
        digits.setFamilies({QStringLiteral("Noto Sans Mono CJK KR"), QStringLiteral("DejaVu Sans Mono")});
        digits.setStyleHint(QFont::Monospace);
        countdown_->setFont(digits);
        stack->addWidget(countdown_);
        // Fills the line now rather than leaving it blank until the first tick one second later.
        updateCountdown();
        tick_->start();
        break;
    }
    case Kind::reviewing:
    case Kind::rejecting: {
        stack->setSpacing(12);
        stack->setContentsMargins(24, 24, 24, 24);
        centred(SheetParts::symbol("person.badge.plus", 30, Palette::accent(), page));
        auto* question =
            SheetParts::title(qString(DevicePairingFlow::approvalQuestion(DevicePairingFlow::elidedJoinerName(phase.joiner))), 15, page);
        question->setObjectName(QStringLiteral("approvalQuestion"));
        stack->addWidget(question);
        // The platform chip is added only when the phase names a platform.
        if (!phase.joinerPlatform.empty()) {
            auto* platform = SheetParts::caption(shownText(phase.joinerPlatform), 11.5, page, true);
            platform->setObjectName(QStringLiteral("joinerPlatform"));
            platform->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 9px; padding: 1px 8px; }")
                                        .arg(InboxPainting::separator(palette()).name(QColor::HexArgb)));
            platform->setWordWrap(false);
            centred(platform);
        }
        stack->addWidget(SheetParts::caption(
            localizedText("연결하면 두 기기가 같은 사람의 기기로 등록됩니다. 모르는 기기라면 거절해 주십시오."), 11.5, page, true));
        // A non-empty message here is shown as the refusal's error, in red, below the explanation.
        if (!phase.message.empty()) {
            auto* error = SheetParts::label(qString(phase.message), 12, QFont::Normal, page);
            error->setObjectName(QStringLiteral("rejectError"));
            error->setWordWrap(true);
            error->setAlignment(Qt::AlignHCenter);
            QPalette colours = error->palette();
            colours.setColor(QPalette::WindowText, SheetParts::red());
            error->setPalette(colours);
            stack->addWidget(error);
        }
        break;
    }
    // The approved and failed phases are plain status pages whose only button is close, added
    // below.
    case Kind::approved:
        stack->setContentsMargins(24, 24, 24, 24);
        SheetParts::addStatus(stack, page, "checkmark.circle.fill", Palette::success(), localizedText("연결되었습니다."),
                              localizedText("이제 두 기기가 같은 사람의 기기로 등록되었습니다."));
        break;
    case Kind::failed:
        stack->setContentsMargins(24, 24, 24, 24);
        SheetParts::addStatus(stack, page, "exclamationmark.triangle.fill", SheetParts::orange(), qString(phase.message),
                              QString());
        break;
    }

    // The button row.
    QHBoxLayout* row = SheetParts::addButtonRow(buttons_, this);
    // The row's parent widget, so the buttons created below belong to the bar that holds the row.
    QWidget* bar = row->parentWidget();
    const auto button = [bar](const QString& text, const char* name) {
        return SheetParts::rowButton(text, name, bar, true);
    };
    // Close is created for every phase and then shown, disabled or removed by the switch below.
    QPushButton* close = button(localizedText("닫기"), "closeButton");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    switch (phase.kind) {
    case Kind::reviewing:
    case Kind::rejecting: {
        // The code is copied out of the phase, so both buttons send the code that was on screen
        // even after the store's phase changes.
        const std::string code = phase.code;
        // When a message is present, the same button is relabelled for a retry, and its click
        // still calls reject with the code.
        QPushButton* refuse = button(phase.message.empty() ? localizedText("거절") : localizedText("다시 시도"), "rejectButton");
        QPushButton* link = SheetParts::prominentButton(localizedText("연결"), bar);
        link->setObjectName(QStringLiteral("approveButton"));
        link->setAutoDefault(false);
        // Return refuses: approving a device is never one key away.
        refuse->setDefault(true);
        refuse->setAutoDefault(true);
        connect(refuse, &QPushButton::clicked, this, [this, code] { store_->reject(code); });
        connect(link, &QPushButton::clicked, this, [this, code] { store_->approve(code); });
        // Both buttons are live only while reviewing. In the rejecting phase they stay visible but
        // disabled while the refusal runs.
        const bool live = phase.kind == Kind::reviewing;
        refuse->setEnabled(live);
        link->setEnabled(live);
        row->addWidget(refuse);
        row->addStretch(1);
        row->addWidget(link);
        // This row has no close button. It is hidden at once and deleted once control returns to
        // the event loop.
        close->hide();
        close->deleteLater();
        break;
    }
    case Kind::waiting:
    case Kind::issuing: {
        // Asks the store for another code, and the resulting issuer change re-renders this sheet.
        QPushButton* fresh = button(localizedText("새 코드"), "newCodeButton");
        connect(fresh, &QPushButton::clicked, this, [this] { store_->startIssuing(); });
        fresh->setAutoDefault(false);
        // Neither button becomes the Return target by focus, so a keypress does not discard the
        // code or close the sheet.
        close->setAutoDefault(false);
        row->addWidget(fresh);
        row->addStretch(1);
        row->addWidget(close);
        break;
    }
    case Kind::approving:
        // Disabled to match the approving checks in reject() and closeEvent, which would refuse
        // the close anyway.
        close->setEnabled(false);
        close->setAutoDefault(false);
        row->addStretch(1);
        row->addWidget(close);
        break;
    case Kind::approved:
    case Kind::failed:
        // Once the outcome is final, close is the default button and holds focus, so Return
        // dismisses the sheet.
        close->setDefault(true);
        row->addStretch(1);
        row->addWidget(close);
        close->setFocus();
        break;
    }
    // Wrapped lines need the height they take at the sheet's width.
    SheetParts::fitHeightToWidth(this);
}

} // namespace pelimo
