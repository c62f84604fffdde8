/*
 * Builds the add-code sheet and drives its requests. A two-segment picker switches a stacked
 * widget between the code entry page and a ReverseCodeView that is made on first use. A third
 * page, the identifier panel, takes over once a code's result asks for an identifier. Most state
 * changes go through refresh(), which reads busy_, errorMsg_, idEntry_, requiredDupMessage_ and
 * keepDefault_, sets the pages, labels and buttons from them, and emits stateChanged. Each submit
 * sets busy_, refreshes, and starts a coroutine that calls AddCodeController or the model's
 * identifier editor. After every co_await, each coroutine checks a QPointer to the sheet, because
 * the sheet can close while a request runs.
 */
#include "app/subscriptions/AddCodeDialog.h"

#include "app/cards/CardStyle.h"
#include "app/common/Confirmation.h"
#include "app/common/QtText.h"
#include "app/common/ScreenFit.h"
#include "app/model/AppModel.h"
#include "app/model/ExternalIDEditorModel.h"
#include "app/sheets/SheetParts.h"
#include "app/style/Palette.h"
#include "app/style/Theme.h"
#include "app/subscriptions/AddCodeController.h"
#include "app/subscriptions/ReverseCodeView.h"
#include "app/subscriptions/SheetStyle.h"
#include "core/api/APIError.h"
#include "core/codes/CodeRules.h"
#include "core/codes/ExternalID.h"
#include "core/codes/FailureText.h"
#include "core/device/DeviceStore.h"
#include "core/settings/KeyValueStore.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelimo {

namespace {

using SheetStyle::Tone;

// Passed to setFixedWidth, so only the sheet's height follows its content.
constexpr int sheetWidth = 380;
// Bounds on what the fields hold, far above any real code or identifier.
constexpr int maxCodeLength = 256;
constexpr int maxIdentifierLength = 1024;

// Shown in the panel when the identifier is taken in a channel that requires unique identifiers,
// next to the release request button; continueDuplicate also uses it as the error for a blocked
// bind.
const QString requiredDuplicateText = QStringLiteral(
    "이미 등록된 아이디입니다. 이전 기기에서 구독을 해제하면 바로 다시 가입할 수 있습니다. 그 기기를 쓸 수 없다면 "
    "운영자에게 해제를 요청하십시오.");
// Replaces requiredDuplicateText in the same label once the release request is sent, so the
// release button stays visible, because it follows requiredDupMessage_.
const QString releaseSentText = QStringLiteral("요청을 보냈습니다. 운영자가 승인하면 이 채널에 자동으로 가입됩니다.");

// Hides the label on nullopt rather than leaving an empty line; an engaged but empty string still
// shows the label.
void showOptional(QLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

} // namespace

AddCodeDialog::AddCodeDialog(AppModel& model, QWidget* parent)
    : QDialog(parent)
    , model_(model)
{
    setWindowTitle(QStringLiteral("코드 추가"));
    // Window-modal: only the parent window is blocked, not the whole application.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 20);
    outer->setSpacing(16);
    // The tabs and their pages scroll where the screen is too short for them; the sheet grows and
    // shrinks with them, the closing row stays in sight.
    auto* form = new QWidget(this);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 0);
    column->setSpacing(16);
    // Stretch 1 gives the scroll area all the spare height, so the divider and closing row sit at
    // the bottom.
    outer->addWidget(SheetParts::formScroll(form, this), 1);
    ScreenFit::followContent(this);

