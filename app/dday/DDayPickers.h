#pragma once

// moc reads headers as C++17 and cannot parse <compare>, which the calendar needs.
#ifndef Q_MOC_RUN
#include "core/calendar/Calendar.h"
#endif
#include "core/dday/DDay.h"

#include <QWidget>

#include <set>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace pelimo {

// A lunar date as the picker holds it.
struct LunarChoice {
    int year = 2000;
    int month = 1;
    int day = 1;
    bool leap = false;

    friend bool operator==(const LunarChoice&, const LunarChoice&) = default;
};

// Year, month and day of a Korean lunar date, and the "윤달" switch, shown only for a month that
// has a leap month that year. A change of year or month drops a leap flag the month cannot have
// and lowers a day the month does not have; a change of the leap flag lowers the day. A value
// set from outside is shown as it is (a leap flag on a month without one stays until the year or
// month changes).
class LunarDatePicker : public QWidget {
    Q_OBJECT
public:
    LunarDatePicker(std::vector<int> years, Calendar calendar, QWidget* parent = nullptr);

    // The years Y - 100 to Y + 10 around the year of `now`.
    static std::vector<int> yearsAround(Timestamp now, const Calendar& calendar);

    const LunarChoice& value() const { return value_; }
    void setValue(const LunarChoice& value);

    QComboBox* yearBox() const { return year_; }
    QComboBox* monthBox() const { return month_; }
    QComboBox* dayBox() const { return day_; }
    QCheckBox* leapSwitch() const { return leap_; }

Q_SIGNALS:
    // The user changed the date (after the corrections).
    void valueChanged();

private:
    void userChangedYearOrMonth();
    void userChangedLeap();
    void userChangedDay();
    void show();

    std::vector<int> years_;
    Calendar calendar_;
    LunarChoice value_;
    bool showing_ = false;
    QComboBox* year_;
    QComboBox* month_;
    QComboBox* day_;
    QCheckBox* leap_;
};

// The reminder's lead days as a row of chips: 당일, 1일 전, 2일 전, 3일 전, 1주 전. Never empty after
// a press: deselecting the last lead selects 당일.
class ReminderLeadChips : public QWidget {
    Q_OBJECT
public:
    explicit ReminderLeadChips(QWidget* parent = nullptr);

    // "당일", "%d일 전", "1주 전".
    static QString chipText(int lead);

    const std::set<int>& leads() const { return leads_; }
    void setLeads(std::set<int> leads);
    QAbstractButton* chip(int lead) const;

Q_SIGNALS:
    void leadsChanged();

private:
    void show();

    std::set<int> leads_;
    std::vector<std::pair<int, QPushButton*>> chips_;
};

// The editor's icon choice: the D-Day symbols in a grid of 40 x 40 tiles; the chosen one white on
// the accent colour, the others in the accent colour on a light tint.
class DDayIconPicker : public QWidget {
    Q_OBJECT
public:
    explicit DDayIconPicker(QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    void setSymbol(std::string symbol);
    QAbstractButton* tile(std::string_view symbol) const;

Q_SIGNALS:
    void symbolChanged();

private:
    std::string symbol_;
    std::vector<QAbstractButton*> tiles_;
};

// A row of exclusive choices (a segmented control).
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedChoice(QWidget* parent = nullptr);

    void setOptions(const QStringList& options);
    int current() const { return current_; }
    void setCurrent(int index);
    QAbstractButton* option(int index) const;
    int count() const { return static_cast<int>(buttons_.size()); }

Q_SIGNALS:
    void currentChanged(int index);

private:
    int current_ = -1;
    std::vector<QPushButton*> buttons_;
};

// One D-Day in a line: its D-label, its schedule and the next occurrence or the reminder. The
// editor shows it as the preview of what saving would store.
class DDaySummaryRow : public QWidget {
    Q_OBJECT
public:
    explicit DDaySummaryRow(QWidget* parent = nullptr);

    void setDDay(const DDay& dday, Timestamp now, const Calendar& calendar);

    QString labelText() const;
    QString scheduleText() const;
    QString detailText() const;

private:
    QLabel* label_;
    QLabel* schedule_;
    QLabel* detail_;
};

} // namespace pelimo
