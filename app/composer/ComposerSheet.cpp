/*
 * Builds the message dialog: a kind segment, title, body with a hint label drawn over it, emoji
 * button, attachment row, question options and scheduling, beside a lock-screen preview. Almost
 * every edit calls refresh(), which rereads the backend's attachment and recipients, sets
 * visibility, the send button and the preview, then lets recheckInput re-run the checks while the
 * shown error is about the form. Images come in through ImageIntake from the picker, paste or
 * drop, while the attachment itself lives in the backend. send() asks ComposerRules::decideSend,
 * may confirm an unattached link, and startSend marks sending_ before the performSend coroutine
 * awaits the backend.
 */
#include "app/composer/ComposerSheet.h"

#include "app/common/ScreenFit.h"
#include "app/common/Confirmation.h"
#include "app/composer/ComposerBackend.h"
#include "app/composer/ComposerParts.h"
#include "app/composer/EmojiPickerButton.h"
#include "app/composer/ImageIntake.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "app/sheets/SheetParts.h"
#include "core/calendar/Calendar.h"
#include "core/composer/ComposerRules.h"
#include "core/text/Whitespace.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// The count is read as milliseconds since the epoch, as toTimestamp below writes it and as the
// default clock produces it, so 90000 ms goes out and comes back as 90000 ms.
QDateTime toDateTime(Timestamp t) { return QDateTime::fromMSecsSinceEpoch(t.time_since_epoch().count()); }

Timestamp toTimestamp(const QDateTime& d) { return Timestamp{std::chrono::milliseconds(d.toMSecsSinceEpoch())}; }

// Plain text keeps channel names, recipients and error messages from being read as rich-text
// markup.
QLabel* plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Changes only the size and weight on a copy of the widget's font; family and other attributes
// stay as inherited.
void setPointSize(QWidget* w, qreal size, bool bold = false)
{
    QFont f = w->font();
    f.setPointSizeF(size);
    f.setBold(bold);
    w->setFont(f);
}

// Both the deadline and the schedule editors share this 24-hour format and calendar popup.
QDateTimeEdit* dateEdit(QWidget* parent)
{
    auto* edit = new QDateTimeEdit(parent);
    edit->setDisplayFormat(QStringLiteral("yyyy. M. d. HH:mm"));
    edit->setCalendarPopup(true);
    return edit;
}

// Spin boxes count too, so in the date-time editors Ctrl+V never turns into an image paste.
bool isTextInput(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

} // namespace

