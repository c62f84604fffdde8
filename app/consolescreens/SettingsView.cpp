/*
 * Builds the channel settings page: a scrolling form of avatar, name, description, welcome
 * message, member identifier mode with its prompt, and the subscription code, ending in a save
 * row. setChannel takes the store's record and refills the form only when that record would fill
 * it differently, so typing survives redraws of an unchanged record. Every field edit runs
 * updateControls, which shows the prompt row and enables Save from the current form. save sends
 * only the fields that changedFields reports, awaits actions_->saveSettings in a coroutine that
 * holds the view through a QPointer, then shows the error or refills from the stored channel and
 * briefly shows the saved mark.
 */
#include "app/consolescreens/SettingsView.h"

#include "app/avatars/AvatarPickerSection.h"
#include "app/common/QtText.h"
#include "app/consolescreens/ConsoleParts.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/SymbolIcons.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// A wrapping note in the secondary color, added to the column below a section's frame rather than
// inside its form.
QLabel* footer(const QString& text, QWidget* parent)
{
    auto* label = ConsoleParts::plainLabel(text, 11, QFont::Normal, parent);
    label->setWordWrap(true);
    InboxPainting::makeSecondary(label);
    return label;
}

// A titled group of the form.
QFrame* section(const QString& header, QVBoxLayout* column, QWidget* parent, QFormLayout*& form)
{
    // An empty header adds no title label, only the framed panel.
    if (!header.isEmpty())
        column->addWidget(ConsoleParts::plainLabel(header, 12, QFont::Bold, parent));
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("settingsSection"));
    frame->setFrameShape(QFrame::StyledPanel);
    // The new layout is handed back through the form reference, so the caller's following addRow
    // calls fill the frame created last.
    form = new QFormLayout(frame);
    form->setContentsMargins(12, 10, 12, 10);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addWidget(frame);
    return frame;
}

} // namespace

