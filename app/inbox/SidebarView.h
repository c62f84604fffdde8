#pragma once

#include "core/inbox/SidebarItem.h"
#include "core/inbox/SidebarRules.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QListView;

namespace pelimo {

class AvatarImages;
class InboxFeedController;
class InboxOverview;

// The clickable controls of a section header.
enum class SidebarHeaderAction { createChannel, logout, login, addCode };

// One row of the sidebar's lists.
struct SidebarRow {
    enum class Kind { smart, header, channel };
    enum class Section { mine, subscribed };

    Kind kind = Kind::channel;
    std::optional<SidebarItem> item; // what choosing the row selects; none for headers
    SmartRowContent smart;           // smart
    Section section = Section::subscribed; // header and channel
    bool loggedIn = false;                 // the "내 채널" header's controls
    std::set<int> offeredActions;          // header: the SidebarHeaderAction values that have a receiver
    std::string name;                      // channel name, or header title
    std::optional<std::string> icon;
    std::optional<std::string> subtitle;
    std::int64_t count = 0; // unread messages, or unseen replies of an operated channel
};

class SidebarRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(std::vector<SidebarRow> rows);
    const std::vector<SidebarRow>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    int rowOf(const SidebarItem& item) const;
    int headerRowOf(SidebarRow::Section section) const;
    // What a screen reader reads for the row: everything the row shows.
    static QString accessibleText(const SidebarRow& row);

private:
    std::vector<SidebarRow> rows_;
};

// Where the header's offered controls sit in the header row's rectangle.
std::vector<std::pair<SidebarHeaderAction, QRect>> sidebarHeaderControls(const SidebarRow& row, const QRect& rect);
// The unseen-reply badge of an operated channel row (a button).
QRect sidebarBadgeRect(const SidebarRow& row, const QRect& rect);

class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SidebarDelegate(AvatarImages* avatars, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    AvatarImages* avatars_;
};

// The left column: the D-Day and to-do rows, the channel search, the operator's channels under
// "내 채널" and the subscriptions under "구독 채널" with unread badges. Its selection is the
// controller's selection: choosing a row sets it, and a selection made elsewhere shows here.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    SidebarView(InboxFeedController* controller, InboxOverview* overview, AvatarImages* avatars,
                QWidget* parent = nullptr);

    QListView* smartList() const { return smart_; }
    QListView* channelList() const { return channels_; }
    QLineEdit* searchField() const { return search_; }
    SidebarRowsModel* channelModel() const { return channelModel_; }
    // The button of a header control; hidden while its request is not offered or its row not shown.
    QAbstractButton* headerButton(SidebarHeaderAction action) const;

    void refresh();

    // The header controls to show: only those whose request something handles (none by default).
    void setOfferedActions(std::set<SidebarHeaderAction> actions);

Q_SIGNALS:
    void addCodeRequested();
    void loginRequested();
    void logoutRequested();
    void createChannelRequested();
    // The unseen-reply badge of an operated channel: open its newest unseen response.
    void operatorResponseRequested(const QString& channelId, const QString& messageId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSelection();
    void placeHeaderButtons();
    // The unseen-reply badge's action for an operated channel's row; false for a row without one.
    bool openNewestUnseenResponse(const SidebarRow& row);
    void choose(const QModelIndex& index);
    std::set<SidebarHeaderAction> offeredActions_;
    std::vector<std::pair<SidebarHeaderAction, QAbstractButton*>> headerButtons_;

    InboxFeedController* controller_;
    InboxOverview* overview_;
    SidebarRowsModel* smartModel_;
    SidebarRowsModel* channelModel_;
    QListView* smart_;
    QListView* channels_;
    QLineEdit* search_;
};

} // namespace pelimo