ComposerSheet::ComposerSheet(Deps deps, QWidget* parent)
    : QDialog(parent)
    , deps_(std::move(deps))
{
    // These defaults must be in place before the date editors below, which call deps_.now() and
    // dereference the calendar for their starting values.
    if (!deps_.now)
        deps_.now = [] { return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()); };
    if (!deps_.calendar)
        deps_.calendar = std::make_shared<const Calendar>(Calendar::system());
    setWindowTitle(QStringLiteral("새 메시지"));
    setAcceptDrops(true);
    intake_ = new ImageIntake(deps_.backend, deps_.codec, deps_.pool, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    // Header: kind and recipients.
    auto* header = new QHBoxLayout;
    kind_ = new KindSegment(this);
    header->addWidget(kind_);
    header->addStretch();
    auto* to = plain(QStringLiteral("받는 사람:"), this);
    setPointSize(to, 11.5);
    to->setForegroundRole(QPalette::PlaceholderText);
    recipients_ = plain({}, this);
    setPointSize(recipients_, 11.5, true);
    header->addWidget(to);
    header->addSpacing(4);
    header->addWidget(recipients_);
    column->addLayout(header);

    // Main row: form and preview.
    auto* main = new QHBoxLayout;
    main->setSpacing(16);
    auto* form = new QWidget(this);
    form->setMinimumWidth(300);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(10);

    title_ = new QLineEdit(form);
    title_->setFrame(false);
    title_->setPlaceholderText(QStringLiteral("제목 (선택)"));
    setPointSize(title_, 15, true);
    // Refusing drops here lets a dragged image pass to the sheet's dropEvent instead of being
    // inserted as text.
    title_->setAcceptDrops(false);
    formColumn->addWidget(title_);
    formColumn->addWidget(SheetParts::divider(form));

    body_ = new QPlainTextEdit(form);
    body_->setMinimumHeight(96);
    setPointSize(body_, 13);
    body_->setAcceptDrops(false);
    // Tab moves on to the next control rather than typing a tab character.
    body_->setTabChangesFocus(true);
    formColumn->addWidget(body_);
    // Parented to the viewport so it sits inside the text area; refresh sets its text and shows it
    // only while the body is empty.
    bodyPlaceholder_ = plain({}, body_->viewport());
    bodyPlaceholder_->setForegroundRole(QPalette::PlaceholderText);
    setPointSize(bodyPlaceholder_, 13);
    bodyPlaceholder_->move(5, 1);
    // Clicks go through the hint to the editor underneath.
    bodyPlaceholder_->setAttribute(Qt::WA_TransparentForMouseEvents);

    emoji_ = new EmojiPickerButton(deps_.defaults, form);
    formColumn->addWidget(emoji_, 0, Qt::AlignLeft);

    attachmentRow_ = new AttachmentRow(form);
    attachmentRow_->setImageLoader(deps_.loader);
    formColumn->addWidget(attachmentRow_);

    askBox_ = new QWidget(form);
    auto* askColumn = new QVBoxLayout(askBox_);
    askColumn->setContentsMargins(0, 0, 0, 0);
    askColumn->setSpacing(8);
    wantsChoices_ = new QCheckBox(QStringLiteral("선택지로 받기"), askBox_);
    // Checked by default, with the two empty choices choices_ starts with.
    wantsChoices_->setChecked(true);
    askColumn->addWidget(wantsChoices_);
    choicesBox_ = new QWidget(askBox_);
    choicesLayout_ = new QVBoxLayout(choicesBox_);
    choicesLayout_->setContentsMargins(0, 0, 0, 0);
    choicesLayout_->setSpacing(6);
    askColumn->addWidget(choicesBox_);
    addChoice_ = new QPushButton(QStringLiteral("선택지 추가"), askBox_);
    addChoice_->setFlat(true);
    addChoice_->setCursor(Qt::PointingHandCursor);
    QPalette accentText = addChoice_->palette();
    accentText.setColor(QPalette::ButtonText, Palette::accent());
    addChoice_->setPalette(accentText);
    SymbolIcons::bind(addChoice_, "plus", [](const QPalette&) { return Palette::accent(); });
    addChoice_->setIconSize(QSize(12, 12));
    askColumn->addWidget(addChoice_, 0, Qt::AlignLeft);
    freeTextNote_ = plain(QStringLiteral("받는 사람이 글로 답합니다."), askBox_);
    freeTextNote_->setForegroundRole(QPalette::PlaceholderText);
    askColumn->addWidget(freeTextNote_);
    deadlineOn_ = new QCheckBox(QStringLiteral("마감 시각"), askBox_);
    // On by default; the starting value comes from ComposerRules::defaultDeadline relative to
    // deps_.now().
    deadlineOn_->setChecked(true);
    askColumn->addWidget(deadlineOn_);
    deadline_ = dateEdit(askBox_);
    deadline_->setAccessibleName(deadlineOn_->text()); // the box above says what the time is
    deadline_->setDateTime(toDateTime(ComposerRules::defaultDeadline(deps_.now(), *deps_.calendar)));
    askColumn->addWidget(deadline_, 0, Qt::AlignLeft);
    formColumn->addWidget(askBox_);

    scheduleOn_ = new QCheckBox(QStringLiteral("예약 발송"), form);
    formColumn->addWidget(scheduleOn_);
    scheduleAt_ = dateEdit(form);
    scheduleAt_->setAccessibleName(scheduleOn_->text());
    scheduleAt_->setDateTime(toDateTime(ComposerRules::defaultScheduleTime(deps_.now(), *deps_.calendar)));
    formColumn->addWidget(scheduleAt_, 0, Qt::AlignLeft);
    formColumn->addStretch();

    main->addWidget(form, 1);
    preview_ = new RecipientPreview(this);
    main->addWidget(preview_, 0, Qt::AlignTop);
    // The form scrolls where the screen is too short for it; the error and the buttons below stay
    // in sight, and the sheet grows and shrinks with the form up to the screen's height.
    auto* body = new QWidget(this);
    body->setLayout(main);
    column->addWidget(SheetParts::formScroll(body, this), 1);
    ScreenFit::followContent(this);

    error_ = plain({}, this);
    error_->setWordWrap(true);
    SheetParts::paintFailure(error_);
    // Stays hidden until showError gives it text.
    error_->hide();
    column->addWidget(error_);
    column->addWidget(SheetParts::divider(this));

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Not auto-default, so focusing 취소 never makes it the Return target; send_ remains the default
    // button.
    cancel->setAutoDefault(false);
    send_ = new QPushButton(this);
    send_->setDefault(true);
    // Return in a field never sends (FormGuards); Ctrl+Return does, from anywhere in the sheet.
    send_->setToolTip(QStringLiteral("Ctrl+Enter로 보내기"));
    QPalette tint = send_->palette();
    tint.setColor(QPalette::Button, Palette::accent());
    tint.setColor(QPalette::ButtonText, Palette::ink());
    send_->setPalette(tint);
    footer->addWidget(cancel);
    footer->addWidget(send_);
    column->addLayout(footer);
    // Only the width is fixed; the height follows the content through ScreenFit above.
    setFixedWidth(620);

    // Creates the rows for the initial choices before any signal is connected; the refresh at the
    // end sets their visibility.
    rebuildChoices();

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(send_, &QPushButton::clicked, this, &ComposerSheet::send);
    connect(kind_, &KindSegment::kindChanged, this, [this] { refresh(); });
    for (QCheckBox* box : {wantsChoices_, deadlineOn_, scheduleOn_})
        connect(box, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(title_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(body_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    for (QDateTimeEdit* edit : {deadline_, scheduleAt_})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] { recheckInput(); });
    connect(addChoice_, &QPushButton::clicked, this, &ComposerSheet::addChoice);
    connect(emoji_, &EmojiPickerButton::picked, this, &ComposerSheet::insertEmoji);
    // Only the title and the body are remembered; focusing anything else, such as the emoji
    // button, keeps the previous choice, so an emoji still lands in the field last typed in.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == title_)
            lastFocus_ = Focus::title;
        else if (now == body_)
            lastFocus_ = Focus::body;
    });
    attachmentRow_->setLinkHandler([this](const std::string& text) {
        if (!attachLink(text))
            return false;
        // The link field closes once its link is attached. Left to itself the focus would fall on
        // 보내기, and a second Return (or a held key) would send the message: writing goes on instead.
        body_->setFocus();
        return true;
    });
    connect(attachmentRow_, &AttachmentRow::pickRequested, this, &ComposerSheet::pickImage);
    connect(attachmentRow_, &AttachmentRow::clearRequested, this, &ComposerSheet::clearAttachment);
    // Without a backend there are no attachment or channel updates, and refresh works with an
    // empty attachment state.
    if (deps_.backend) {
        connect(deps_.backend, &ComposerBackend::attachmentChanged, this, [this] { refresh(); });
        connect(deps_.backend, &ComposerBackend::channelChanged, this, [this] { refresh(); });
    }

    // Ctrl+V: text fields paste text (they take the key first); anywhere else an image is pasted.
    auto* paste = new QShortcut(QKeySequence::Paste, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(paste, &QShortcut::activated, this, &ComposerSheet::pasteImage);

    // Sets the first visible state: the question box shows only for "ask", and the hint, the
    // recipients and the button label get their text.
    refresh();
}

