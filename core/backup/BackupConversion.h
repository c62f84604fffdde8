#pragma once

// Local records to backup records and back. Export always succeeds and copies what it finds;
// import is where a record's values are judged: a D-Day or to-do that cannot make a valid local
// record gives nothing (the apply step counts it as skipped), and small faults are repaired
// quietly (unknown kinds and rules, out-of-range lunar numbers of a solar D-Day, disallowed lead
// days, an unreadable reminder time or due day).
//
// Values that reach the screen or the network are accepted from a file only in the forms the app
// itself produces: a D-Day's symbol only from the symbols the editor offers, a source channel's
// icon only as an https URL or a data:image URL of at most 64 KiB. Others are dropped, not the
// record.

#include "core/backup/BackupFormat.h"
#include "core/calendar/Calendar.h"
#include "core/dday/DDay.h"
#include "core/model/SubscriptionSummary.h"
#include "core/todo/Todo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo::BackupConversion {

// The largest data: URL accepted as a channel icon from a file.
inline constexpr std::size_t maxDataIconBytes = 64 * 1024;

BackupDDay fromModel(const DDay& dday, const Calendar& calendar);
std::optional<DDay> toModel(const BackupDDay& record, const Calendar& calendar);

BackupTodo fromModel(const Todo& todo, const Calendar& calendar);
std::optional<Todo> toModel(const BackupTodo& record, const Calendar& calendar);

// One record per summary, in order. The identifier: the subscription's own, trimmed, when that
// leaves something; else the default (trimmed) when the subscription is bound to one; else none.
std::vector<BackupSubscription> fromSummaries(const std::vector<SubscriptionSummary>& summaries,
                                              std::string_view defaultExternalId);

// Each present value in range: year 1000-2050, month 1-12, day 1-30.
bool lunarFieldsValid(std::optional<std::int64_t> year, std::optional<std::int64_t> month,
                      std::optional<std::int64_t> day);

// The allowed lead days among the values, without duplicates, ascending.
std::vector<int> normalizedLeadDays(const std::vector<std::int64_t>& days);

// The icon when it is an https URL or a data:image URL within maxDataIconBytes; else nothing.
std::optional<std::string> acceptedIcon(const std::optional<std::string>& icon);

// The symbol when the editor offers it; else nothing (the D-Day shows the default symbol).
std::optional<std::string> acceptedSymbol(const std::optional<std::string>& symbol);

} // namespace pelimo::BackupConversion
