#pragma once

#include "app/inbox/FeedDelegate.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QVariantAnimation;

namespace pelimo {

class AvatarImages;
class CardContext;
class FeedCardHost;
class FeedModel;
class InboxFeedController;
class InboxOverview;

// The selected channel's messages: a header with the channel's avatar, name and description, the
// search field ("메시지 검색"), and the list of day sections with "더 보기". Deleting a card
// deletes its newest message; an opened message is scrolled to the middle and outlined.
class MessageFeedView : public QWidget {
    Q_OBJECT
public:
    MessageFeedView(InboxFeedController* controller, InboxOverview* overview, AvatarImages* avatars,
                    QWidget* parent = nullptr);

    QListView* listView() const { return list_; }
    FeedModel* feedModel() const { return model_; }
    QLineEdit* searchField() const { return search_; }

    // Brings the pending message into view and clears the mark, once the feed holds it.
    void scrollToPending();

    // Shows the threads as message cards (replies, images, menu) instead of plain rows. The
    // context's delete requests go to the feed controller.
    void setCardContext(CardContext* context);
    FeedCardHost* cardHost() const { return cardHost_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void refreshHeader();
    void animateHighlight();
    void handleClick(const QPoint& position);
    void deleteRowMessage(int row);

    InboxFeedController* controller_;
    InboxOverview* overview_;
    AvatarImages* avatars_;
    FeedDelegate::ViewState state_;
    FeedModel* model_ = nullptr;
    QListView* list_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* avatar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QVariantAnimation* highlightFade_ = nullptr;
    FeedCardHost* cardHost_ = nullptr;
};

} // namespace pelimo