ComposerSheet::~ComposerSheet() = default;

std::string ComposerSheet::kind() const { return kind_->kind(); }

std::optional<std::vector<std::string>> ComposerSheet::sendChoices() const
{
    // The rules decide from the kind, the toggle and the current texts whether choices are sent at
    // all.
    return ComposerRules::sendChoices(kind(), wantsChoices_->isChecked(), choices_);
}

void ComposerSheet::rebuildChoices()
{
    // Every row is taken out. Widgets are hidden now but deleted later, because this runs from a
    // row's own remove button, and deleting it at once would destroy the button whose click is
    // still being handled.
    while (QLayoutItem* item = choicesLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old pointers refer to fields pending deletion; choiceFields_ is rebuilt in the same
    // order as choices_.
    choiceFields_.clear();
    for (std::size_t i = 0; i < choices_.size(); ++i) {
        auto* row = new QWidget(choicesBox_);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* field = new QLineEdit(QString::fromStdString(choices_[i]), row);
        field->setPlaceholderText(QStringLiteral("선택지 %1").arg(i + 1));
        // Each field writes back by its index; the bound check keeps a field from an earlier build
        // from writing past the end of a shorter list. Only the preview and the error line depend
        // on choice texts, so a full refresh is not needed.
        connect(field, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (i < choices_.size())
                choices_[i] = text.toStdString();
            refreshPreview();
            recheckInput();
        });
        layout->addWidget(field, 1);
        // Remove buttons appear on every row or on none, depending on whether the current count
        // may shrink.
        if (ComposerRules::canRemoveChoice(choices_.size())) {
            auto* remove = new QToolButton(row);
            remove->setAutoRaise(true);
            remove->setCursor(Qt::PointingHandCursor);
            SymbolIcons::bind(remove, "minus.circle", SymbolIcons::role(QPalette::PlaceholderText));
            remove->setAccessibleName(QStringLiteral("선택지 빼기"));
            remove->setToolTip(QStringLiteral("선택지 빼기"));
            connect(remove, &QToolButton::clicked, this, [this, i] { removeChoice(static_cast<int>(i)); });
            layout->addWidget(remove);
        }
        choicesLayout_->addWidget(row);
        choiceFields_.push_back(field);
    }
    // Hidden once the rules allow no more choices.
    addChoice_->setVisible(ComposerRules::canAddChoice(choices_.size()));
}

