#include "app/console/HistoryPager.h"

#include "app/console/ConsoleCall.h"
#include "core/api/APIClient.h"
#include "core/console/ConsoleTexts.h"
#include "core/console/HistoryPaging.h"

#include <QPointer>

namespace pelimo {

HistoryPager::HistoryPager(std::shared_ptr<APIClient> api, std::int64_t pageSize, QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , api_(std::move(api))
    , pageSize_(pageSize)
    , pool_(pool ? pool : QThreadPool::globalInstance())
{
}

std::optional<std::int64_t> HistoryPager::pageCount() const
{
    return HistoryPaging::pageCount(total(), pageSize_);
}

QCoro::Task<std::optional<std::string>> HistoryPager::load(Direction direction, std::string session, std::string appId)
{
    if (loading())
        co_return std::nullopt;
    std::optional<std::string> cursor;
    switch (direction) {
    case Direction::first:
        break;
    case Direction::next:
        if (!nextCursor())
            co_return std::nullopt;
        cursor = nextCursor();
        break;
    case Direction::prev:
        if (cursorStack_.size() < 2)
            co_return std::nullopt;
        cursor = cursorStack_[cursorStack_.size() - 2];
        break;
    }
    loading_.set(true);
    const std::uint64_t epoch = epoch_;
    QPointer<HistoryPager> self(this);
    auto fetching = runConsoleCall(pool_, [api = api_, session, appId, cursor, limit = pageSize_] {
        return api->fetchHistory(session, appId, cursor, limit);
    });
    ConsoleOutcome<ConsoleHistoryPage> answer = co_await fetching;
    if (self && answer.hasStatus(401) && onSessionGone_)
        onSessionGone_();
    // A reset came in between: the pager belongs to a newer request (or channel) now.
    if (!self || epoch != epoch_)
        co_return std::nullopt;
    if (!answer.ok()) {
        loading_.set(false);
        co_return ConsoleTexts::errorText(answer.error, answer.unreadable);
    }
    ConsoleHistoryPage& page = *answer.value;
    switch (direction) {
    case Direction::first:
        cursorStack_ = {std::nullopt};
        pageIndex_.set(1);
        break;
    case Direction::next:
        if (page.messages.empty()) {
            // Nothing after all: stay on the last page that had items.
            nextCursor_.set(std::nullopt);
            loading_.set(false);
            co_return std::nullopt;
        }
        cursorStack_.push_back(cursor);
        pageIndex_.set(pageIndex() + 1);
        break;
    case Direction::prev:
        cursorStack_.pop_back();
        pageIndex_.set(pageIndex() - 1);
        break;
    }
    items_.set(std::move(page.messages));
    nextCursor_.set(std::move(page.nextCursor));
    if (page.total)
        total_.set(std::max<std::int64_t>(0, *page.total));
    loading_.set(false);
    co_return std::nullopt;
}

QCoro::Task<> HistoryPager::refreshFirstPage(std::string session, std::string appId)
{
    if (pageIndex() != 1 || loading())
        co_return;
    const std::uint64_t epoch = epoch_;
    QPointer<HistoryPager> self(this);
    auto fetching = runConsoleCall(pool_, [api = api_, session, appId, limit = pageSize_] {
        return api->fetchHistory(session, appId, std::nullopt, limit);
    });
    ConsoleOutcome<ConsoleHistoryPage> answer = co_await fetching;
    if (self && answer.hasStatus(401) && onSessionGone_)
        onSessionGone_();
    if (!self || epoch != epoch_ || pageIndex() != 1 || !answer.ok())
        co_return;
    if (answer.value->total)
        total_.set(std::max<std::int64_t>(0, *answer.value->total));
    nextCursor_.set(std::move(answer.value->nextCursor));
    items_.set(std::move(answer.value->messages));
}

void HistoryPager::reset()
{
    items_.set({});
    total_.set(std::nullopt);
    pageIndex_.set(1);
    nextCursor_.set(std::nullopt);
    cursorStack_ = {std::nullopt};
    loading_.set(false);
    ++epoch_;
}

} // namespace pelimo