SettingsView::SettingsView(ConsoleActions* actions, QWidget* parent)
    : QWidget(parent)
    , actions_(actions)
{
    setObjectName(QStringLiteral("settingsView"));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Not a Tab stop of its own: Tab goes through the controls and the page scrolls to each.
    scroll->setFocusPolicy(Qt::NoFocus);
    // With widgetResizable the canvas widens with the page while body stops at 620 px.
    auto* canvas = new QWidget(scroll);
    auto* canvasLayout = new QHBoxLayout(canvas);
    auto* body = new QWidget(canvas);
    body->setMaximumWidth(620);
    canvasLayout->addWidget(body, 1);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(6);
    // Stays null until the first section call; each addRow below goes into the section created
    // just before it.
    QFormLayout* form = nullptr;

    // 1. Icon: a symbol on a background, or an uploaded picture; saved with the other fields.
    section(QStringLiteral("채널 아바타"), column, body, form);
    // Starts with no name and no icon; setForm sets the icon, and the textChanged connection below
    // passes the name.
    picker_ = new AvatarPickerSection(QString(), std::nullopt, body);
    picker_->setObjectName(QStringLiteral("settingsAvatar"));
    form->addRow(picker_);

    // 2. Basic information.
    section(QStringLiteral("기본 정보"), column, body, form);
    name_ = new QLineEdit(body);
    name_->setObjectName(QStringLiteral("settingsName"));
    name_->setPlaceholderText(QStringLiteral("채널 이름"));
    description_ = new QLineEdit(body);
    description_->setObjectName(QStringLiteral("settingsDescription"));
    description_->setPlaceholderText(QStringLiteral("설명"));
    form->addRow(name_);
    form->addRow(description_);

    // 3. Welcome message.
    section(QStringLiteral("환영 메시지"), column, body, form);
    welcomeTitle_ = new QLineEdit(body);
    welcomeTitle_->setObjectName(QStringLiteral("settingsWelcomeTitle"));
    welcomeTitle_->setPlaceholderText(QStringLiteral("환영 제목 (선택)"));
    welcomeBody_ = new QPlainTextEdit(body);
    welcomeBody_->setObjectName(QStringLiteral("settingsWelcomeBody"));
    welcomeBody_->setPlaceholderText(QStringLiteral("환영 내용"));
    // Tab leaves the welcome body instead of inserting a tab, keeping the page's keyboard order.
    welcomeBody_->setTabChangesFocus(true);
    // The box is two to four text lines plus 12 px; with a line spacing of 17 px that is 46 to 80
    // px.
    const int line = welcomeBody_->fontMetrics().lineSpacing();
    welcomeBody_->setMinimumHeight(line * 2 + 12);
    welcomeBody_->setMaximumHeight(line * 4 + 12);
    form->addRow(welcomeTitle_);
    form->addRow(welcomeBody_);
    column->addWidget(footer(QStringLiteral("새 구성원이 들어오면 자동으로 보내는 첫 인사입니다. 내용을 비우면 보내지 않습니다."), body));

    // 4. Member identifier.
    section(QStringLiteral("구성원 아이디"), column, body, form);
    mode_ = new QComboBox(body);
    mode_->setObjectName(QStringLiteral("settingsMode"));
    // The label is shown and the value stored as item data; form() and updateControls read the
    // data, so the "off" test compares values, not labels.
    for (const auto& mode : ConsoleScreenRules::externalIdModes)
        mode_->addItem(qString(mode.label), qString(mode.value));
    form->addRow(QStringLiteral("구독 아이디"), mode_);
    // The prompt sits in its own row widget so updateControls can hide the whole row.
    promptRow_ = new QWidget(body);
    auto* promptLayout = new QHBoxLayout(promptRow_);
    promptLayout->setContentsMargins(0, 0, 0, 0);
    prompt_ = new QLineEdit(promptRow_);
    prompt_->setObjectName(QStringLiteral("settingsPrompt"));
    prompt_->setPlaceholderText(QStringLiteral("안내 문구 (예: 자녀 이름을 입력해 주세요)"));
    promptLayout->addWidget(prompt_);
    form->addRow(promptRow_);
    column->addWidget(footer(QStringLiteral("구성원이 들어올 때 이름·별명을 입력하게 하면 명단에서 바로 알아볼 수 있습니다."), body));

    // 5. Subscription code.
    section(QStringLiteral("구독 코드"), column, body, form);
    codeRow_ = new QWidget(body);
    auto* codeLayout = new QHBoxLayout(codeRow_);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    code_ = ConsoleParts::plainLabel(QString(), 16, QFont::Bold, codeRow_);
    code_->setObjectName(QStringLiteral("settingsCode"));
    QFont mono = code_->font();
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    code_->setFont(mono);
    code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    copy_ = new QPushButton(codeRow_);
    copy_->setObjectName(QStringLiteral("settingsCopy"));
    codeLayout->addWidget(code_);
    codeLayout->addStretch(1);
    codeLayout->addWidget(copy_);
    form->addRow(codeRow_);
    // The note ends with the host from ConsoleParts::webHost().
    column->addWidget(footer(QStringLiteral("받는 분이 Pelimo 앱의 ＋ 버튼에서 이 코드를 입력하면 채널에 들어옵니다. "
                                            "채널 삭제 등 더 많은 설정은 웹 콘솔(")
                                 + ConsoleParts::webHost() + QStringLiteral(")에서 할 수 있습니다."),
                             body));

    // 6. Save row.
    auto* saveRow = new QHBoxLayout;
    // The saved mark and the error start hidden; save and its coroutine show and hide them.
    saved_ = ConsoleParts::plainLabel(QStringLiteral("✓ 저장됨"), 12, QFont::Normal, body);
    saved_->setObjectName(QStringLiteral("settingsSaved"));
    QPalette greenPalette = saved_->palette();
    greenPalette.setColor(QPalette::WindowText, ConsoleParts::green());
    saved_->setPalette(greenPalette);
    saved_->hide();
    error_ = ConsoleParts::plainLabel(QString(), 12, QFont::Normal, body);
    error_->setObjectName(QStringLiteral("settingsError"));
    error_->setWordWrap(true);
    QPalette redPalette = error_->palette();
    redPalette.setColor(QPalette::WindowText, ConsoleParts::red());
    error_->setPalette(redPalette);
    error_->hide();
    save_ = ConsoleParts::accentButton(QStringLiteral("저장"), nullptr, body);
    save_->setObjectName(QStringLiteral("settingsSave"));
    saveRow->addWidget(saved_);
    // The error takes the stretch so long messages wrap beside the Save button.
    saveRow->addWidget(error_, 1);
    saveRow->addStretch(0);
    saveRow->addWidget(save_);
    column->addSpacing(10);
    column->addLayout(saveRow);
    column->addStretch(1);

    scroll->setWidget(canvas);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The icon color is read from the current palette on each call.
    auto setCopied = [this](bool copied) {
        copy_->setText(copied ? QStringLiteral("복사됨") : QStringLiteral("복사"));
        copy_->setIcon(SymbolIcons::icon(copied ? "checkmark" : "doc.on.doc", palette().color(QPalette::ButtonText)));
    };
    setCopied(false);
    connect(copy_, &QPushButton::clicked, this, [this, setCopied] {
        copyCode();
        setCopied(true);
        // The timer is parented to this view, so the reset never runs after the view is gone.
        QTimer::singleShot(1500, this, [setCopied] { setCopied(false); });
    });
    connect(picker_, &AvatarPickerSection::iconChanged, this, &SettingsView::updateControls);
    // The preview's letter tile follows the name as it is typed.
    connect(name_, &QLineEdit::textChanged, picker_, &AvatarPickerSection::setChannelName);
    for (auto* field : {name_, description_, welcomeTitle_, prompt_})
        connect(field, &QLineEdit::textChanged, this, &SettingsView::updateControls);
    connect(welcomeBody_, &QPlainTextEdit::textChanged, this, &SettingsView::updateControls);
    connect(mode_, &QComboBox::currentIndexChanged, this, &SettingsView::updateControls);
    connect(save_, &QPushButton::clicked, this, &SettingsView::save);
    // Hidden until setChannel supplies a channel; the final updateControls sets the first prompt
    // visibility and Save state.
    codeRow_->hide();
    updateControls();
}

