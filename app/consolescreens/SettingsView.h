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

class AvatarPickerSection;

// The channel's settings: icon, name, description, welcome message, member-identifier rule and the
// subscription code. Saving sends only what differs from the channel record.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(ConsoleActions* actions, QWidget* parent = nullptr);

    // The record the form edits. A record that differs from the one held refills the form: what
    // the service holds is what the form shows.
    void setChannel(const std::optional<ConsoleAppDetail>& channel);
    // The form comes into view: it is filled from the record again, so edits left unsaved on
    // another visit are not taken for the channel's settings.
    void refill();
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
    AvatarPickerSection* avatarPicker() const { return picker_; }
    QLabel* savedLabel() const { return saved_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* copyButton() const { return copy_; }

private:
    void updateControls();
    void fill(const ConsoleAppDetail& channel);

    ConsoleActions* actions_;
    std::optional<ConsoleAppDetail> channel_;
    bool saving_ = false;
    int savedGeneration_ = 0;

    AvatarPickerSection* picker_;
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
