/*
 * Builds three account dialogs (log-in, sign-up and new channel) from shared helpers. beginSheet
 * lays out the title and explanation, endSheet adds the cancel and primary buttons, and
 * followStore ties each sheet's update to the AccountStore's busy and error signals and to its
 * fields' edits. Each submit checks the input with ConsoleInput, then starts a coroutine that
 * calls the store and, on success, clears the store's error text and accepts the sheet. Switching
 * between log-in and sign-up rejects the current sheet before asking the store to open the other.
 */
#include "app/console/AccountSheets.h"

#include "app/common/FormGuards.h"
#include "app/console/AccountStore.h"
#include "app/console/ConsoleSheetParts.h"
#include "core/console/ConsoleInput.h"
#include "core/console/ConsoleTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelimo {

namespace {

std::string text(const QLineEdit* field)
{
    return field->text().toStdString();
}

// An empty QString when the store holds no error text.
QString storeMessage(const AccountStore* account)
{
    return account->errorMessage() ? QString::fromStdString(*account->errorMessage()) : QString();
}

// The top of an account sheet: its window title, the title again in the sheet, and what it is for.
QVBoxLayout* beginSheet(QDialog* sheet, const QString& title, const QString& explanation)
{
    sheet->setWindowTitle(title);
    QVBoxLayout* layout = ConsoleSheetParts::makeLayout(sheet);
    layout->addWidget(ConsoleSheetParts::makeTitle(title, sheet));
    layout->addWidget(ConsoleSheetParts::makeExplanation(explanation, sheet));
    return layout;
}

// The bottom: a divider and the closing row — `leading` (a link, if any) at the left, "취소" (never
// the default button) and the primary button at the right. Returns the primary button; "취소" runs
// `cancel`.
template <class Sheet>
QPushButton* endSheet(QVBoxLayout* layout, Sheet* sheet, const QString& primary, QPushButton* leading = nullptr)
{
    layout->addWidget(ConsoleSheetParts::makeDivider(sheet));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    layout->addLayout(row);
    auto* cancel = new QPushButton(QStringLiteral("취소"), sheet);
    cancel->setAutoDefault(false);
    QPushButton* confirm = ConsoleSheetParts::makePrimary(primary, sheet);
    if (leading)
        row->addWidget(leading);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(confirm);
    // Each Sheet type must supply a cancel member; all three here clear the store's text before
    // rejecting.
    QObject::connect(cancel, &QPushButton::clicked, sheet, &Sheet::cancel);
    return confirm;
}

// The store's busy flag and text redraw the sheet; an old failure does not greet the user. The
// store's text tells what was wrong with the input that was sent: an edit of any of `fields` makes
// it out of date, and it goes (the sheet's own checks then speak for the input as it is).
template <class Sheet>
void followStore(AccountStore* account, Sheet* sheet, void (Sheet::*update)(), std::initializer_list<QLineEdit*> fields)
{
    QObject::connect(account, &AccountStore::busyChanged, sheet, update);
    QObject::connect(account, &AccountStore::errorMessageChanged, sheet, update);
    for (QLineEdit* field : fields) {
        QObject::connect(field, &QLineEdit::textChanged, sheet, [account, sheet, update] {
            // Only an existing error is cleared, so ordinary typing does not write to the store on
            // every keystroke.
            if (account->errorMessage())
                account->setErrorMessage(std::nullopt);
            (sheet->*update)();
        });
    }
    // Runs from each constructor, so the first update sees no store text and the button starts in
    // the state the empty fields allow.
    account->setErrorMessage(std::nullopt);
    (sheet->*update)();
}

// Closing by hand or for the other sheet leaves no text behind in the store.
void clearAndReject(AccountStore* account, QDialog* sheet)
{
    account->setErrorMessage(std::nullopt);
    sheet->reject();
}

} // namespace

// ---- Log-in -------------------------------------------------------------------------------------

