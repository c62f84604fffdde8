/*
 * Builds the joining dialog as a mirror of the store's joiner phase. On construction it marks the
 * joiner side as watched and re-renders on every joinerChanged, so each phase change rebuilds the
 * page and button row from scratch. The typed code lives in code_, not in the field, so it
 * survives those rebuilds. submit hands a full-length code to the store, which then drives the
 * phases. leave runs once, from either finished or a non-spontaneous hide: it drops the watch and
 * resets the joiner unless the store is still following a request.
 */
#include "app/pairing/DevicePairJoinerSheet.h"

#include "app/common/LayoutItems.h"
#include "app/common/QtText.h"
#include "app/inbox/InboxPainting.h"
#include "app/pairing/DevicePairingStore.h"
#include "app/sheets/SheetParts.h"
#include "app/style/Palette.h"
#include "core/pairing/PairingQR.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// Both submit and the enabling of "연결 요청" compare against this length, so a shorter code never
// reaches the store from this sheet.
constexpr int codeLength = 6;

} // namespace

DevicePairJoinerSheet::DevicePairJoinerSheet(DevicePairingStore* store, QWidget* parent)
    : QDialog(parent)
    , store_(store)
    , content_(new QVBoxLayout)
    , buttons_(new QHBoxLayout)
{
    setObjectName(QStringLiteral("devicePairJoinerSheet"));
    setWindowTitle(localizedText("기존 기기에 연결"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    SheetParts::addContentAndButtons(this, content_, buttons_);

    // Watching is set before any submission can start, so concludeJoiner writes outcomes into the
    // joiner phase for this sheet instead of announcing them through joinerConcluded and resetting
    // to entering.
    store_->setJoinerWatched(true);
    connect(store_, &DevicePairingStore::joinerChanged, this, &DevicePairJoinerSheet::render);
    // finished fires for every way the dialog ends; leave's left_ guard keeps this path and
    // hideEvent from running it twice.
    connect(this, &QDialog::finished, this, &DevicePairJoinerSheet::leave);
    render();
}

void DevicePairJoinerSheet::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Only hides the application itself causes (hide(), close, done) end the sheet; spontaneous
    // hides from the window system, such as minimising, leave the request watched.
    if (!event->spontaneous())
        leave();
}

void DevicePairJoinerSheet::leave()
{
    // left_ makes leave idempotent, since both finished and hideEvent reach it when the dialog
    // closes.
    if (left_)
        return;
    left_ = true;
    store_->setJoinerWatched(false);
    // While the store still follows a submitted request, the phase is left for the store to
    // conclude and announce; in every other phase the joiner side goes back to entering.
    if (!store_->joiner().following())
        store_->resetJoiner();
}

void DevicePairJoinerSheet::submit()
{
    // Shared by the field's Return and the button; a shorter code is silently ignored, and the
    // store still checks the code itself and may answer with a failed phase.
    if (code_.size() == codeLength)
        store_->submitJoin(code_.toStdString());
}

void DevicePairJoinerSheet::render()
{
    using Kind = JoinerPhase::Kind;
    const JoinerPhase& phase = store_->joiner();
    clearLayout(*content_);
    clearLayout(*buttons_);
    // codeField() returns nullptr in every phase but entering, since only that branch creates a
    // field.
    field_ = nullptr;

    auto* page = new QWidget(this);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(24, 24, 24, 24);
    content_->addWidget(page);
    const auto centred = [stack](QWidget* widget) { stack->addWidget(widget, 0, Qt::AlignHCenter); };
    const auto status = [&](std::string_view symbolName, const QColor& color, const QString& title, const QString& line) {
        SheetParts::addStatus(stack, page, symbolName, color, title, line);
    };

    switch (phase.kind) {
    case Kind::entering: {
        stack->setSpacing(12);
        stack->addWidget(SheetParts::title(localizedText("기존 기기에 연결"), 15, page));
        stack->addWidget(SheetParts::caption(
            localizedText("기존 기기의 「설정 → 기기 관리 → 다른 기기 추가」에 표시된 6자 코드를 입력해 주십시오."), 11.5, page, true));
        // Seeding the field with code_ keeps what was typed across re-renders.
        field_ = new QLineEdit(code_, page);
        field_->setObjectName(QStringLiteral("codeField"));
        QFont font = InboxPainting::font(26, QFont::Bold);
        font.setFamilies({QStringLiteral("Noto Sans Mono CJK KR"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        font.setStyleHint(QFont::Monospace);
        field_->setFont(font);
        field_->setAlignment(Qt::AlignCenter);
        field_->setFixedWidth(200);
        QColor fill = InboxPainting::quaternary(palette());
        // The fill keeps 40 % of the palette colour's opacity: an alpha of 1.0 becomes 0.4.
        fill.setAlphaF(fill.alphaF() * 0.4f);
        field_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 10px; padding: 8px 0; }")
                                  .arg(fill.name(QColor::HexArgb)));
        connect(field_, &QLineEdit::textChanged, this, [this](const QString& typed) {
            // code_ takes the normalized text; when it differs from what was typed, the field is
            // rewritten under a QSignalBlocker so this handler is not re-entered by its own
            // setText.
            const QString normal = qString(PairingQR::normalizeCode(typed.toStdString()));
            code_ = normal;
            if (normal != typed) {
                const QSignalBlocker quiet(field_);
                field_->setText(normal);
            }
            // The button is looked up by object name because it is built later in render; when the
            // field is first filled from code_ the handler is not yet connected, so the lookup
            // only runs once the button exists.
            if (auto* send = findChild<QPushButton*>(QStringLiteral("submitButton")))
                send->setEnabled(code_.size() == codeLength);
        });
        // The field's own Return hands the code over, as "연결 요청" does.
        connect(field_, &QLineEdit::returnPressed, this, &DevicePairJoinerSheet::submit);
        centred(field_);
        field_->setFocus();
        break;
    }
    case Kind::submitting:
        status({}, QColor(), localizedText("요청을 보내는 중입니다…"), QString());
        break;
    case Kind::waiting:
        status({}, QColor(), localizedText("기존 기기에서 승인해 주십시오."), localizedText("기존 기기 화면에 연결 여부를 묻는 안내가 떴습니다."));
        break;
    case Kind::approved:
        status("checkmark.circle.fill", Palette::success(), localizedText("연결되었습니다."), localizedText("이제 두 기기가 같은 사람의 기기로 등록되었습니다."));
        break;
    case Kind::rejected:
        status("hand.raised.fill", SheetParts::orange(), localizedText("기존 기기에서 거절했습니다."),
               localizedText("다시 시도하려면 기존 기기에서 새 코드를 받아 주십시오."));
        break;
    case Kind::failed:
        status("exclamationmark.triangle.fill", SheetParts::orange(), qString(phase.message), QString());
        break;
    }

    QHBoxLayout* row = SheetParts::addButtonRow(buttons_, this);
    QWidget* bar = row->parentWidget();
    const auto button = [bar](const QString& text, const char* name) {
        return SheetParts::rowButton(text, name, bar, false);
    };
    switch (phase.kind) {
    case Kind::entering: {
        QPushButton* cancel = button(localizedText("취소"), "cancelButton");
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        QPushButton* send = SheetParts::prominentButton(localizedText("연결 요청"), bar);
        send->setObjectName(QStringLiteral("submitButton"));
        // The enabled state is recomputed from code_ because the button row is rebuilt on every
        // phase change.
        send->setEnabled(code_.size() == codeLength);
        send->setDefault(true);
        connect(send, &QPushButton::clicked, this, &DevicePairJoinerSheet::submit);
        row->addStretch(1);
        row->addWidget(cancel);
        row->addWidget(send);
        break;
    }
    case Kind::submitting:
    case Kind::waiting: {
        // Closing does not withdraw the request (the service has no way to); it is followed on.
        QPushButton* cancel = button(localizedText("닫기"), "cancelButton");
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        row->addStretch(1);
        row->addWidget(cancel);
        break;
    }
    case Kind::approved: {
        QPushButton* close = button(localizedText("닫기"), "closeButton");
        close->setDefault(true);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        row->addStretch(1);
        row->addWidget(close);
        break;
    }
    case Kind::rejected:
    case Kind::failed: {
        QPushButton* again = button(localizedText("다시 입력"), "retryButton");
        connect(again, &QPushButton::clicked, this, [this] {
            // code_ is cleared before the reset so the entering page the reset leads to starts
            // with an empty field.
            code_.clear();
            store_->resetJoiner();
        });
        QPushButton* close = button(localizedText("닫기"), "closeButton");
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        row->addWidget(again);
        row->addStretch(1);
        row->addWidget(close);
        break;
    }
    }
    // Wrapped lines need the height they take at the sheet's width.
    SheetParts::fitHeightToWidth(this);
}

} // namespace pelimo
