#pragma once

#include "core/model/Timestamp.h"

#include <QDialog>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QThreadPool;
class QVBoxLayout;

namespace pelimo {

class AttachmentRow;
class Calendar;
class ComposerBackend;
class EmojiPickerButton;
class ImageCodec;
class ImageIntake;
class ImageLoader;
class KeyValueStore;
class KindSegment;
class RecipientPreview;


// The checks a message passes before it goes; each gives the text of the first failure.
struct ComposerChecks
{
    std::function<std::optional<std::string>(const std::string& kind, const std::string& body,
                                             const std::optional<std::vector<std::string>>& choices,
                                             std::optional<Timestamp> deadline, bool freeText, Timestamp now)>
        content;
    std::function<std::optional<std::string>(std::optional<Timestamp> scheduledAt, const std::string& kind,
                                             std::optional<Timestamp> deadline, Timestamp now)>
        schedule;
};

// The sheet in which the operator writes a notice or a question for the channel and sends it now or
// schedules it, with one image or link and a preview of the notification.
class ComposerSheet : public QDialog
{
    Q_OBJECT
public:
    struct Deps
    {
        ComposerBackend* backend = nullptr;
        KeyValueStore* defaults = nullptr;
        std::shared_ptr<const ImageCodec> codec;
        QThreadPool* pool = nullptr;
        ImageLoader* loader = nullptr; // for a linked image's thumbnail; none: the grey square
        ComposerChecks checks;
        std::function<Timestamp()> now;
        std::shared_ptr<const Calendar> calendar; // none: the system's
    };

    explicit ComposerSheet(Deps deps, QWidget* parent = nullptr);
    ~ComposerSheet() override;

    // Form access for the host and tests.
    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* bodyEditor() const { return body_; }
    KindSegment* kindSegment() const { return kind_; }
    AttachmentRow* attachmentRow() const { return attachmentRow_; }
    EmojiPickerButton* emojiButton() const { return emoji_; }
    QCheckBox* wantsChoicesToggle() const { return wantsChoices_; }
    QCheckBox* deadlineToggle() const { return deadlineOn_; }
    QCheckBox* scheduleToggle() const { return scheduleOn_; }
    QDateTimeEdit* deadlineEdit() const { return deadline_; }
    QDateTimeEdit* scheduleEdit() const { return scheduleAt_; }
    QPushButton* sendButton() const { return send_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* recipientsLabel() const { return recipients_; }
    ImageIntake* intake() const { return intake_; }
    RecipientPreview* preview() const { return preview_; }
    const std::vector<QLineEdit*>& choiceFields() const { return choiceFields_; }
    QPushButton* addChoiceButton() const { return addChoice_; }
    bool sending() const { return sending_; }

    std::string kind() const;
    std::optional<std::vector<std::string>> sendChoices() const;
    void insertEmoji(const QString& emoji);
    bool attachLink(const std::string& text);
    void clearAttachment();
    void pasteImage();
    void pickImage();
    void send();
    void addChoice();
    void removeChoice(int index);

    // The confirmation for a typed link that was never attached; tests answer it without a dialog.
    enum class LinkAnswer { attachAndSend, sendWithout, cancel };
    void setLinkConfirmer(std::function<LinkAnswer()> confirmer) { confirmLink_ = std::move(confirmer); }
    void setFilePicker(std::function<QString()> picker) { pickFile_ = std::move(picker); }

Q_SIGNALS:
    void sendFinished(bool ok);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    std::optional<Timestamp> deadlineArgument() const;
    std::optional<std::string> contentProblem(Timestamp now) const;
    std::optional<std::string> scheduleProblem(Timestamp now) const;
    // Shows the red line (none: hides it); `aboutInput` when it tells a problem of the form.
    void showError(const std::optional<std::string>& text, bool aboutInput);
    void recheckInput();
    void rebuildChoices();
    void refreshPreview();
    void startSend();
    QCoro::Task<> performSend(std::string title);
    LinkAnswer askLink();

    Deps deps_;
    ImageIntake* intake_;
    std::vector<std::string> choices_{"", ""};
    std::vector<QLineEdit*> choiceFields_;
    bool sending_ = false;
    bool errorAboutInput_ = false;
    enum class Focus { body, title } lastFocus_ = Focus::body;
    std::function<LinkAnswer()> confirmLink_;
    std::function<QString()> pickFile_;

    KindSegment* kind_;
    QLabel* recipients_;
    QLineEdit* title_;
    QPlainTextEdit* body_;
    QLabel* bodyPlaceholder_;
    EmojiPickerButton* emoji_;
    AttachmentRow* attachmentRow_;
    QWidget* askBox_;
    QCheckBox* wantsChoices_;
    QWidget* choicesBox_;
    QVBoxLayout* choicesLayout_;
    QPushButton* addChoice_;
    QLabel* freeTextNote_;
    QCheckBox* deadlineOn_;
    QDateTimeEdit* deadline_;
    QCheckBox* scheduleOn_;
    QDateTimeEdit* scheduleAt_;
    RecipientPreview* preview_;
    QLabel* error_;
    QPushButton* send_;
};

} // namespace pelimo