void ComposerSheet::addChoice()
{
    // Public, so the limit is checked again here and not only by hiding the button.
    if (!ComposerRules::canAddChoice(choices_.size()))
        return;
    choices_.emplace_back();
    rebuildChoices();
    refresh();
}

void ComposerSheet::removeChoice(int index)
{
    // Ignores out-of-range indexes and any removal that would go below what the rules allow.
    if (!ComposerRules::canRemoveChoice(choices_.size()) || index < 0 || static_cast<std::size_t>(index) >= choices_.size())
        return;
    choices_.erase(choices_.begin() + index);
    rebuildChoices();
    refresh();
}

void ComposerSheet::refresh()
{
    const bool ask = kind() == "ask";
    askBox_->setVisible(ask);
    // Independent of the kind; when the kind is not "ask" the whole askBox_ is hidden anyway.
    choicesBox_->setVisible(wantsChoices_->isChecked());
    // Repeated from rebuildChoices, because here the toggle can hide the button as well.
    addChoice_->setVisible(wantsChoices_->isChecked() && ComposerRules::canAddChoice(choices_.size()));
    freeTextNote_->setVisible(!wantsChoices_->isChecked());
    deadline_->setVisible(deadlineOn_->isChecked());
    scheduleAt_->setVisible(scheduleOn_->isChecked());
    bodyPlaceholder_->setText(QString::fromStdString(ComposerRules::bodyPlaceholder(kind())));
    // The hint drawn over the body is a label of its own, not the field's placeholder: the field
    // is named by it explicitly.
    body_->setAccessibleName(bodyPlaceholder_->text());
    // The hint is outside any layout, so it is resized by hand to fit the new text.
    bodyPlaceholder_->adjustSize();
    bodyPlaceholder_->setVisible(body_->toPlainText().isEmpty());
    // Read once here and used for the row, the send button and, through refreshPreview, the
    // preview.
    const AttachmentState attachment = deps_.backend ? deps_.backend->attachment() : AttachmentState{};
    attachmentRow_->setState(attachment);
    recipients_->setText(deps_.backend ? QString::fromStdString(deps_.backend->recipientsLabel()) : QString());
    send_->setText(QString::fromStdString(ComposerRules::sendButtonLabel(sending_, scheduleOn_->isChecked())));
    // sending_ keeps the button disabled while a send is in progress.
    send_->setEnabled(ComposerRules::canSend(sending_, attachment, body_->toPlainText().toStdString()));
    refreshPreview();
    recheckInput();
}

