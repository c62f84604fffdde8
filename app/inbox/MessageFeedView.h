#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace pelimo {

class AvatarImages;
class CardContext;
class FeedCardHost;
class FeedModel;
class InboxFeedController;
class InboxOverview;

// The selected channel's messages: a header with the channel's avatar, name and description, the
// search field ("메시지 검색"), and the list of day sections of message cards with "더 보기". A
// card's "삭제" deletes its newest message; an opened message is scrolled to the middle and
// outlined. Escape in the search field clears it.
class MessageFeedView : public QWidget {
    Q_OBJECT
public:
    // The cards' context: its delete requests go to the feed controller.
    MessageFeedView(InboxFeedController* controller, InboxOverview* overview, AvatarImages* avatars,
                    CardContext* cards, QWidget* parent = nullptr);

    FeedModel* feedModel() const { return model_; }
    QLineEdit* searchField() const { return search_; }
    FeedCardHost* cardHost() const { return cardHost_; }

    // Brings the pending message into view and clears the mark, once the feed holds it.
    void scrollToPending();

    // The calendar day changed: "오늘" and "어제" move on.
    void dayChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void refreshHeader();

    InboxFeedController* controller_;
    InboxOverview* overview_;
    AvatarImages* avatars_;
    FeedModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* avatar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    FeedCardHost* cardHost_ = nullptr;
};

} // namespace pelimo