// Reads every control into a SettingsForm; the icon stays unset when the picker holds none, and
// the mode is the selected item's data.
ConsoleScreenRules::SettingsForm SettingsView::form() const
{
    ConsoleScreenRules::SettingsForm form;
    form.name = name_->text().toStdString();
    if (picker_->icon())
        form.icon = picker_->icon()->toStdString();
    form.description = description_->text().toStdString();
    form.welcomeTitle = welcomeTitle_->text().toStdString();
    form.welcomeBody = welcomeBody_->toPlainText().toStdString();
    form.externalIdMode = mode_->currentData().toString().toStdString();
    form.externalIdPrompt = prompt_->text().toStdString();
    return form;
}

void SettingsView::setForm(const ConsoleScreenRules::SettingsForm& form)
{
    name_->setText(qString(form.name));
    picker_->setIcon(form.icon ? std::optional<QString>(qString(*form.icon)) : std::nullopt);
    description_->setText(qString(form.description));
    welcomeTitle_->setText(qString(form.welcomeTitle));
    welcomeBody_->setPlainText(qString(form.welcomeBody));
    // A mode missing from the list is appended with its value as both label and data, then
    // selected, so form() hands it back unchanged; later fills find that item through findData.
    int index = mode_->findData(qString(form.externalIdMode));
    if (index < 0) {
        // An unknown mode from the service stays as it is until the operator picks another.
        mode_->addItem(qString(form.externalIdMode), qString(form.externalIdMode));
        index = mode_->count() - 1;
    }
    mode_->setCurrentIndex(index);
    prompt_->setText(qString(form.externalIdPrompt));
    // Each setText above already ran updateControls on a half-filled form; this call reflects the
    // complete form.
    updateControls();
}

