#pragma once

#include "core/model/Timestamp.h"

#include <QPointer>
#include <QScrollArea>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QThreadPool;

namespace pelimo {

class ImageLoader;
class OperatorAttachedImage;
class RecipientDelegate;
class RecipientListModel;
class ResponseBackend;

// The response screen of one sent message: the message, how it was read and answered (verdict,
// progress, choice bars, re-notify and copy), and its recipients with a filter, their answers and
// threads, and the CSV download. The screen owns the loading of its message.
class ResponseDetailView : public QScrollArea
{
    Q_OBJECT
public:
    struct Deps
    {
        ResponseBackend* backend = nullptr;
        ImageLoader* loader = nullptr; // none: no images
        QThreadPool* pool = nullptr;
        std::function<Timestamp()> now;
        // Asks where to save (suggested name) -> chosen path, empty to cancel.
        std::function<QString(const QString&)> savePath;
        // Opens the image viewer for the clicked address.
        std::function<void(const std::string& url)> openImage;
    };

    ResponseDetailView(Deps deps, QWidget* parent = nullptr);

    void setMessageId(const std::string& messageId);
    // Where the CSV goes (the save dialog unless set).
    void setSavePath(std::function<QString(const QString&)> savePath) { deps_.savePath = std::move(savePath); }
    const std::string& messageId() const { return messageId_; }

    QLabel* verdictLabel() const { return verdict_; }
    QLabel* counterLabel() const { return counter_; }
    QLabel* quorumLabel() const { return quorum_; }
    QPushButton* remindButton() const { return remind_; }
    QPushButton* copyButton() const { return copy_; }
    QToolButton* csvButton() const { return csv_; }
    QListView* recipientList() const { return list_; }
    RecipientListModel* recipientModel() const { return model_; }
    QLabel* emptyLabel() const { return empty_; }
    // The line that says the recipients of the chosen filter could not be loaded, and its retry.
    QWidget* recipientsFailedLine() const { return listFailed_; }
    QPushButton* recipientsRetryButton() const { return retryList_; }
    QWidget* chipRow() const { return chips_; }
    QLabel* errorLine() const { return errorLine_; }
    bool loading() const { return loading_; }

    void copySummary();
    QCoro::Task<> downloadCSV();
    // Where the CSV save dialog opens: the user's download folder, or the home folder when there
    // is none.
    static QString csvFolder();
    void applyFilter(std::optional<std::string> filter);

Q_SIGNALS:
    void csvFinished(bool saved);

private:
    QCoro::Task<> load(std::string messageId, quint64 generation);
    void refresh();
    void rebuildCards();

    Deps deps_;
    std::string messageId_;
    quint64 generation_ = 0;
    bool loading_ = false;
    bool copied_ = false;
    QString chipKey_;
    QString barsKey_;

    QStackedWidget* pages_;
    QLabel* errorLine_;
    QWidget* content_;
    // message card
    QLabel* badge_;
    QLabel* meta_;
    QLabel* title_;
    QLabel* body_;
    QWidget* choiceChips_;
    OperatorAttachedImage* image_;
    // summary card
    QLabel* verdict_;
    QToolButton* csv_;
    QLabel* counter_;
    QLabel* deadline_;
    QLabel* quorum_;
    QWidget* progress_;
    QWidget* choicesBlock_;
    QVBoxLayout* choicesLayout_;
    QPushButton* remind_;
    QPushButton* copy_;
    // recipients card
    QWidget* chips_;
    QLabel* empty_;
    QWidget* listFailed_;
    QPushButton* retryList_;
    QListView* list_;
    RecipientListModel* model_;
    RecipientDelegate* delegate_;
};

} // namespace pelimo
