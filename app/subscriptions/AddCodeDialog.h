#pragma once

#include "app/common/Confirmation.h"
#include "core/codes/AddCodeFlow.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <optional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace pelimo {

class AppModel;
class ReverseCodeView;

// The sheet that adds a code: "코드 입력" subscribes to a channel or redeems another device's
// pairing code, "내 코드 보기" shows a pairing code of this device. A channel that asks for an
// external identifier turns the sheet into the identifier panel, for good; a taken identifier
// asks for confirmation, or, where the channel requires unique identifiers, offers a release
// request to the operator.
//
// The code is sent as typed, normalised once at submit (trimmed; a short code upper-cased and
// cleaned), so a code typed key by key and the same code pasted send the same request. The
// Return key presses nothing; Escape and "닫기" close the sheet at any time, also while a request
// runs (the request still completes: a subscription made is kept and refreshed).
class AddCodeDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AddCodeDialog(AppModel& model, QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    const std::optional<QString>& errorMessage() const { return errorMsg_; }
    const std::optional<AddCodeResult>& idEntry() const { return idEntry_; }
    bool keepDefault() const { return keepDefault_; }
    const std::optional<QString>& requiredDupMessage() const { return requiredDupMessage_; }
    int tab() const { return tab_; }
    ReverseCodeView* reverseCodeView() const { return reverse_; }

    void setTab(int tab);

Q_SIGNALS:
    // Something shown changed (busy, an error, the panel, a confirmation).
    void stateChanged();

private:
    void buildEnterCode(QWidget* page);
    void buildPanel(QWidget* page);
    void refresh();

    void submitCode();
    QCoro::Task<> runSubmitCode(QString code);
    void handleResult(const AddCodeResult& result);
    void submitID(bool confirmDuplicate);
    QCoro::Task<> runSubmitID(std::string code, std::optional<std::string> subscriptionID, bool required,
                              std::string externalID, bool keep, bool confirmDuplicate);
    void requestRelease();
    QCoro::Task<> runRequestRelease(std::string code, std::string externalID);
    QCoro::Task<> continueDuplicate(std::string subscriptionID, std::string externalID);
    void identifierEdited(const QString& text);
    Confirmation duplicateQuestion(const QString& objectName);
    void showSilentDuplicate();
    void showPanelDuplicate();

    AppModel& model_;

    int tab_ = 0;
    bool busy_ = false;
    std::optional<QString> errorMsg_;
    std::optional<AddCodeResult> idEntry_;
    bool keepDefault_ = true;
    std::optional<QString> requiredDupMessage_;
    std::optional<std::pair<std::string, std::string>> silentDup_;

    QToolButton* enterTab_;
    QToolButton* reverseTab_;
    QButtonGroup* tabs_;
    QStackedWidget* pages_;
    QWidget* enterPage_;
    QWidget* panelPage_;
    ReverseCodeView* reverse_ = nullptr;

    QLineEdit* codeField_;
    QPushButton* connectButton_;
    QLabel* codeError_;

    QLabel* panelTitle_;
    QLabel* panelPrompt_;
    QLineEdit* idField_;
    QLabel* idHint_;
    QCheckBox* keepDefaultBox_;
    QLabel* panelError_;
    QLabel* requiredDupLabel_;
    QPushButton* releaseButton_;
    QPushButton* idButton_;
    QPushButton* skipButton_;
};

} // namespace pelimo