    // The tab picker: two segments side by side.
    auto* picker = new QFrame(this);
    picker->setObjectName(QStringLiteral("tabPicker"));
    // The chosen tab in the accent, as the settings' theme segments: a lighter segment on the
    // faint track hardly showed on the dark palette.
    Theme::follow(picker, [picker] {
        const QColor track = CardStyle::withOpacity(QApplication::palette().color(QPalette::WindowText), 0.08);
        picker->setStyleSheet(QStringLiteral("#tabPicker { background: %1; border-radius: 7px; }"
                                             "#tabPicker QToolButton { border: none; border-radius: 5px; padding: 4px 10px; }"
                                             "#tabPicker QToolButton:checked { background: %2; color: %3; }")
                                  .arg(track.name(QColor::HexArgb), Palette::accent().name(), Palette::ink().name()));
    });
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(2);
    tabs_ = new QButtonGroup(this);
    tabs_->setExclusive(true);
    enterTab_ = new QToolButton(picker);
    enterTab_->setObjectName(QStringLiteral("enterTab"));
    reverseTab_ = new QToolButton(picker);
    reverseTab_->setObjectName(QStringLiteral("reverseTab"));
    // The button ids 0 and 1 are the tab_ values: idClicked passes them straight to setTab, and
    // refresh looks up the checked button by tab_.
    int index = 0;
    for (auto [button, text] : {std::pair{enterTab_, QStringLiteral("코드 입력")}, std::pair{reverseTab_, QStringLiteral("내 코드 보기")}}) {
        button->setText(text);
        button->setCheckable(true);
        button->setFont(CardStyle::font(12));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tabs_->addButton(button, index++);
        segments->addWidget(button);
    }
    enterTab_->setChecked(true);
    connect(tabs_, &QButtonGroup::idClicked, this, &AddCodeDialog::setTab);
    column->addWidget(picker);

