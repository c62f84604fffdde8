/*
 * Declares a list model that turns the recipients of a sent message into display rows, and a
 * delegate that paints those rows and reports clicks on a row's thread button. setRecipients
 * builds the rows from the recipients, the set of unseen recipients and two callbacks, one for a
 * thread summary by subscription id and one for time text, and the Role values expose the fields
 * of Row to views. The delegate's rowHeight is also what the response screen uses to size its list
 * to fit every row.
 */
#pragma once

#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"
#include "core/responses/ResponseFigures.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelimo {

// The recipients of a sent message as rows: name, answer or thread line, badge and thread button.
class RecipientListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Custom roles start just past Qt::UserRole so they never collide with Qt's built-in roles,
    // and each one maps to a field of Row.
    enum Role {
        NameRole = Qt::UserRole + 1,
        PlaceholderRole,
        AvatarNameRole,
        LineRole,
        ToneRole,
        UnseenRole,
        BadgeRole,   // empty without a thread
        MineRole,
        ButtonRole,  // empty without a thread
        SubscriptionRole,
    };

    using SummaryLookup = std::function<std::optional<ConsoleThreadSummary>(const std::string&)>;
    using TimeText = std::function<std::string(Timestamp)>;

    explicit RecipientListModel(QObject* parent = nullptr);

    // Replaces the rows when anything shown changed.
    void setRecipients(const std::vector<ConsoleRecipient>& recipients, const std::set<std::string>& unseen,
                       const SummaryLookup& summaries, const TimeText& timeText);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // One row's shown values, kept apart from the recipient data so two row lists can be compared.
    struct Row
    {
        QString name;
        bool placeholder = false;
        QString avatar;
        QString line;
        int tone = 0;
        bool unseen = false;
        QString badge;
        bool mine = false;
        QString button;
        QString subscription;

        // The defaulted comparison checks every field in declaration order, so two rows are equal
        // only when everything shown is the same.
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows_;
};

class RecipientDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The screen sets its list to rowCount times this height plus the frame, so the list never
    // scrolls inside the page.
    static constexpr int rowHeight = 40;
    static constexpr int threadSymbolSize = 12;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    static QRect buttonRect(const QStyleOptionViewItem& option, const QModelIndex& index);

Q_SIGNALS:
    // Carries the row's subscription id; the screen ignores an empty id.
    void threadClicked(const QString& subscriptionId);
};

} // namespace pelimo
