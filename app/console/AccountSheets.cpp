#include "app/console/AccountSheets.h"

#include "app/console/AccountStore.h"
#include "app/console/ConsoleSheetParts.h"
#include "core/console/ConsoleInput.h"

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

QString storeMessage(const AccountStore* account)
{
    return account->errorMessage() ? QString::fromStdString(*account->errorMessage()) : QString();
}

QHBoxLayout* buttonRow(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    layout->addLayout(row);
    return row;
}

} // namespace

// ---- Log-in -------------------------------------------------------------------------------------

LoginSheet::LoginSheet(AccountStore* account, QWidget* parent)
    : QDialog(parent)
    , account_(account)
{
    setWindowTitle(QStringLiteral("로그인"));
    QVBoxLayout* layout = ConsoleSheetParts::makeLayout(this);
    layout->addWidget(ConsoleSheetParts::makeTitle(QStringLiteral("로그인"), this));
    layout->addWidget(ConsoleSheetParts::makeExplanation(QStringLiteral("콘솔 계정으로 로그인하면 운영 중인 채널이 표시됩니다."), this));
    email_ = ConsoleSheetParts::makeField(QStringLiteral("이메일"), false, this);
    password_ = ConsoleSheetParts::makeField(QStringLiteral("비밀번호"), true, this);
    layout->addWidget(email_);
    layout->addWidget(password_);
    message_ = ConsoleSheetParts::makeMessage(this);
    layout->addWidget(message_);
    layout->addWidget(ConsoleSheetParts::makeDivider(this));
    QHBoxLayout* row = buttonRow(layout);
    QPushButton* signup = ConsoleSheetParts::makeLink(QStringLiteral("회원가입"), this);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setAutoDefault(false);
    confirm_ = ConsoleSheetParts::makePrimary(QStringLiteral("확인"), this);
    row->addWidget(signup);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(confirm_);

    connect(signup, &QPushButton::clicked, this, &LoginSheet::switchToSignup);
    connect(cancel, &QPushButton::clicked, this, &LoginSheet::cancel);
    connect(confirm_, &QPushButton::clicked, this, &LoginSheet::submit);
    connect(email_, &QLineEdit::textChanged, this, &LoginSheet::update);
    connect(password_, &QLineEdit::textChanged, this, &LoginSheet::update);
    connect(account_, &AccountStore::busyChanged, this, &LoginSheet::update);
    connect(account_, &AccountStore::errorMessageChanged, this, &LoginSheet::update);

    // An old failure does not greet the user.
    account_->setErrorMessage(std::nullopt);
    update();
}

void LoginSheet::update()
{
    const bool busy = account_->busy();
    confirm_->setText(busy ? QStringLiteral("확인 중…") : QStringLiteral("확인"));
    confirm_->setEnabled(ConsoleInput::canLogin(text(email_), text(password_), busy));
    ConsoleSheetParts::showMessage(message_, storeMessage(account_));
}

void LoginSheet::submit()
{
    if (!ConsoleInput::canLogin(text(email_), text(password_), account_->busy()))
        return;
    QPointer<LoginSheet> self(this);
    QPointer<AccountStore> account(account_);
    auto run = [](QPointer<LoginSheet> self, QPointer<AccountStore> account, std::string email,
                  std::string password) -> QCoro::Task<> {
        auto signingIn = account->login(std::move(email), std::move(password));
        const bool ok = co_await signingIn;
        if (!ok || !account)
            co_return;
        account->setErrorMessage(std::nullopt);
        if (self)
            self->accept();
    };
    run(self, account, text(email_), text(password_));
}

void LoginSheet::switchToSignup()
{
    account_->setErrorMessage(std::nullopt);
    AccountStore* account = account_;
    reject();
    account->setSignupOpen(true);
}

void LoginSheet::cancel()
{
    account_->setErrorMessage(std::nullopt);
    reject();
}

// ---- Sign-up ------------------------------------------------------------------------------------