    // The pages are stacked as enter, then panel; setTab appends the reverse view later, so
    // refresh picks pages by widget, never by index.
    pages_ = new QStackedWidget(this);
    enterPage_ = new QWidget(pages_);
    buildEnterCode(enterPage_);
    pages_->addWidget(enterPage_);
    panelPage_ = new QWidget(pages_);
    buildPanel(panelPage_);
    pages_->addWidget(panelPage_);
    column->addWidget(pages_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette dividerPalette = divider->palette();
    // The divider colour is taken once, here, from the palette the sheet has at construction.
    dividerPalette.setColor(QPalette::WindowText, CardStyle::separator(palette()));
    divider->setPalette(dividerPalette);
    outer->addWidget(divider);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(20, 0, 20, 0);
    bottom->addStretch(1);
    auto* close = SheetParts::plainButton(QStringLiteral("닫기"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Reject works even while busy_; a running coroutine finds the QPointer null and stops
    // touching the sheet.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);
    outer->addLayout(bottom);

    // Sets the connect button's initial state: disabled while the field normalises to nothing.
    refresh();
    codeField_->setFocus();
}

void AddCodeDialog::buildEnterCode(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(SheetStyle::label(QStringLiteral("코드 입력"), 13.5, QFont::Bold, Tone::primary, page));
    column->addWidget(SheetStyle::label(QStringLiteral("구독 코드 또는 6자리 페어링 코드를 입력하세요."), 11.5, QFont::Normal,
                                        Tone::secondary, page, true));
    column->addSpacing(2);

    codeField_ = new QLineEdit(page);
    codeField_->setObjectName(QStringLiteral("codeField"));
    codeField_->setPlaceholderText(QStringLiteral("● ● ● ● ● ●"));
    // Input beyond the limit is cut off by the field itself, before normalisation.
    codeField_->setMaxLength(maxCodeLength);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(18);
    codeField_->setFont(mono);
    codeField_->setAlignment(Qt::AlignCenter);
    codeField_->setMinimumHeight(38);
    // What is typed stays as typed; the code is normalised once, when it is sent. A failure told
    // about the code that was sent goes once the code is edited.
    connect(codeField_, &QLineEdit::textChanged, this, [this] {
        // While a request runs, the message is left alone; the request's outcome replaces it when
        // it ends.
        if (!busy_)
            errorMsg_.reset();
        refresh();
    });
    column->addWidget(codeField_);

    connectButton_ = SheetStyle::prominentButton(QStringLiteral("연결"), page);
    connectButton_->setObjectName(QStringLiteral("connectButton"));
    connect(connectButton_, &QPushButton::clicked, this, &AddCodeDialog::submitCode);
    // Return in the code field is the field's own action: it sends the code, as "연결" does.
    connect(codeField_, &QLineEdit::returnPressed, this, &AddCodeDialog::submitCode);
    column->addWidget(connectButton_);

    // Filled from errorMsg_ by refresh, and hidden whenever the identifier panel is up.
    codeError_ = SheetStyle::label(QString(), 12, QFont::Normal, Tone::error, page, true);
    codeError_->setObjectName(QStringLiteral("codeError"));
    column->addWidget(codeError_);

    auto* footnote = SheetStyle::label(QStringLiteral("6자리 = 페어링(계정 연결) · 그 외 = 구독 코드"), 11, QFont::Normal,
                                       Tone::secondary, page);
    footnote->setAlignment(Qt::AlignHCenter);
    column->addWidget(footnote);
    column->addStretch(1);
}

void AddCodeDialog::buildPanel(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Text set by refresh, depending on whether the channel requires the identifier.
    panelTitle_ = SheetStyle::label(QString(), 13.5, QFont::Bold, Tone::primary, page, true);
    panelTitle_->setObjectName(QStringLiteral("panelTitle"));
    column->addWidget(panelTitle_);
    // The channel's own question, as the service sent it: plain text.
    panelPrompt_ = SheetStyle::label(QString(), 11.5, QFont::Normal, Tone::secondary, page, true);
    panelPrompt_->setObjectName(QStringLiteral("panelPrompt"));
    column->addWidget(panelPrompt_);

    idField_ = new QLineEdit(page);
    idField_->setObjectName(QStringLiteral("idField"));
    idField_->setPlaceholderText(QStringLiteral("name@example.com"));
    idField_->setFont(CardStyle::font(13));
    idField_->setMaxLength(maxIdentifierLength);
    idField_->setMinimumHeight(30);
    connect(idField_, &QLineEdit::textChanged, this, &AddCodeDialog::identifierEdited);
    column->addWidget(idField_);
    // The hint's text is fixed to the tooLong message, and refresh only toggles its visibility;
    // other failed checks disable the button without a hint.
    idHint_ = SheetStyle::label(qString(ExternalID::checkMessage(ExternalID::Check::tooLong)), 11, QFont::Normal, Tone::error, page);
    idHint_->setObjectName(QStringLiteral("idHint"));
    column->addWidget(idHint_);

    keepDefaultBox_ = new QCheckBox(QStringLiteral("앞으로도 이 아이디 계속 사용"), page);
    keepDefaultBox_->setObjectName(QStringLiteral("keepDefault"));
    keepDefaultBox_->setFont(CardStyle::font(11.5));
    // keepDefault_ is the value that counts and the box mirrors it; refresh writes it back only
    // when they differ, so this handler only emits and does not refresh.
    connect(keepDefaultBox_, &QCheckBox::toggled, this, [this](bool on) {
        keepDefault_ = on;
        Q_EMIT stateChanged();
    });
    column->addWidget(keepDefaultBox_);

    panelError_ = SheetStyle::label(QString(), 12, QFont::Normal, Tone::error, page, true);
    panelError_->setObjectName(QStringLiteral("panelError"));
    column->addWidget(panelError_);

    requiredDupLabel_ = SheetStyle::label(QString(), 11.5, QFont::Normal, Tone::error, page, true);
    requiredDupLabel_->setObjectName(QStringLiteral("requiredDupMessage"));
    column->addWidget(requiredDupLabel_);
    // Shown by refresh only while requiredDupMessage_ holds a value.
    releaseButton_ = SheetParts::plainButton(QStringLiteral("운영자에게 해제 요청 보내기"), page);
    releaseButton_->setObjectName(QStringLiteral("releaseButton"));
    connect(releaseButton_, &QPushButton::clicked, this, &AddCodeDialog::requestRelease);
    column->addWidget(releaseButton_, 0, Qt::AlignLeft);

    idButton_ = SheetStyle::prominentButton(QString(), page);
    idButton_->setObjectName(QStringLiteral("idButton"));
    // A plain press never confirms a duplicate; showPanelDuplicate calls submitID(true) for that.
    connect(idButton_, &QPushButton::clicked, this, [this] { submitID(false); });
    column->addWidget(idButton_);

    skipButton_ = SheetParts::plainButton(QStringLiteral("건너뛰기"), page);
    skipButton_->setObjectName(QStringLiteral("skipButton"));
    skipButton_->setFont(CardStyle::font(11.5));
    skipButton_->setFlat(true);
    // Accepting closes the sheet with no identifier bound; refresh shows this button only when the
    // identifier is optional.
    connect(skipButton_, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(skipButton_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void AddCodeDialog::setTab(int tab)
{
    if (idEntry_)
        return; // the identifier panel stays until the sheet closes
    // Any id other than 1 falls back to 0, so a stray value lands on the entry tab.
    tab_ = tab == 1 ? 1 : 0;
    if (tab_ == 1 && !reverse_) {
        // Made on first showing and kept: its code stays valid for the life of the sheet.
        reverse_ = new ReverseCodeView(model_, pages_);
        pages_->addWidget(reverse_);
    }
    refresh();
}

// Derives the state of every widget from the members; call it after any member change. Example:
// with busy_ true and idEntry_ set, idButton_ reads "연결 중…" and is disabled, the release button is
// disabled, and both tab buttons stay disabled for as long as idEntry_ is set.
void AddCodeDialog::refresh()
{
    // Keeps the checked segment in step with tab_, which setTab may have clamped.
    tabs_->button(tab_)->setChecked(true);
    enterTab_->setEnabled(!idEntry_);
    reverseTab_->setEnabled(!idEntry_);
    if (idEntry_)
        pages_->setCurrentWidget(panelPage_);
    else if (tab_ == 1 && reverse_)
        pages_->setCurrentWidget(reverse_);
    else
        pages_->setCurrentWidget(enterPage_);

    connectButton_->setText(busy_ ? QStringLiteral("연결 중…") : QStringLiteral("연결"));
    // Uses the same normalisation that submitCode sends, so the button is enabled exactly when a
    // click would send something.
    connectButton_->setEnabled(!busy_ && !SubscribeCode::normalize(codeField_->text().toStdString()).empty());
    showOptional(codeError_, idEntry_ ? std::nullopt : errorMsg_);

    if (idEntry_) {
        const bool required = idEntry_->required;
        panelTitle_->setText(required ? QStringLiteral("이 채널은 아이디 입력이 필요합니다")
                                      : QStringLiteral("아이디를 입력하면 채널이 나를 알아볼 수 있습니다"));
        // A prompt sent by the channel goes through shownText; without one, the default advice is
        // shown.
        panelPrompt_->setText(idEntry_->prompt ? shownText(*idEntry_->prompt) : QStringLiteral("이메일 주소 사용을 권장합니다"));
        // One check drives both the hint (tooLong only) and the button (ok only), so an identifier
        // that fails another way just disables the button.
        const ExternalID::Check check = ExternalID::check(idField_->text().toStdString());
        idHint_->setVisible(check == ExternalID::Check::tooLong);
        idButton_->setText(busy_ ? QStringLiteral("연결 중…") : required ? QStringLiteral("이 아이디로 구독") : QStringLiteral("확인"));
        idButton_->setEnabled(!busy_ && check == ExternalID::Check::ok);
        skipButton_->setVisible(!required);
        showOptional(panelError_, errorMsg_);
        showOptional(requiredDupLabel_, requiredDupMessage_);
        releaseButton_->setVisible(requiredDupMessage_.has_value());
        releaseButton_->setEnabled(!busy_);
        // Only sets the box when it differs, so toggled fires only for a real change.
        if (keepDefaultBox_->isChecked() != keepDefault_)
            keepDefaultBox_->setChecked(keepDefault_);
    } else {
        idHint_->hide();
        panelError_->hide();
        requiredDupLabel_->hide();
        releaseButton_->hide();
    }
    Q_EMIT stateChanged();
}

// ---- Entering a code --------------------------------------------------------------------------

void AddCodeDialog::submitCode()
{
    // Normalised once, here; the normalised form is what goes to the controller, while the field
    // keeps what was typed.
    const QString code = QString::fromStdString(SubscribeCode::normalize(codeField_->text().toStdString()));
    if (busy_ || code.isEmpty())
        return;
    busy_ = true;
    refresh();
    // The returned task is dropped: the coroutine carries on by itself and reports back through
    // members and refresh.
    runSubmitCode(code);
}

QCoro::Task<> AddCodeDialog::runSubmitCode(QString code)
{
    QPointer<AddCodeDialog> self(this);
    // Classified only to pick the failure wording: a pairing code's APIError goes through
    // redeemError, any other through subscribeError; a code that classify rejects counts as not
    // pairing.
    const auto route = AddCodeRoute::classify(code.toStdString());
    const bool pairing = route && route->kind == AddCodeRoute::Kind::pairing;
    std::optional<AddCodeResult> result;
    QString error;
    try {
        auto adding = AddCodeController::of(model_).addCode(code);
        result = co_await adding;
    } catch (const APIError& e) {
        error = qString(pairing ? FailureText::redeemError(e) : FailureText::subscribeError(e));
    } catch (const DeviceStoreError&) {
        error = qString(FailureText::keyringRefused());
    } catch (const EmptyCodeError&) {
        error = QStringLiteral("코드를 입력하세요.");
    } catch (...) {
        error = qString(FailureText::generic());
    }
    // The sheet closed meanwhile: none of its members may be touched, but whatever the controller
    // changed stays.
    if (!self)
        co_return;
    busy_ = false;
    // A done result has already accepted the sheet in handleResult, so no refresh follows; the
    // other kinds refresh to show the panel or keep the entry page.
    if (result) {
        handleResult(*result);
        if (result->kind == AddCodeResult::Kind::done)
            co_return;
    } else {
        errorMsg_ = error;
    }
    refresh();
}

void AddCodeDialog::handleResult(const AddCodeResult& result)
{
    switch (result.kind) {
    // Switches to the identifier panel for good. The saved default identifier prefills the field
    // with its signals blocked, so identifierEdited does not run for the prefill and keepDefault_
    // stays on.
    case AddCodeResult::Kind::needsExternalID: {
        idEntry_ = result;
        const std::optional<std::string> stored = model_.defaults().string(ExternalID::defaultKey);
        keepDefault_ = true;
        errorMsg_.reset();
        {
            const QSignalBlocker blocker(idField_);
            idField_->setText(stored ? qString(*stored) : QString());
        }
        refresh();
        idField_->setFocus();
        break;
    }
    case AddCodeResult::Kind::duplicateConfirm:
        // The saved default identifier was already taken; the subscription id and identifier are
        // kept for the confirmation's handler. A missing subscription id becomes an empty string.
        silentDup_ = std::pair(result.subscriptionID.value_or(std::string()), result.externalID);
        refresh();
        showSilentDuplicate();
        break;
    case AddCodeResult::Kind::done:
        accept();
        break;
    }
}

// Shared by both duplicate paths. The box deletes itself when closed and is window-modal over the
// sheet; the object names tell the two questions and their buttons apart.
Confirmation AddCodeDialog::duplicateQuestion(const QString& objectName)
{
    const Confirmation question = confirmation(this, QMessageBox::Question, QStringLiteral("이미 등록된 아이디입니다"),
                                               QStringLiteral("이미 등록된 아이디입니다"),
                                               QStringLiteral("본인의 다른 기기라면 계속하십시오."),
                                               QStringLiteral("계속"), QStringLiteral("취소"));
    question.box->setObjectName(objectName);
    question.box->setAttribute(Qt::WA_DeleteOnClose);
    question.box->setWindowModality(Qt::WindowModal);
    question.act->setObjectName(QStringLiteral("continue"));
    question.safe->setObjectName(QStringLiteral("cancel"));
    return question;
}

// The saved default identifier is taken in an "optional" channel: the subscription exists; "계속"
// binds the identifier with the duplicate confirmed, "취소" closes the sheet without one.
void AddCodeDialog::showSilentDuplicate()
{
    const Confirmation question = duplicateQuestion(QStringLiteral("silentDuplicate"));
    QMessageBox* box = question.box;
    connect(box, &QMessageBox::buttonClicked, this, [this, proceed = question.act](QAbstractButton* button) {
        // The pending pair is copied and cleared before acting, so it is used at most once; any
        // button other than "계속" rejects the sheet.
        const auto pending = silentDup_;
        silentDup_.reset();
        if (button == proceed && pending)
            continueDuplicate(pending->first, pending->second);
        else
            reject();
    });
    box->open();
}

// Binds through the model's ExternalIDEditorModel, not the controller, with the duplicate
// confirmed; the editor's step after submit tells the outcome, and the editor is guarded
// separately from the sheet.
QCoro::Task<> AddCodeDialog::continueDuplicate(std::string subscriptionID, std::string externalID)
{
    QPointer<AddCodeDialog> self(this);
    busy_ = true;
    errorMsg_.reset();
    refresh();
    QPointer<ExternalIDEditorModel> editor(&model_.idEditor());
    auto submitting = editor->submit(BindTarget{subscriptionID, std::nullopt}, externalID, true);
    co_await submitting;
    if (!editor || !self)
        co_return; // closed meanwhile: the step stays in the editor, where the settings window finds it
    const ExternalIDStep step = editor->step();
    if (step.kind == ExternalIDStep::Kind::done) {
        auto refreshing = model_.refreshSubscriptions();
        co_await refreshing;
        if (!self || !editor)
            co_return;
        // Re-read, because the step may have moved on while the refresh ran; if it is no longer
        // done, control falls through and refresh shows the sheet again, not busy.
        if (editor->step().kind == ExternalIDStep::Kind::done) {
            busy_ = false;
            accept();
            co_return;
        }
    } else {
        // Maps each failing step to a message in the panel error: the editor's own message, the
        // required-duplicate text for a blocked bind, or generic text.
        switch (step.kind) {
        case ExternalIDStep::Kind::error:
            errorMsg_ = step.message ? qString(*step.message) : qString(FailureText::generic());
            break;
        case ExternalIDStep::Kind::blockedRequired:
            errorMsg_ = requiredDuplicateText;
            break;
        default:
            errorMsg_ = qString(FailureText::generic());
            break;
        }
        // Shown here; the settings window need not show it again.
        editor->cancel();
    }
    busy_ = false;
    refresh();
}

// ---- The identifier panel ---------------------------------------------------------------------

void AddCodeDialog::identifierEdited(const QString& text)
{
    // Only a non-empty saved default can be departed from. Example: saved "a@x", typing "a@x1"
    // turns keepDefault_ off, and deleting back to "a@x" leaves it off; with nothing saved, the
    // flag is never changed here.
    const std::optional<std::string> stored = model_.defaults().string(ExternalID::defaultKey);
    if (stored && !stored->empty() && text.toStdString() != *stored)
        keepDefault_ = false; // and typing never turns it back on
    // A failure told about the identifier that was sent is out of date once it is edited.
    if (!busy_)
        errorMsg_.reset();
    refresh();
}

void AddCodeDialog::submitID(bool confirmDuplicate)
{
    // The same check refresh uses to enable the button, repeated so a stray call cannot send an
    // invalid or concurrent request.
    if (busy_ || !idEntry_ || ExternalID::check(idField_->text().toStdString()) != ExternalID::Check::ok)
        return;
    busy_ = true;
    errorMsg_.reset();
    requiredDupMessage_.reset();
    refresh();
    // idEntry_ supplies the code, the subscription id and the required flag; the identifier is
    // trimmed, and the same trimmed value is what may be saved as the default.
    runSubmitID(idEntry_->code, idEntry_->subscriptionID, idEntry_->required,
                ExternalID::trimmed(idField_->text().toStdString()), keepDefault_, confirmDuplicate);
}

// Takes its arguments by value, so later edits of the field or panel do not change this request.
QCoro::Task<> AddCodeDialog::runSubmitID(std::string code, std::optional<std::string> subscriptionID, bool required,
                                         std::string externalID, bool keep, bool confirmDuplicate)
{
    QPointer<AddCodeDialog> self(this);
    // Guarded on its own, since the success path keeps using the controller after the sheet may be
    // gone.
    QPointer<AddCodeController> controller(&AddCodeController::of(model_));
    std::optional<QString> error;
    bool duplicate = false;
    bool duplicateRequired = false;
    try {
        auto submitting = controller->submitExternalID(code, subscriptionID, externalID, confirmDuplicate);
        co_await submitting;
    } catch (const APIError& e) {
        // A duplicate blocks when either the service's mode says "required" or the panel already
        // knew the channel requires an identifier. Example: required false with mode "required"
        // still blocks and offers a release.
        if (e.code() == "external_id_duplicate") {
            duplicate = true;
            duplicateRequired = e.mode() == "required" || required;
        } else {
            // Subscribing reads 404 and 410 as an unknown or expired code; binding has no code.
            error = qString(subscriptionID ? FailureText::describe(std::make_exception_ptr(e)) : FailureText::subscribeError(e));
        }
    } catch (...) {
        error = qString(FailureText::generic());
    }
    // The success path runs even after the sheet closed, as long as the controller exists: the
    // default is saved if asked, and the refresh is awaited before accepting.
    if (!duplicate && !error) {
        // Bound: kept as the default when asked, and refreshed, whether or not the sheet is still open.
        if (controller) {
            if (keep)
                controller->saveExternalID(externalID);
            auto refreshing = controller->refreshSubscriptionsAndInbox();
            co_await refreshing;
        }
        if (self) {
            busy_ = false;
            accept();
        }
        co_return;
    }
    if (!self)
        co_return;
    busy_ = false;
    // A duplicate never sets errorMsg_; only other failures do, and a confirmable duplicate shows
    // nothing in the panel itself.
    if (duplicate && duplicateRequired)
        requiredDupMessage_ = requiredDuplicateText;
    else if (!duplicate)
        errorMsg_ = error;
    refresh();
    // Opened after refresh, so the panel already shows the cleared busy state behind the question.
    if (duplicate && !duplicateRequired)
        showPanelDuplicate();
}

void AddCodeDialog::showPanelDuplicate()
{
    const Confirmation question = duplicateQuestion(QStringLiteral("panelDuplicate"));
    QMessageBox* box = question.box;
    connect(box, &QMessageBox::buttonClicked, this, [this, proceed = question.act](QAbstractButton* button) {
        // Resubmits the field's current text with the duplicate confirmed; "취소" leaves the panel
        // as it is.
        if (button == proceed)
            submitID(true);
    });
    box->open();
}

void AddCodeDialog::requestRelease()
{
    if (busy_ || !idEntry_)
        return;
    busy_ = true;
    refresh();
    // Sends the trimmed field text, which is the refused identifier unless it was edited since.
    runRequestRelease(idEntry_->code, ExternalID::trimmed(idField_->text().toStdString()));
}

QCoro::Task<> AddCodeDialog::runRequestRelease(std::string code, std::string externalID)
{
    QPointer<AddCodeDialog> self(this);
    bool sent = false;
    // Any exception counts as not sent; the failure then goes to the panel error while
    // requiredDupMessage_ still holds the duplicate text.
    try {
        auto sending = AddCodeController::of(model_).requestRelease(code, externalID);
        co_await sending;
        sent = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    busy_ = false;
    if (sent)
        requiredDupMessage_ = releaseSentText;
    else
        errorMsg_ = qString(FailureText::releaseFailed());
    refresh();
}

} // namespace pelimo
