#pragma once

#include "app/consolescreens/ConsoleActions.h"
#include "app/consolescreens/ConsoleViewState.h"

#include <QWidget>

#include <functional>
#include <set>

class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace pelimo {

class HistoryPagerBar;
class ThumbnailCache;

// The channel's first screen: figures, things to do, the open question and the recent messages
// five at a time, or how to invite members while there are none.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    DashboardView(ConsoleActions* actions, ThumbnailCache* thumbnails, QWidget* parent = nullptr);

    void setState(const ConsoleViewState& state, Timestamp now);

    QWidget* column() const { return column_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* figureStrip();
    QWidget* emptyState();
    QWidget* todoCard();
    QWidget* heroCard(const std::string& messageId);
    QWidget* recentCard();
    void runRelease(const ReleaseRequest& request, bool approve);

    ConsoleActions* actions_;
    ThumbnailCache* thumbnails_;
    ConsoleViewState state_;
    Timestamp now_{};
    std::set<std::string> releasesInFlight_;
    QScrollArea* scroll_;
    QWidget* column_;
    QVBoxLayout* columnLayout_;
    QProgressBar* progress_;
};

// The answer bar of a question: one segment per choice, the first choice in the accent colour.
class ResponseBar : public QWidget {
    Q_OBJECT
public:
    ResponseBar(ResponseStats stats, std::int64_t total, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ResponseStats stats_;
    std::int64_t total_;
};

} // namespace pelimo
