#pragma once

#include "app/cards/CardViewState.h"
#include "app/cards/ImageLoader.h"
#include "core/cards/CardText.h"
#include "core/images/ViewerImageList.h"

#include <QObject>
#include <QUrl>

#include <functional>

namespace pelimo {

class ReplyController;

// What the message cards of one feed share: the reply controller, the image loader, the cards'
// view states, and the actions a card hands upwards (delete, drafts, opening an image). Cards reach
// no service themselves: the feed (or the application model) wires these signals.
class CardContext : public QObject {
    Q_OBJECT
public:
    CardContext(ReplyController* replies, ImageLoader* images, QObject* parent = nullptr);

    // The application's context: its reply controller and an image loader of its own over the
    // transport, the image cache and the pool (the loader lives as long as the context).
    static CardContext* create(ReplyController* replies, ImageLoader::Setup images, QObject* parent);

    ReplyController* replies() const { return replies_; }
    ImageLoader* images() const { return images_; }
    CardViewStates& states() { return states_; }

    // Opens a card's link in the browser; only http and https addresses ever reach it.
    using OpenUrl = std::function<bool(const QUrl&)>;
    void setOpenUrl(OpenUrl open) { openUrl_ = std::move(open); }
    bool openUrl(const QUrl& url) const;

    // Whether a card offers "디데이로 저장" and "할 일로 저장": only where a screen takes the draft.
    void setDraftsOffered(bool dday, bool todo)
    {
        ddayDraftsOffered_ = dday;
        todoDraftsOffered_ = todo;
    }
    bool ddayDraftsOffered() const { return ddayDraftsOffered_; }
    bool todoDraftsOffered() const { return todoDraftsOffered_; }

    // Makes a draft with a fresh id and emits the matching request.
    void requestDDayDraft(const InboxItem& root);
    void requestTodoDraft(const InboxItem& root);

Q_SIGNALS:
    // The card's "삭제": the id of the thread's newest message.
    void deleteRequested(const QString& messageId);
    void ddayDraftRequested(const pelimo::MessageDraft& draft);
    void todoDraftRequested(const pelimo::MessageDraft& draft);
    void imageOpenRequested(const pelimo::MessageImageRequest& request);

private:
    ReplyController* replies_;
    ImageLoader* images_;
    CardViewStates states_;
    OpenUrl openUrl_;
    bool ddayDraftsOffered_ = false;
    bool todoDraftsOffered_ = false;
};

} // namespace pelimo
