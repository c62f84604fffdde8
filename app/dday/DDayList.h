#pragma once

// moc reads headers as C++17 and cannot parse <compare>, which the calendar needs.
#ifndef Q_MOC_RUN
#include "core/calendar/Calendar.h"
#endif
#include "core/dday/DDay.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <optional>
#include <string>
#include <vector>

namespace pelimo {

// One entry of the D-Day list: the card of the soonest upcoming D-Day, a section header, or a row.
struct DDayListEntry {
    enum class Kind { card, header, row };

    Kind kind = Kind::row;
    QString key;     // "card", "header-up", "header-past", "up-<ID>", "past-<ID>"
    QString header;  // header text
    DDay dday;       // card and rows
    bool past = false;
    Timestamp target{};
    long long days = 0;

    // Texts made when the entry is first drawn.
    struct Texts {
        QString label;
        QString dateText;
        QString lunar;    // empty unless lunar
        QString repeat;   // empty unless repeating
        QString reminder; // empty without reminder
        QString ordinal;  // empty without one
        QString source;   // empty without source
    };
    mutable std::optional<Texts> texts;
};

// The entries of the list: (upcoming, past) of the shown D-Days made into card, headers and rows.
class DDayListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    explicit DDayListModel(QObject* parent = nullptr);

    // Rebuilds from the shown (filtered) D-Days.
    void setDDays(const std::vector<DDay>& shown, Timestamp now, const Calendar& calendar);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const DDayListEntry& entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }
    int rowOfKey(const QString& key) const;
    // The entry's texts, made the first time they are asked for.
    const DDayListEntry::Texts& texts(const DDayListEntry& entry) const;
    QStringList keys() const;

    const Calendar& calendar() const { return *calendar_; }
    Timestamp now() const { return now_; }

private:
    std::vector<DDayListEntry> entries_;
    std::optional<Calendar> calendar_;
    Timestamp now_{};
};

// Draws the card, the headers and the rows, with the outline of the highlighted D-Day.
class DDayListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int margin = 16;
    static constexpr int spacing = 8;

    struct Highlight {
        std::optional<std::string> id;
        qreal strength = 0;
    };

    DDayListDelegate(const DDayListModel* model, const Highlight* highlight, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The painted box of an entry inside its row rectangle.
    static QRect boxRect(const QRect& rowRect, int row);

private:
    void paintCard(QPainter& painter, const QRect& box, const DDayListEntry& entry, const QPalette& palette) const;
    void paintRow(QPainter& painter, const QRect& box, const DDayListEntry& entry, const QPalette& palette) const;
    void paintHeader(QPainter& painter, const QRect& box, const DDayListEntry& entry, const QPalette& palette) const;

    const DDayListModel* model_;
    const Highlight* highlight_;
};

} // namespace pelimo