void ComposerSheet::refreshPreview()
{
    // Only a prepared attachment supplies image bytes; in any other state the preview gets none.
    std::optional<std::string> jpeg;
    if (deps_.backend)
        if (auto p = deps_.backend->attachment().prepared())
            jpeg = p->jpeg;
    preview_->setContent(deps_.backend ? deps_.backend->channelName() : std::string(), title_->text().toStdString(),
                         body_->toPlainText().toStdString(), jpeg,
                         ComposerRules::previewChoices(kind(), wantsChoices_->isChecked(), choices_));
}

// Replacing the text emits textChanged, so refresh follows as it would after typing.
void ComposerSheet::insertEmoji(const QString& emoji)
{
    // At the end of the field that had the focus last; the caret is not used.
    if (lastFocus_ == Focus::title)
        title_->setText(title_->text() + emoji);
    else
        body_->setPlainText(body_->toPlainText() + emoji);
}

bool ComposerSheet::attachLink(const std::string& text)
{
    // Returns false when the text does not normalise to a link or there is no backend; the row's
    // handler then keeps the link field open.
    const auto link = ImageAttachment::normalizeLink(text);
    if (!link || !deps_.backend)
        return false;
    intake_->supersede();
    deps_.backend->setAttachment(AttachmentState::linked(*link));
    return true;
}

void ComposerSheet::clearAttachment()
{
    intake_->supersede();
    if (deps_.backend)
        deps_.backend->setAttachment(AttachmentState::empty());
}

void ComposerSheet::pickImage()
{
    QString path;
    // A file picker set by setFilePicker replaces the dialog.
    if (pickFile_) {
        path = pickFile_();
    } else {
        // Falls back to the home folder when the platform reports no pictures folder.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (folder.isEmpty())
            folder = QDir::homePath();
        path = QFileDialog::getOpenFileName(this, QStringLiteral("이미지 선택"), folder,
                                            QStringLiteral("이미지 (*.png *.jpg *.jpeg *.gif *.webp)"));
    }
    // An empty path, as from a cancelled dialog, attaches nothing.
    if (!path.isEmpty())
        intake_->takeFile(path);
}

void ComposerSheet::pasteImage()
{
    QWidget* focus = QApplication::focusWidget();
    // Line and plain-text edits paste their own text; a spin box gets nothing, and no image is
    // taken either way.
    if (isTextInput(focus)) {
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            line->paste();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(focus))
            text->paste();
        return;
    }
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !(mime->hasFormat(QStringLiteral("image/png")) || mime->hasImage()))
        return;
    // PNG bytes, when offered, are passed as they are; otherwise the clipboard's decoded image is
    // used.
    if (mime->hasFormat(QStringLiteral("image/png")))
        intake_->takeBytes(mime->data(QStringLiteral("image/png")), QString::fromUtf8(ImageIntake::pastedName.data()));
    else
        intake_->takeImage(qvariant_cast<QImage>(mime->imageData()), QString::fromUtf8(ImageIntake::pastedName.data()));
}

