#pragma once

#include "app/common/Observed.h"
#include "core/model/ConsoleMessage.h"

#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace pelimo {

class APIClient;

// One channel's sent messages, a page at a time, over the service's opaque cursors: the page
// number, moves to the previous and next page, and the page count once the service reports a
// total. `cursorStack` holds the cursor that fetched each page from the first to the current one
// (the first page's is none).
//
// reset() moves `epoch` on; an answer to a request of an older epoch changes nothing at all (not
// even `loading`, which belongs to the newer request) and reports nothing. Lives on the GUI thread.
class HistoryPager : public QObject {
    Q_OBJECT
public:
    enum class Direction { first, next, prev };

    HistoryPager(std::shared_ptr<APIClient> api, std::int64_t pageSize, QThreadPool* pool, QObject* parent = nullptr);

    std::int64_t pageSize() const { return pageSize_; }
    // Told when an answer finds the session gone (401).
    void setOnSessionGone(std::function<void()> callback) { onSessionGone_ = std::move(callback); }

    // ---- Observed fields ----------------------------------------------------------------------
    const std::vector<ConsoleHistoryItem>& items() const { return items_.get(); }
    const std::optional<std::int64_t>& total() const { return total_.get(); }
    std::int64_t pageIndex() const { return pageIndex_.get(); }
    bool loading() const { return loading_.get(); }
    const std::optional<std::string>& nextCursor() const { return nextCursor_.get(); }

    // ---- Plain fields and derived values ------------------------------------------------------
    const std::vector<std::optional<std::string>>& cursorStack() const { return cursorStack_; }
    std::uint64_t epoch() const { return epoch_; }
    // ceil(total / pageSize), at least 1; none while the total is unknown.
    std::optional<std::int64_t> pageCount() const;
    bool canGoBack() const { return pageIndex() >= 2 && !loading(); }
    bool canGoForward() const { return nextCursor().has_value() && !loading(); }

    // Moves to the first, next or previous page. Ignored while a load runs, and for next/prev when
    // there is nowhere to go. Returns the text to show when the page could not be loaded.
    QCoro::Task<std::optional<std::string>> load(Direction direction, std::string session, std::string appId);
    // Fetches the first page again while it is shown and nothing loads; rewrites the items only
    // when they changed. Silent.
    QCoro::Task<> refreshFirstPage(std::string session, std::string appId);
    // Back to an empty first page; answers still on their way are dropped.
    void reset();

Q_SIGNALS:
    void itemsChanged();
    void totalChanged();
    void pageIndexChanged();
    void loadingChanged();
    void nextCursorChanged();

private:
    std::shared_ptr<APIClient> api_;
    std::int64_t pageSize_;
    QThreadPool* pool_;
    std::vector<std::optional<std::string>> cursorStack_{std::nullopt};
    std::uint64_t epoch_ = 0;
    std::function<void()> onSessionGone_;

    Observed<std::vector<ConsoleHistoryItem>> items_{this, &HistoryPager::itemsChanged};
    Observed<std::optional<std::int64_t>> total_{this, &HistoryPager::totalChanged};
    Observed<std::int64_t> pageIndex_{this, &HistoryPager::pageIndexChanged, 1};
    Observed<bool> loading_{this, &HistoryPager::loadingChanged};
    Observed<std::optional<std::string>> nextCursor_{this, &HistoryPager::nextCursorChanged};
};

} // namespace pelimo
