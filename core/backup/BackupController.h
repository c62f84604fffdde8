#pragma once

// What the backup sheets and the backup launch hooks share on top of the file format: the name
// offered for a new backup, the document built from the lists this device keeps, the undo
// snapshot of an import, and the Korean texts of the import sheet.

#include "core/backup/BackupApply.h"
#include "core/backup/BackupFormat.h"
#include "core/backup/BackupSectionKind.h"
#include "core/calendar/Calendar.h"
#include "core/dday/DDayEnvelope.h"
#include "core/model/SubscriptionSummary.h"
#include "core/model/Timestamp.h"
#include "core/todo/TodoEnvelope.h"

#include <exception>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo::BackupController {

// What an import can undo: the lists of the chosen sections as they were before it.
struct Snapshot {
    std::optional<DDayEnvelope> ddays;
    std::optional<TodoEnvelope> todos;
};

// One result line of an import.
struct SectionResult {
    BackupSectionKind section = BackupSectionKind::ddays;
    BackupApply::Counts counts;
    friend bool operator==(const SectionResult&, const SectionResult&) = default;
};

// What this device holds, for a backup.
struct LiveLists {
    const std::vector<DDay>* ddays = nullptr;                       // none: no D-Day list here
    const std::vector<Todo>* todos = nullptr;                       // none: no to-do list here
    const std::vector<SubscriptionSummary>* subscriptions = nullptr; // none: not known
};

// A backup document and what had to change to make it.
struct MadeFile {
    BackupFile file;
    // Titles longer than a restore accepts, cut to that length so that nothing is lost on restore.
    std::int64_t shortenedTitles = 0;
};

// "Pelimo-백업-yyyy-MM-dd.pelimo", the Gregorian date of `now` in the calendar's zone.
std::string suggestedFileName(Timestamp now, const Calendar& calendar);

// The document of the chosen sections from the live lists, written now by this application
// (platform "macos", `appVersion`). Subscriptions bound to an identifier without one of their
// own carry `defaultExternalId` (trimmed) when it is not empty.
MadeFile makeFile(const LiveLists& lists, const std::set<BackupSectionKind>& sections,
                  std::string_view defaultExternalId, Timestamp now, const Calendar& calendar,
                  const std::string& appVersion);

// Value copies of the chosen lists (schema version 1); subscriptions are never part of it.
Snapshot takeSnapshot(const std::set<BackupSectionKind>& sections, const DDayEnvelope* ddays,
                      const TodoEnvelope* todos);

// The text the import sheet shows for an error of reading a file.
std::string decodeErrorMessage(const std::exception_ptr& error);

// "추가 3 · 갱신 1 · 건너뜀 0", and " · 삭제 n" only when something was deleted.
std::string resultSummary(const BackupApply::Counts& counts);

// The name of the platform that wrote a backup: our own backups ("macos", also from Linux) read
// "컴퓨터".
std::string platformLabel(std::string_view platform);
// The platform's name, a blank and the application version.
std::string sourceText(const BackupSource& source);

// "알 수 없음" without a date; else the date in the locale's medium form ("2026년 12월 13일").
std::string exportDateText(const std::optional<Timestamp>& exportedAt, const Calendar& calendar,
                           std::string_view localeId);

} // namespace pelimo::BackupController
