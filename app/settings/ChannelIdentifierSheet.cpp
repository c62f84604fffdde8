/*
 * Builds a window-modal dialog that asks for one channel's identifier and checks it with
 * ExternalID before closing. The constructor lays out the channel name, a caption, the prefilled
 * field, a hidden problem line and the two buttons. Both "확인" and Return in the field go to
 * accept(). accept() either shows why the text fails or stores the trimmed identifier and closes.
 * After a failed check has shown the problem line, every keystroke checks again, updating the line
 * or hiding it. Before that, typing shows nothing.
 */
#include "app/settings/ChannelIdentifierSheet.h"

#include "app/common/QtText.h"
#include "app/inbox/InboxPainting.h"
#include "app/sheets/SheetParts.h"
#include "app/settings/SettingsWindow.h"
#include "core/codes/ExternalID.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelimo {

namespace {

} // namespace

ChannelIdentifierSheet::ChannelIdentifierSheet(const SubscriptionSummary& subscription, const QString& draft, QWidget* parent)
    : QDialog(parent)
    , field_(new QLineEdit(draft, this))
    , problem_(nullptr)
{
    setObjectName(QStringLiteral("channelIdentifierSheet"));
    setWindowTitle(localizedText("내 아이디"));
    // The dialog is window-modal, so it blocks only its parent window, not the whole application.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    // A channel's name may be longer than the sheet is wide: it elides, whole in its tooltip.
    auto* name = SheetParts::name(shownText(subscription.applicationName), 13.5, QFont::Bold, this);
    name->setObjectName(QStringLiteral("channelName"));
    column->addWidget(name);
    column->addWidget(SheetParts::caption(localizedText("이 채널에서 사용할 아이디입니다."), 11.5, this));
    field_->setObjectName(QStringLiteral("identifierField"));
    field_->setPlaceholderText(QString::fromLatin1(SettingsWindow::samplePlaceholder));
    field_->setFont(InboxPainting::font(13));
    column->addWidget(field_);
    // The label is created before the textChanged connection below, because that lambda
    // dereferences problem_ on every change.
    problem_ = SheetParts::label(QString(), 11.5, QFont::Normal, this);
    problem_->setObjectName(QStringLiteral("identifierProblem"));
    QPalette colours = problem_->palette();
    colours.setColor(QPalette::WindowText, SheetParts::red());
    problem_->setPalette(colours);
    problem_->hide();
    column->addWidget(problem_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(localizedText("취소"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // With cancel not auto-default and confirm the default button, Return anywhere in the sheet
    // goes to confirm.
    cancel->setAutoDefault(false);
    auto* confirm = SheetParts::prominentButton(localizedText("확인"), this);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &ChannelIdentifierSheet::accept);
    // The sheet's one field: its Return confirms what was typed (checked first, as "확인" does).
    connect(field_, &QLineEdit::returnPressed, this, &ChannelIdentifierSheet::accept);
    // Once shown, the problem line follows what is typed: it changes or goes with the input.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        // The hidden label works as the flag: until accept() has failed once, typing triggers no
        // check at all.
        if (problem_->isHidden())
            return;
        const auto check = ExternalID::check(typed.toStdString());
        problem_->setText(QString::fromStdString(ExternalID::checkMessage(check)));
        // When the text becomes valid the line hides, and from then on typing is not checked again
        // until the next failed accept().
        problem_->setVisible(check != ExternalID::Check::ok);
    });
    field_->setFocus();
}

void ChannelIdentifierSheet::accept()
{
    const std::string typed = field_->text().toStdString();
    const auto check = ExternalID::check(typed);
    if (check != ExternalID::Check::ok) {
        problem_->setText(QString::fromStdString(ExternalID::checkMessage(check)));
        problem_->show();
        return;
    }
    // trimmed_ is written only on success, so a rejected or cancelled sheet leaves it as it was.
    trimmed_ = ExternalID::trimmed(typed);
    // The dialog closes as accepted only after trimmed_ is set, so handlers of accepted() can
    // already read trimmed().
    QDialog::accept();
}

} // namespace pelimo