void ComposerSheet::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags without a usable image are not accepted, so no drop is offered.
    if (ImageIntake::hasUsableImage(event->mimeData()))
        event->acceptProposedAction();
}

void ComposerSheet::dropEvent(QDropEvent* event)
{
    // The drop is accepted only when the intake took the data.
    if (intake_->takeMime(event->mimeData(), QString::fromUtf8(ImageIntake::droppedName.data())))
        event->acceptProposedAction();
}

void ComposerSheet::hideEvent(QHideEvent* event)
{
    // Minimising is no leaving; closing for any reason is.
    if (deps_.backend && !event->spontaneous())
        deps_.backend->clearPrefill();
    QDialog::hideEvent(event);
}

ComposerSheet::LinkAnswer ComposerSheet::askLink()
{
    // A confirmer set by setLinkConfirmer replaces the dialog.
    if (confirmLink_)
        return confirmLink_();
    // Both ways on send the message: Return keeps it ("취소").
    const Confirmation question = confirmation(this, QMessageBox::Question, QStringLiteral("첨부하지 않은 링크가 있습니다"),
                                               QStringLiteral("링크칸에 입력하신 주소를 아직 첨부하지 않으셨습니다. 어떻게 보낼까요?"),
                                               QStringLiteral("그냥 보내기"), QStringLiteral("취소"));
    // The sheet owns the box from here and deletes it on return.
    const std::unique_ptr<QMessageBox> box(question.box);
    // A third button is added next to the two that confirmation made; each answer is found by
    // comparing the clicked button.
    QPushButton* attach = box->addButton(QStringLiteral("첨부하고 보내기"), QMessageBox::AcceptRole);
    box->exec();
    if (box->clickedButton() == attach)
        return LinkAnswer::attachAndSend;
    if (box->clickedButton() == question.act)
        return LinkAnswer::sendWithout;
    // Any other outcome, including 취소 or closing the box, sends nothing.
    return LinkAnswer::cancel;
}

std::optional<std::string> ComposerSheet::contentProblem(Timestamp now) const
{
    // Without a content check the content never blocks sending.
    if (!deps_.checks.content)
        return std::nullopt;
    // The last flag tells the check that the recipients answer in free text, which is the case
    // whenever the choices toggle is off.
    return deps_.checks.content(kind(), body_->toPlainText().toStdString(), sendChoices(), deadlineArgument(),
                                !wantsChoices_->isChecked(), now);
}

std::optional<std::string> ComposerSheet::scheduleProblem(Timestamp now) const
{
    if (!deps_.checks.schedule)
        return std::nullopt;
    const std::optional<Timestamp> scheduled =
        scheduleOn_->isChecked() ? std::optional(toTimestamp(scheduleAt_->dateTime())) : std::nullopt;
    return deps_.checks.schedule(scheduled, kind(), deadlineArgument(), now);
}

std::optional<Timestamp> ComposerSheet::deadlineArgument() const
{
    // A deadline counts only for questions; a checked deadline on a notice is ignored.
    if (kind() == "ask" && deadlineOn_->isChecked())
        return toTimestamp(deadline_->dateTime());
    return std::nullopt;
}

void ComposerSheet::showError(const std::optional<std::string>& text, bool aboutInput)
{
    // Hiding the line also clears the flag, so recheckInput stays idle until the next input error
    // is shown.
    errorAboutInput_ = text && aboutInput;
    error_->setText(QString::fromStdString(text.value_or("")));
    error_->setVisible(text.has_value());
}

