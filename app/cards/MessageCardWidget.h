#pragma once

#include "core/cards/AskReply.h"
#include "core/threads/ThreadCard.h"

#include <QCoroTask>
#include <QFrame>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QVariantAnimation;

namespace pelimo {

class CardContext;
class MessageImageView;
class ReplyAreaWidget;
class ThreadBubblesView;
class WrappedText;
struct CardViewState;

// The card of one conversation in the received-message feed: a header (the newest turn's kind
// icon, channel and time, and for a thread "대화 N"), the root's title, body and image, the root's
// reply controls, for a thread the bubbles and the newest turn's reply controls, and the root's
// link. A right click on the content or the bubbles opens the menu: copy, save as a D-Day or a
// to-do, delete. Unread conversations carry an accent bar and full strength; read ones are faded.
//
// The card stores and sends nothing itself: replies go through the context's reply controller,
// the menu's actions through the context's signals. Texts from the service are plain text.
class MessageCardWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 14;

    explicit MessageCardWidget(CardContext* context, QWidget* parent = nullptr);
    ~MessageCardWidget() override;

    // Shows a conversation; the view state is the thread's (kept by the context).
    void setCard(const ThreadCard& card);
    const ThreadCard& card() const { return card_; }

    // A reply to one of this card's messages is in flight.
    bool isBusy() const;
    // The feed's outline of an opened message; it fades in and out over 0.35 s when animated.
    void setHighlighted(bool highlighted, bool animated = true);
    bool isHighlighted() const { return highlighted_; }
    qreal highlightStrength() const { return highlightStrength_; }
    // Brings every layout inside the card up to date now, children first, so that heightForWidth()
    // answers for the content as it is (Qt would otherwise settle one level per event-loop pass,
    // and a frame could be painted in between).
    void settleLayout();
    // The calendar day changed: the day labels and the deadline line are made again.
    void refreshDay();

    // Sends a choice or the typed text for a message of this card, as its controls do.
    QCoro::Task<> sendChoice(QString messageId, QString choice);
    QCoro::Task<> submitText(QString messageId);
    void copyText() const;
    // The card's menu, with its actions connected (the caller owns it).
    QMenu* makeMenu(QWidget* parent);

    ReplyAreaWidget* rootReplyArea() const { return rootReply_; }
    ReplyAreaWidget* threadReplyArea() const { return threadReply_; }
    ThreadBubblesView* bubbles() const { return bubbles_; }
    MessageImageView* imageView() const { return image_; }
    QPushButton* linkButton() const { return linkButton_; }
    QLabel* conversationCountLabel() const { return count_; }
    WrappedText* bodyText() const { return body_; }
    WrappedText* titleText() const { return title_; }

Q_SIGNALS:
    // The card's content changed its height (an image arrived, the thread unfolded).
    void layoutChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildSkeleton();
    void refreshContent();
    void refreshReplies();
    void refreshBusy();
    void refreshImage();
    void openLink();

    CardContext* context_;
    ThreadCard card_;
    std::shared_ptr<CardViewState> state_;
    bool highlighted_ = false;
    qreal highlightStrength_ = 0;
    QVariantAnimation* highlightFade_ = nullptr;
    QWidget* fade_ = nullptr;

    QWidget* contentBlock_ = nullptr;
    QLabel* kindIcon_ = nullptr;
    QLabel* channel_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* time_ = nullptr;
    WrappedText* title_ = nullptr;
    WrappedText* body_ = nullptr;
    MessageImageView* image_ = nullptr;
    ReplyAreaWidget* rootReply_ = nullptr;
    QWidget* threadSection_ = nullptr;
    ThreadBubblesView* bubbles_ = nullptr;
    ReplyAreaWidget* threadReply_ = nullptr;
    QWidget* linkDivider_ = nullptr;
    QPushButton* linkButton_ = nullptr;
};

} // namespace pelimo
