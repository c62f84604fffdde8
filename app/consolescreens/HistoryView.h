#pragma once

#include "app/consolescreens/ConsoleActions.h"
#include "app/consolescreens/ConsoleViewState.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace pelimo {

class HistoryPagerBar;
class ThumbnailCache;

// The channel's scheduled messages (cancel, or delete a failed one) and its sent messages page by
// page. Loads the scheduled list on every show and the first page when none is held.
class HistoryView : public QWidget {
    Q_OBJECT
public:
    HistoryView(ConsoleActions* actions, ThumbnailCache* thumbnails, QWidget* parent = nullptr);

    void setState(const ConsoleViewState& state, Timestamp now);

    // Runs what a show runs (the pane calls it when it switches to this screen).
    void loadOnShow();
    void confirmCancel(const ScheduledMessage& message);

    // Asks before cancelling; tests answer it.
    std::function<bool(QWidget*, const ScheduledMessage&)> confirm;

    QWidget* emptyState() const { return empty_; }
    QWidget* scheduledError() const { return scheduledError_; }
    HistoryPagerBar* pagerBar() const { return pager_; }
    QWidget* listColumn() const { return list_; }

private:
    void rebuild();
    void loadScheduled();

    ConsoleActions* actions_;
    ThumbnailCache* thumbnails_;
    ConsoleViewState state_;
    Timestamp now_{};
    std::optional<std::string> scheduledFailure_;
    QStackedWidget* stack_;
    QWidget* empty_;
    QWidget* page_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QWidget* scheduledError_ = nullptr;
    HistoryPagerBar* pager_;
};

} // namespace pelimo
