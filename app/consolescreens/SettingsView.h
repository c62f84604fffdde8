#pragma once

#include "app/consolescreens/ConsoleActions.h"
#include "core/consolescreens/ConsoleScreenRules.h"
#include "core/model/ConsoleAccount.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pelimo {

class AvatarImages;

// The channel's settings: icon, name, description, welcome message, member-identifier rule and the
// subscription code. Saving sends only what differs from the channel record.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(ConsoleActions* actions, AvatarImages* avatars, QWidget* parent = nullptr);

    // The record the form edits. A new record refills the form only while nothing typed is
    // unsaved, so a reload running in the background never throws edits away.
    void setChannel(const std::optional<ConsoleAppDetail>& channel);
    // A failure text of the store's other operations (shown until a save starts).
    void setErrorMessage(const std::optional<std::string>& text);

    ConsoleScreenRules::SettingsForm form() const;
    void setForm(const ConsoleScreenRules::SettingsForm& form);
    void save();
    void copyCode();

    QLineEdit* nameField() const { return name_; }
    QLineEdit* descriptionField() const { return description_; }
    QLineEdit* welcomeTitleField() const { return welcomeTitle_; }
    QPlainTextEdit* welcomeBodyField() const { return welcomeBody_; }
    QComboBox* modeField() const { return mode_; }
    QLineEdit* promptField() const { return prompt_; }
    QLineEdit* iconField() const { return icon_; }
    QLabel* savedLabel() const { return saved_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* copyButton() const { return copy_; }

private:
    void updateControls();
    void fill(const ConsoleAppDetail& channel);

    ConsoleActions* actions_;
    AvatarImages* avatars_;
    std::optional<ConsoleAppDetail> channel_;
    ConsoleScreenRules::SettingsForm filled_; // what the form held after its last fill
    std::optional<std::string> iconValue_;
    bool saving_ = false;
    int savedGeneration_ = 0;

    QLabel* avatar_;
    QLineEdit* icon_;
    QLineEdit* name_;
    QLineEdit* description_;
    QLineEdit* welcomeTitle_;
    QPlainTextEdit* welcomeBody_;
    QComboBox* mode_;
    QWidget* promptRow_;
    QLineEdit* prompt_;
    QWidget* codeRow_;
    QLabel* code_;
    QPushButton* copy_;
    QLabel* saved_;
    QLabel* error_;
    QPushButton* save_;
};

} // namespace pelimo