namespace {

// Whether two records would fill the form alike and show the same code.
bool sameRecord(const ConsoleAppDetail& a, const ConsoleAppDetail& b)
{
    // Only the id, the code and the derived form count, so other differences in the record do not
    // refill the form.
    return a.id == b.id && a.subscribeCode == b.subscribeCode
        && ConsoleScreenRules::settingsForm(a) == ConsoleScreenRules::settingsForm(b);
}

} // namespace

void SettingsView::fill(const ConsoleAppDetail& channel)
{
    setForm(ConsoleScreenRules::settingsForm(channel));
}

void SettingsView::setChannel(const std::optional<ConsoleAppDetail>& channel)
{
    // True when a channel appears or disappears or sameRecord fails; the same record arriving
    // again keeps unsaved typing, while a different id refills. When the channel goes away only
    // the code row hides and the fields keep their text.
    const bool changed = channel.has_value() != channel_.has_value() || (channel && !sameRecord(*channel, *channel_));
    channel_ = channel;
    codeRow_->setVisible(channel_.has_value());
    if (channel_) {
        // The code is rewritten on every call, even when the form is not refilled.
        code_->setText(qString(channel_->subscribeCode));
        if (changed)
            fill(*channel_);
    }
    updateControls();
}

void SettingsView::refill()
{
    // Discards edits by filling from the stored record; does nothing without a channel.
    if (channel_)
        fill(*channel_);
}

void SettingsView::setErrorMessage(const std::optional<std::string>& text)
{
    error_->setText(text ? qString(*text) : QString());
    // Both nullopt and an empty string hide the label.
    error_->setVisible(text.has_value() && !text->empty());
}

void SettingsView::updateControls()
{
    // Any mode other than "off" shows the prompt, including unknown ones added by setForm.
    promptRow_->setVisible(mode_->currentData().toString() != QLatin1String("off"));
    save_->setEnabled(!saving_ && ConsoleScreenRules::canSaveSettings(form()));
}

void SettingsView::copyCode()
{
    // Nothing is copied while there is no channel.
    if (channel_)
        QApplication::clipboard()->setText(qString(channel_->subscribeCode));
}

void SettingsView::save()
{
    // A click while a save is in flight or without a channel does nothing.
    if (!channel_ || saving_)
        return;
    const auto fields = ConsoleScreenRules::changedFields(form(), *channel_);
    // An error of an earlier operation is not this save's.
    error_->hide();
    // With nothing changed the mark shows without calling the service and no timer hides it.
    if (fields.empty()) {
        saved_->show();
        return;
    }
    // Without a saveSettings action the click stops here and saving_ stays false.
    if (!actions_ || !actions_->saveSettings)
        return;
    // saving_ keeps Save disabled through updateControls until the coroutine clears it.
    saving_ = true;
    updateControls();
    // The view, actions and fields are parameters, not captures: the lambda object dies right
    // after this call while the coroutine may still be suspended, and parameters are copied into
    // the coroutine frame.
    [](QPointer<SettingsView> view, ConsoleActions* actions,
       std::vector<std::pair<std::string, std::string>> fields) -> QCoro::Task<> {
        auto saving = actions->saveSettings(fields);
        const ActionResult failure = co_await saving;
        // The view may be destroyed while the save is awaited; the QPointer is then null.
        if (!view)
            co_return;
        view->saving_ = false;
        view->updateControls();
        if (failure) {
            view->saved_->hide();
            view->setErrorMessage(*failure);
            co_return;
        }
        // The store now holds the record the service answered; the form takes it.
        if (view->channel_)
            view->fill(*view->channel_);
        view->saved_->show();
        // Each successful save bumps the generation, and a timer hides the mark only if no later
        // save has shown it again: a save at 0 s (generation 1) and another at 1.5 s (generation
        // 2) leave the first timer at 2 s doing nothing, and the second hides the mark at 3.5 s.
        const int generation = ++view->savedGeneration_;
        // With the view as context object the timer is dropped if the view is destroyed first.
        QTimer::singleShot(2000, view, [view, generation] {
            if (view && view->savedGeneration_ == generation)
                view->saved_->hide();
        });
    }(this, actions_, fields);
}

} // namespace pelimo
