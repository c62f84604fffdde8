#pragma once

#include "core/composer/FollowUp.h"
#include "core/model/ConsoleThread.h"
#include "core/model/Timestamp.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace pelimo {

class EmojiPickerButton;
class ImageLoader;
class KeyValueStore;
class ResponseBackend;

// The operator's thread with one member: the turns by day, with read marks, the member's replies
// and picked choices; below it the follow-up composer. The view owns the loading of its thread.
class ThreadView : public QWidget
{
    Q_OBJECT
public:
    struct Deps
    {
        ResponseBackend* backend = nullptr;
        KeyValueStore* defaults = nullptr;
        ImageLoader* loader = nullptr;
        std::function<Timestamp()> now;
        std::function<void(const std::string& url)> openImage;
    };

    explicit ThreadView(Deps deps, QWidget* parent = nullptr);

    // Shows the thread of this message with this member: loaded once here (the view is the one
    // owner of the loading), again only for another thread or by reload().
    void setThread(const std::string& messageId, const std::string& subscriptionId);
    void reload();

    QPlainTextEdit* editor() const { return editor_; }
    QLineEdit* choiceField() const { return choiceField_; }
    QCheckBox* wantsReplyToggle() const { return wantsReply_; }
    QCheckBox* wantsChoicesToggle() const { return wantsChoices_; }
    QCheckBox* closingToggle() const { return closing_; }
    QPushButton* sendButton() const { return send_; }
    QLabel* errorLabel() const { return error_; }
    EmojiPickerButton* emojiButton() const { return emoji_; }
    QWidget* turnList() const { return turnsBox_; }
    QScrollArea* scroller() const { return scroll_; }
    int shownTurns() const { return static_cast<int>(shown_.size()); }
    bool sending() const { return sending_; }

    void send();

private:
    void refresh();
    void refreshComposer();
    void rebuildTurns();
    QWidget* buildRow(const ConsoleThreadTurn& turn, const std::optional<std::string>& dayLabel);
    QCoro::Task<> performSend(std::string kind, std::string body, std::optional<std::vector<std::string>> choices);
    QCoro::Task<> load(quint64 generation);

    Deps deps_;
    std::string messageId_;
    std::string subscriptionId_;
    quint64 generation_ = 0;
    FollowUp::Toggles toggles_;
    bool sending_ = false;
    std::vector<ConsoleThreadTurn> shown_;
    struct Row
    {
        ConsoleThreadTurn turn;
        std::optional<std::string> dayLabel;
        QWidget* widget = nullptr;
    };
    std::vector<Row> rows_;

    QStackedWidget* pages_;
    QPushButton* retry_;
    QScrollArea* scroll_;
    QWidget* turnsBox_;
    QVBoxLayout* turnsLayout_;
    QPlainTextEdit* editor_;
    QLineEdit* choiceField_;
    QCheckBox* wantsReply_;
    QCheckBox* wantsChoices_;
    QCheckBox* closing_;
    EmojiPickerButton* emoji_;
    QPushButton* send_;
    QLabel* error_;
};

} // namespace pelimo