void ComposerSheet::recheckInput()
{
    // A line about the form follows the form: once fixed it goes, and a new problem takes its
    // place. A failure of the service stays until the next send.
    if (!errorAboutInput_)
        return;
    const Timestamp now = deps_.now();
    // Content comes before schedule, the same order decideSend uses, so the line shows the first
    // problem only.
    std::optional<std::string> problem = contentProblem(now);
    if (!problem)
        problem = scheduleProblem(now);
    showError(problem, true);
}

void ComposerSheet::send()
{
    // A second click while sending_ is set falls through here without effect.
    if (!deps_.backend || !ComposerRules::canSend(sending_, deps_.backend->attachment(), body_->toPlainText().toStdString()))
        return;
    const Timestamp now = deps_.now();
    // The schedule check is passed as a callable so decideSend runs it only when it needs it; the
    // typed but unattached link text goes along so the rules can ask about it.
    const auto decision = ComposerRules::decideSend(contentProblem(now), [&] { return scheduleProblem(now); },
                                                    deps_.backend->attachment(),
                                                    attachmentRow_->linkField()->text().toStdString());
    // Any earlier error is replaced or cleared before the decision is acted on.
    showError(decision.errorMessage, true);
    switch (decision.step) {
    case ComposerRules::SendDecision::Step::showError:
        return;
    case ComposerRules::SendDecision::Step::confirmLink:
        switch (askLink()) {
        case LinkAnswer::attachAndSend:
            // If the typed link cannot be attached, nothing is sent and the text stays in the
            // field.
            if (!attachLink(attachmentRow_->linkField()->text().toStdString()))
                return;
            attachmentRow_->linkField()->clear();
            attachmentRow_->setLinkOpen(false);
            startSend();
            return;
        case LinkAnswer::sendWithout:
            startSend();
            return;
        case LinkAnswer::cancel:
            return;
        }
        return;
    case ComposerRules::SendDecision::Step::send:
        startSend();
        return;
    }
}

void ComposerSheet::startSend()
{
    // Set before refresh so the button turns disabled and shows the sending label at once.
    sending_ = true;
    refresh();
    // The coroutine runs up to its first co_await and returns; the rest continues when the backend
    // answers.
    performSend(std::string(ComposerRules::trimSpaces(title_->text().toStdString())));
}

QCoro::Task<> ComposerSheet::performSend(std::string title)
{
    // The sheet or the backend can be destroyed while the send is awaited; the guarded pointers
    // tell afterwards.
    QPointer<ComposerSheet> self(this);
    QPointer<ComposerBackend> backend(deps_.backend);
    ComposedMessage message;
    message.kind = kind();
    // A title that is empty after trimming is left unset.
    if (!title.empty())
        message.title = title;
    const std::string body = body_->toPlainText().toStdString();
    // Leading and trailing whitespace and newlines are dropped from the body.
    message.body = std::string(trimWhitespaceAndNewlines(body));
    message.choices = sendChoices();
    message.expiresAt = deadlineArgument();
    std::optional<std::string> error;
    if (scheduleOn_->isChecked()) {
        // Whether to schedule or send now is decided by the toggle as it stands when the send
        // starts.
        auto scheduling = backend->schedule(std::move(message), toTimestamp(scheduleAt_->dateTime()));
        error = co_await scheduling;
    } else {
        auto sending = backend->send(std::move(message));
        error = co_await sending;
    }
    if (!self) {
        // The sheet went while the message was on its way: the failure is still said.
        if (error && backend)
            backend->showToast(*error);
        co_return;
    }
    sending_ = false;
    if (error) {
        // Reported as a service failure, so recheckInput leaves it in place until the next send.
        showError(error, false);
        refresh();
        Q_EMIT sendFinished(false);
        co_return;
    }
    refresh();
    Q_EMIT sendFinished(true);
    // Closing through accept is not a spontaneous hide, so hideEvent also clears the backend's
    // prefill.
    accept();
}

} // namespace pelimo