LoginSheet::LoginSheet(AccountStore* account, QWidget* parent)
    : QDialog(parent)
    , account_(account)
{
    QVBoxLayout* layout = beginSheet(this, QStringLiteral("로그인"), QStringLiteral("콘솔 계정으로 로그인하면 운영 중인 채널이 표시됩니다."));
    email_ = ConsoleSheetParts::makeField(QStringLiteral("이메일"), false, this);
    password_ = ConsoleSheetParts::makeField(QStringLiteral("비밀번호"), true, this);
    layout->addWidget(email_);
    layout->addWidget(password_);
    message_ = ConsoleSheetParts::makeMessage(this);
    layout->addWidget(message_);
    QPushButton* signup = ConsoleSheetParts::makeLink(QStringLiteral("회원가입"), this);
    confirm_ = endSheet(layout, this, QStringLiteral("확인"), signup);

    connect(signup, &QPushButton::clicked, this, &LoginSheet::switchToSignup);
    connect(confirm_, &QPushButton::clicked, this, &LoginSheet::submit);
    FormGuards::returnMovesTo(email_, password_);
    // Return in the password field calls submit directly, whatever the button's enabled state;
    // submit's own canLogin check covers that path.
    connect(password_, &QLineEdit::returnPressed, this, &LoginSheet::submit);
    followStore(account_, this, &LoginSheet::update, {email_, password_});
}

void LoginSheet::update()
{
    const bool busy = account_->busy();
    confirm_->setText(busy ? QStringLiteral("확인 중…") : QStringLiteral("확인"));
    // canLogin also gets busy, so the button is off during a request as well as for incomplete
    // input.
    confirm_->setEnabled(ConsoleInput::canLogin(text(email_), text(password_), busy));
    QString message = storeMessage(account_);
    // Opened after the session expired: why the operator is asked to sign in again.
    if (message.isEmpty() && account_->sessionExpired())
        message = QString::fromUtf8(ConsoleTexts::sessionExpired);
    ConsoleSheetParts::showMessage(message_, message);
}

void LoginSheet::submit()
{
    if (!ConsoleInput::canLogin(text(email_), text(password_), account_->busy()))
        return;
    QPointer<LoginSheet> self(this);
    QPointer<AccountStore> account(account_);
    // The coroutine takes its pointers and strings by value so they outlive submit's frame; the
    // QPointers are checked after the await because the sheet or the store may be destroyed
    // meanwhile.
    auto run = [](QPointer<LoginSheet> self, QPointer<AccountStore> account, std::string email,
                  std::string password) -> QCoro::Task<> {
        auto signingIn = account->login(std::move(email), std::move(password));
        const bool ok = co_await signingIn;
        // On failure the sheet stays open and keeps its input; what it shows then comes from the
        // store through update.
        if (!ok || !account)
            co_return;
        account->setErrorMessage(std::nullopt);
        if (self)
            self->accept();
    };
    // The task is not awaited: submit returns at once and the coroutine resumes when the store's
    // login completes.
    run(self, account, text(email_), text(password_));
}

void LoginSheet::switchToSignup()
{
    // This sheet is rejected, with the store's text cleared, before the store is asked to open
    // sign-up.
    AccountStore* account = account_;
    clearAndReject(account, this);
    account->setSignupOpen(true);
}

void LoginSheet::cancel()
{
    clearAndReject(account_, this);
}

// ---- Sign-up ------------------------------------------------------------------------------------

SignupSheet::SignupSheet(AccountStore* account, QWidget* parent)
    : QDialog(parent)
    , account_(account)
{
    QVBoxLayout* layout = beginSheet(this, QStringLiteral("회원가입"),
                                     QStringLiteral("계정을 만들면 나만의 채널을 열고 구성원에게 알림을 보낼 수 있습니다."));
    email_ = ConsoleSheetParts::makeField(QStringLiteral("이메일"), false, this);
    password_ = ConsoleSheetParts::makeField(QStringLiteral("비밀번호 (8자 이상)"), true, this);
    confirm_ = ConsoleSheetParts::makeField(QStringLiteral("비밀번호 확인"), true, this);
    layout->addWidget(email_);
    layout->addWidget(password_);
    layout->addWidget(confirm_);
    message_ = ConsoleSheetParts::makeMessage(this);
    layout->addWidget(message_);
    QPushButton* login = ConsoleSheetParts::makeLink(QStringLiteral("이미 계정이 있다면 로그인"), this);
    layout->addWidget(login);
    signup_ = endSheet(layout, this, QStringLiteral("가입"));

    connect(login, &QPushButton::clicked, this, &SignupSheet::switchToLogin);
    connect(signup_, &QPushButton::clicked, this, &SignupSheet::submit);
    FormGuards::returnMovesTo(email_, password_);
    FormGuards::returnMovesTo(password_, confirm_);
    connect(confirm_, &QLineEdit::returnPressed, this, &SignupSheet::submit);
    followStore(account_, this, &SignupSheet::update, {email_, password_, confirm_});
}

