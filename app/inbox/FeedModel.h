#pragma once

#include "core/model/InboxItem.h"
#include "core/threads/ThreadCard.h"

#include <QAbstractListModel>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pelimo {

// The rows of the message feed: a header per day section, one row per thread card, then "더 보기"
// when the window is full, then the empty text when nothing is left to show.
struct FeedRow {
    enum class Kind { dayHeader, card, loadMore, emptyText };

    Kind kind = Kind::card;
    std::string key;   // the row's identity: a section's day key, a card's thread id
    std::string label; // dayHeader
    std::optional<ThreadCard> card;

    bool sameContent(const FeedRow& other) const { return label == other.label && card == other.card; }
};

// A list model over the feed's rows. update() is handed the filtered feed and computes sections;
// it changes only the rows that differ (a deleted card is one removed row, older messages are rows
// appended at the end), so the view keeps its scroll position and never relays out the whole list.
class FeedModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, KeyRole };

    explicit FeedModel(QObject* parent = nullptr);

    // Rebuilds the rows from the feed: cards by thread, sections by calendar day as of `now`.
    void update(const std::vector<InboxItem>& feedItems, bool showLoadMore, bool showEmptyText,
                std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const FeedRow& row(int index) const { return rows_.at(std::size_t(index)); }
    // The card row of the thread that holds this message, or -1.
    int rowOfMessage(const std::string& messageId) const;

private:
    void apply(std::vector<FeedRow> rows);

    std::vector<FeedRow> rows_;
};

} // namespace pelimo
