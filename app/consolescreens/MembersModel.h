#pragma once

#include "core/consolescreens/MemberSearch.h"
#include "core/model/ConsoleAccount.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelimo {

class AvatarImages;

// The members list behind the members screen: every member of the channel, the rows the search
// keeps, the selection marks and the release requests. Names are folded for the search once per
// member list; a row's texts are made when it is first drawn.
class MembersModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SubscriptionIdRole = Qt::UserRole + 1 };

    explicit MembersModel(QObject* parent = nullptr);

    void setMembers(std::vector<ConsoleSubscriber> members);
    void setQuery(const QString& query);
    void setSelection(bool selecting, std::set<std::string> selected);
    void setReleaseRequests(std::vector<ReleaseRequest> requests);

    const std::vector<ConsoleSubscriber>& members() const { return members_; }
    const QString& query() const { return query_; }
    bool selecting() const { return selecting_; }
    const std::set<std::string>& selected() const { return selected_; }

    // The member shown in a row.
    const ConsoleSubscriber& memberAt(int row) const { return members_[std::size_t(rows_[std::size_t(row)])]; }
    std::optional<ReleaseRequest> releaseRequestAt(int row) const;
    // The ids of the rows the search keeps, in order.
    std::set<std::string> filteredIds() const;

    // Texts of a row, made once per member list.
    struct RowTexts {
        QString name;
        QString detail;
        bool noName = false;
    };
    const RowTexts& textsAt(int row) const;
    // What a screen reader reads for a row: everything the row shows.
    QString accessibleTextAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void refilter();

    std::vector<ConsoleSubscriber> members_;
    MemberSearch search_;
    std::vector<std::int32_t> rows_;
    QString query_;
    bool selecting_ = false;
    std::set<std::string> selected_;
    std::vector<ReleaseRequest> requests_;
    mutable std::vector<std::optional<RowTexts>> texts_;
};

// Draws one member row: selection mark, avatar, name, detail line, and the release badge or the
// push dot. No widgets per row.
class MemberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;

    explicit MemberDelegate(AvatarImages* avatars, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where a row's release badge sits, when it has one.
    static QRectF badgeRect(const QRect& row);
    static QRectF dotRect(const QRect& row);

private:
    AvatarImages* avatars_;
};

} // namespace pelimo