SignupSheet::SignupSheet(AccountStore* account, QWidget* parent)
    : QDialog(parent)
    , account_(account)
{
    setWindowTitle(QStringLiteral("회원가입"));
    QVBoxLayout* layout = ConsoleSheetParts::makeLayout(this);
    layout->addWidget(ConsoleSheetParts::makeTitle(QStringLiteral("회원가입"), this));
    layout->addWidget(ConsoleSheetParts::makeExplanation(
        QStringLiteral("계정을 만들면 나만의 채널을 열고 구성원에게 알림을 보낼 수 있습니다."), this));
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
    layout->addWidget(ConsoleSheetParts::makeDivider(this));
    QHBoxLayout* row = buttonRow(layout);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setAutoDefault(false);
    signup_ = ConsoleSheetParts::makePrimary(QStringLiteral("가입"), this);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(signup_);

    connect(login, &QPushButton::clicked, this, &SignupSheet::switchToLogin);
    connect(cancel, &QPushButton::clicked, this, &SignupSheet::cancel);
    connect(signup_, &QPushButton::clicked, this, &SignupSheet::submit);
    for (QLineEdit* field : {email_, password_, confirm_})
        connect(field, &QLineEdit::textChanged, this, &SignupSheet::update);
    connect(account_, &AccountStore::busyChanged, this, &SignupSheet::update);
    connect(account_, &AccountStore::errorMessageChanged, this, &SignupSheet::update);

    account_->setErrorMessage(std::nullopt);
    update();
}

void SignupSheet::update()
{
    const bool busy = account_->busy();
    signup_->setText(busy ? QStringLiteral("가입 중…") : QStringLiteral("가입"));
    signup_->setEnabled(ConsoleInput::canSignup(text(email_), text(password_), text(confirm_), busy));
    const auto line = ConsoleInput::signupMessage(text(password_), text(confirm_), account_->errorMessage());
    ConsoleSheetParts::showMessage(message_, line ? QString::fromStdString(*line) : QString());
}

void SignupSheet::submit()
{
    if (!ConsoleInput::canSignup(text(email_), text(password_), text(confirm_), account_->busy()))
        return;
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
    account_->setErrorMessage(std::nullopt);
    AccountStore* account = account_;
    reject();
    account->setLoginOpen(true);
}

void SignupSheet::cancel()
{
    account_->setErrorMessage(std::nullopt);
    reject();
}

// ---- New channel --------------------------------------------------------------------------------

ChannelCreateSheet::ChannelCreateSheet(AccountStore* account, Select select, QWidget* parent)
    : QDialog(parent)
    , account_(account)
    , select_(std::move(select))
{
    setWindowTitle(QStringLiteral("채널 만들기"));
    QVBoxLayout* layout = ConsoleSheetParts::makeLayout(this);
    layout->addWidget(ConsoleSheetParts::makeTitle(QStringLiteral("채널 만들기"), this));
    layout->addWidget(ConsoleSheetParts::makeExplanation(
        QStringLiteral("우리 반, 동호회, 가족 — 알림을 보낼 모임의 이름을 정해 주세요."), this));
    name_ = ConsoleSheetParts::makeField(QStringLiteral("채널 이름 (예: 3학년 2반)"), false, this);
    description_ = ConsoleSheetParts::makeField(QStringLiteral("설명 (선택)"), false, this);
    layout->addWidget(name_);
    layout->addWidget(description_);
    message_ = ConsoleSheetParts::makeMessage(this);
    layout->addWidget(message_);
    layout->addWidget(ConsoleSheetParts::makeDivider(this));
    QHBoxLayout* row = buttonRow(layout);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setAutoDefault(false);
    create_ = ConsoleSheetParts::makePrimary(QStringLiteral("만들기"), this);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(create_);

    connect(cancel, &QPushButton::clicked, this, &ChannelCreateSheet::cancel);
    connect(create_, &QPushButton::clicked, this, &ChannelCreateSheet::submit);
    connect(name_, &QLineEdit::textChanged, this, &ChannelCreateSheet::update);
    connect(account_, &AccountStore::busyChanged, this, &ChannelCreateSheet::update);
    connect(account_, &AccountStore::errorMessageChanged, this, &ChannelCreateSheet::update);

    account_->setErrorMessage(std::nullopt);
    update();
}

void ChannelCreateSheet::update()
{
    const bool busy = account_->busy();
    create_->setText(busy ? QStringLiteral("만드는 중…") : QStringLiteral("만들기"));
    create_->setEnabled(!busy && ConsoleInput::newChannel(text(name_), "").has_value());
    ConsoleSheetParts::showMessage(message_, storeMessage(account_));
}

void ChannelCreateSheet::submit()
{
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
        if (select)
            select(*id);
    };
    run(QPointer<ChannelCreateSheet>(this), QPointer<AccountStore>(account_), select_, *input);
}

void ChannelCreateSheet::cancel()
{
    account_->setErrorMessage(std::nullopt);
    reject();
}

} // namespace pelimo