void SignupSheet::update()
{
    const bool busy = account_->busy();
    signup_->setText(busy ? QStringLiteral("가입 중…") : QStringLiteral("가입"));
    signup_->setEnabled(ConsoleInput::canSignup(text(email_), text(password_), text(confirm_), busy));
    // signupMessage picks a single line from the password pair and the store's error, so a
    // password mismatch and a store failure share one message row.
    const auto line = ConsoleInput::signupMessage(text(password_), text(confirm_), account_->errorMessage());
    ConsoleSheetParts::showMessage(message_, line ? QString::fromStdString(*line) : QString());
}

void SignupSheet::submit()
{
    if (!ConsoleInput::canSignup(text(email_), text(password_), text(confirm_), account_->busy()))
        return;
    // Same pattern as log-in; the confirmation field is checked only by canSignup and is never
    // sent.
    auto run = [](QPointer<SignupSheet> self, QPointer<AccountStore> account, std::string email,
                  std::string password) -> QCoro::Task<> {
        auto signingUp = account->signup(std::move(email), std::move(password));
        const bool ok = co_await signingUp;
        if (!ok || !account)
            co_return;
        account->setErrorMessage(std::nullopt);
        if (self)
            self->accept();
    };
    run(QPointer<SignupSheet>(this), QPointer<AccountStore>(account_), text(email_), text(password_));
}

void SignupSheet::switchToLogin()
{
    AccountStore* account = account_;
    clearAndReject(account, this);
    account->setLoginOpen(true);
}

void SignupSheet::cancel()
{
    clearAndReject(account_, this);
}

// ---- New channel --------------------------------------------------------------------------------

ChannelCreateSheet::ChannelCreateSheet(AccountStore* account, Select select, QWidget* parent)
    : QDialog(parent)
    , account_(account)
    , select_(std::move(select))
{
    QVBoxLayout* layout = beginSheet(this, QStringLiteral("채널 만들기"),
                                     QStringLiteral("우리 반, 동호회, 가족 — 알림을 보낼 모임의 이름을 정해 주세요."));
    name_ = ConsoleSheetParts::makeField(QStringLiteral("채널 이름 (예: 3학년 2반)"), false, this);
    description_ = ConsoleSheetParts::makeField(QStringLiteral("설명 (선택)"), false, this);
    layout->addWidget(name_);
    layout->addWidget(description_);
    message_ = ConsoleSheetParts::makeMessage(this);
    layout->addWidget(message_);
    // No leading link is passed, so the closing row starts with the stretch.
    create_ = endSheet(layout, this, QStringLiteral("만들기"));

    connect(create_, &QPushButton::clicked, this, &ChannelCreateSheet::submit);
    FormGuards::returnMovesTo(name_, description_);
    connect(description_, &QLineEdit::returnPressed, this, &ChannelCreateSheet::submit);
    followStore(account_, this, &ChannelCreateSheet::update, {name_, description_});
}

void ChannelCreateSheet::update()
{
    const bool busy = account_->busy();
    create_->setText(busy ? QStringLiteral("만드는 중…") : QStringLiteral("만들기"));
    // The description is left out of this check because it is optional, while submit passes both
    // fields to newChannel, which may still refuse.
    create_->setEnabled(!busy && ConsoleInput::newChannel(text(name_), "").has_value());
    ConsoleSheetParts::showMessage(message_, storeMessage(account_));
}

void ChannelCreateSheet::submit()
{
    // newChannel gives nothing for input it refuses, and submit then does nothing, just as a
    // disabled button would.
    const auto input = ConsoleInput::newChannel(text(name_), text(description_));
    if (!input || account_->busy())
        return;
    auto run = [](QPointer<ChannelCreateSheet> self, QPointer<AccountStore> account, Select select,
                  ConsoleInput::NewChannel input) -> QCoro::Task<> {
        auto creating = account->createChannel(std::move(input.name), std::move(input.description));
        const std::optional<std::string> id = co_await creating;
        if (!id || !account)
            co_return;
        account->setErrorMessage(std::nullopt);
        if (self)
            self->accept();
        // select is a copy held by the coroutine, so it runs with the new channel's id after
        // accept even if the sheet has already been destroyed.
        if (select)
            select(*id);
    };
    run(QPointer<ChannelCreateSheet>(this), QPointer<AccountStore>(account_), select_, *input);
}

void ChannelCreateSheet::cancel()
{
    clearAndReject(account_, this);
}

} // namespace pelimo
