/*
 * Turns the inbox items into feed rows and applies them with as few model signals as it can.
 * update groups the items into thread cards and the cards into day sections. It emits each
 * section's header followed by its card rows, then the optional load-more and empty rows. apply
 * matches the new rows against the current ones by key: it keeps the common start and end, removes
 * and re-inserts the middle, and sends dataChanged for kept rows whose content differs.
 * rowOfMessage finds a message's card by scanning every row.
 */
#include "app/inbox/FeedModel.h"

#include "app/common/QtText.h"

#include "core/inbox/InboxGrouping.h"
#include "core/threads/ThreadGrouping.h"

#include <memory>
#include <unordered_map>

#include <unicode/calendar.h>
#include <unicode/locid.h>

namespace pelimo {

FeedModel::FeedModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void FeedModel::update(const std::vector<InboxItem>& feedItems, bool showLoadMore, bool showEmptyText,
                       std::chrono::system_clock::time_point now)
{
    // The user's calendar and locale as ICU has them from the environment.
    UErrorCode status = U_ZERO_ERROR;
    // If the calendar cannot be made, no header or card rows are produced, only the load-more and
    // empty rows.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale::getDefault(), status));
    std::vector<FeedRow> rows;
    if (calendar && U_SUCCESS(status)) {
        // The cards are moved along, not copied: a feed of thousands of messages is rebuilt on
        // every search edit.
        auto groups = InboxGrouping::groupCardsByDay(ThreadGrouping::groupIntoCards(feedItems),
                                                     std::chrono::time_point_cast<std::chrono::milliseconds>(now),
                                                     *calendar, icu::Locale::getDefault());
        std::size_t count = groups.size();
        for (const DayCardGroup& group : groups)
            count += group.cards.size();
        // The reservation covers one header per group, every card, and at most two trailing rows.
        rows.reserve(count + 2);
        std::unordered_map<std::string, int> seenKeys;
        for (DayCardGroup& group : groups) {
            // A day can come twice only in an unordered list; keep header identities distinct.
            const int occurrence = seenKeys[group.key]++;
            rows.push_back({FeedRow::Kind::dayHeader, "day:" + group.key + "#" + std::to_string(occurrence),
                            std::move(group.label), {}});
            for (ThreadCard& card : group.cards) {
                std::string key = "card:" + card.id();
                rows.push_back({FeedRow::Kind::card, std::move(key), {}, std::move(card)});
            }
        }
    }
    if (showLoadMore)
        rows.push_back({FeedRow::Kind::loadMore, "more", {}, {}});
    if (showEmptyText)
        rows.push_back({FeedRow::Kind::emptyText, "empty", {}, {}});
    apply(std::move(rows));
}

void FeedModel::apply(std::vector<FeedRow> rows)
{
    // Keep the rows whose identity matches at the start and at the end; replace the middle.
    const std::size_t oldCount = rows_.size();
    const std::size_t newCount = rows.size();
    std::size_t prefix = 0;
    while (prefix < oldCount && prefix < newCount && rows_[prefix].key == rows[prefix].key)
        ++prefix;
    std::size_t suffix = 0;
    // The end match is limited to what the start match left, so the two ranges never overlap. For
    // old [A,B,C] and new [A,C], the start match is 1 and the end match is 1, so B is removed and
    // nothing is inserted.
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           rows_[oldCount - 1 - suffix].key == rows[newCount - 1 - suffix].key)
        ++suffix;

    std::vector<int> changed;
    // Changed indices are gathered before the middle is edited. Start indices are the same in both
    // lists; end indices use the new numbering, which holds once rows_ has newCount rows.
    for (std::size_t i = 0; i < prefix; ++i)
        if (!rows_[i].sameContent(rows[i]))
            changed.push_back(int(i));
    for (std::size_t i = 0; i < suffix; ++i)
        if (!rows_[oldCount - 1 - i].sameContent(rows[newCount - 1 - i]))
            changed.push_back(int(newCount - 1 - i));

    const std::size_t oldMiddleEnd = oldCount - suffix;
    const std::size_t newMiddleEnd = newCount - suffix;
    // The removal comes before the insertion, so the rows named in each begin/end pair are the
    // ones rows_ holds at that step.
    if (oldMiddleEnd > prefix) {
        beginRemoveRows({}, int(prefix), int(oldMiddleEnd) - 1);
        rows_.erase(rows_.begin() + std::ptrdiff_t(prefix), rows_.begin() + std::ptrdiff_t(oldMiddleEnd));
        endRemoveRows();
    }
    if (newMiddleEnd > prefix) {
        beginInsertRows({}, int(prefix), int(newMiddleEnd) - 1);
        rows_.insert(rows_.begin() + std::ptrdiff_t(prefix), std::make_move_iterator(rows.begin() + std::ptrdiff_t(prefix)),
                     std::make_move_iterator(rows.begin() + std::ptrdiff_t(newMiddleEnd)));
        endInsertRows();
    }
    for (int i : changed) {
        // These slots of the new list lie outside the inserted middle, so the insertion has not
        // moved from them yet.
        rows_[std::size_t(i)] = std::move(rows[std::size_t(i)]);
        const QModelIndex at = index(i);
        Q_EMIT dataChanged(at, at);
    }
}

int FeedModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant FeedModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FeedRow& r = rows_[std::size_t(index.row())];
    switch (role) {
    case KindRole:
        return int(r.kind);
    case KeyRole:
        return QString::fromStdString(r.key);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (r.kind == FeedRow::Kind::dayHeader)
            return QString::fromStdString(r.label);
        if (r.card)
            return shownText(r.card->latest().title.value_or(r.card->latest().body));
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags FeedModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows are enabled but cannot be selected.
    return Qt::ItemIsEnabled;
}

int FeedModel::rowOfMessage(const std::string& messageId) const
{
    // Returns -1 when no card holds the message; header, load-more and empty rows are skipped.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const FeedRow& r = rows_[i];
        if (!r.card)
            continue;
        for (const InboxItem& turn : r.card->turns)
            if (turn.messageId == messageId)
                return int(i);
    }
    return -1;
}

} // namespace pelimo
