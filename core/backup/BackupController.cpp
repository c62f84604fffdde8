/*
 * Builds backup documents from the lists this device holds and produces the Korean texts of the
 * import sheet. makeFile converts each chosen section, using an empty list when the device has
 * none, cuts over-long titles through shortenTitles and counts them, then wraps everything in
 * BackupFile::create with this client's source. takeSnapshot copies the chosen envelopes for undo.
 * decodeErrorMessage, resultSummary, platformLabel, sourceText and exportDateText turn codec
 * errors, apply counts and file metadata into display text.
 */
#include "core/backup/BackupController.h"

#include "core/backup/BackupCodec.h"
#include "core/backup/BackupConversion.h"
#include "core/backup/BackupDays.h"
#include "core/backup/BackupText.h"
#include "core/calendar/DateFormatting.h"

namespace pelimo::BackupController {

namespace {

// On the wire this client is always the desktop one the service knows.
constexpr std::string_view ownPlatform = "macos";

// Cuts each title longer than maxTitleLength characters down to that length and returns how many
// were cut; only D-Days and to-dos pass through it.
template<class Record>
std::int64_t shortenTitles(std::vector<Record>& records)
{
    std::int64_t shortened = 0;
    for (Record& record : records) {
        if (!BackupText::fitsCharacters(record.title, BackupLimits::maxTitleLength)) {
            record.title = BackupText::cutToCharacters(record.title, BackupLimits::maxTitleLength);
            ++shortened;
        }
    }
    return shortened;
}

} // namespace

std::string suggestedFileName(Timestamp now, const Calendar& calendar)
{
    return "Pelimo-백업-" + BackupDays::formatDay(now, calendar) + ".pelimo";
}

MadeFile makeFile(const LiveLists& lists, const std::set<BackupSectionKind>& sections,
                  std::string_view defaultExternalId, Timestamp now, const Calendar& calendar,
                  const std::string& appVersion)
{
    MadeFile made;
    std::optional<std::vector<BackupDDay>> ddays;
    if (sections.contains(BackupSectionKind::ddays)) {
        // A chosen section is always engaged, so a device without that list still writes an empty
        // array instead of leaving the section out.
        ddays.emplace();
        if (lists.ddays) {
            for (const DDay& dday : *lists.ddays)
                ddays->push_back(BackupConversion::fromModel(dday, calendar));
        }
        made.shortenedTitles += shortenTitles(*ddays);
    }
    std::optional<std::vector<BackupTodo>> todos;
    if (sections.contains(BackupSectionKind::todos)) {
        todos.emplace();
        if (lists.todos) {
            for (const Todo& todo : *lists.todos)
                todos->push_back(BackupConversion::fromModel(todo, calendar));
        }
        made.shortenedTitles += shortenTitles(*todos);
    }
    std::optional<std::vector<BackupSubscription>> subscriptions;
    if (sections.contains(BackupSectionKind::subscriptions)) {
        // Unknown subscriptions are written as an empty section when that section is chosen.
        subscriptions = lists.subscriptions
            ? BackupConversion::fromSummaries(*lists.subscriptions, defaultExternalId)
            : std::vector<BackupSubscription>{};
    }
    made.file = BackupFile::create(now, BackupSource{std::string(ownPlatform), appVersion},
                                   BackupFile::Sections::create(std::move(ddays), std::move(todos),
                                                                std::move(subscriptions)));
    return made;
}

Snapshot takeSnapshot(const std::set<BackupSectionKind>& sections, const DDayEnvelope* ddays,
                      const TodoEnvelope* todos)
{
    Snapshot snapshot;
    // A chosen section with no envelope stays unset in the snapshot.
    if (sections.contains(BackupSectionKind::ddays) && ddays) {
        snapshot.ddays = *ddays;
        // The copy is marked schema version 1 whatever version the live envelope had.
        snapshot.ddays->schemaVersion = 1;
    }
    if (sections.contains(BackupSectionKind::todos) && todos) {
        snapshot.todos = *todos;
        snapshot.todos->schemaVersion = 1;
    }
    return snapshot;
}

std::string decodeErrorMessage(const std::exception_ptr& error)
{
    try {
        // A null pointer throws nothing and falls through to the generic text at the end.
        if (error)
            std::rethrow_exception(error);
    } catch (const BackupCodec::DecodeError& decode) {
        switch (decode.kind()) {
        case BackupCodec::DecodeError::Kind::unsupportedVersion:
            // The file's own version appears in the text, for example "v3" when a version-3 file
            // is read.
            return "이 백업은 최신 버전(v" + std::to_string(decode.version()) +
                   ")으로 만들어졌습니다. 앱을 업데이트한 뒤 다시 시도해 주십시오.";
        case BackupCodec::DecodeError::Kind::notBackupFile:
            return "이 파일은 Pelimo 백업이 아닙니다.";
        case BackupCodec::DecodeError::Kind::tooLarge:
            // maxSize divided by 1024 * 1024 gives the 8 shown to the user.
            return "파일이 너무 큽니다(최대 " + std::to_string(BackupCodec::maxSize / (1024 * 1024)) +
                   "MB). 백업 파일이 맞는지 확인해 주십시오.";
        }
    } catch (const std::exception& other) {
        // Any other standard exception appends its what() text to the generic message.
        return std::string("파일을 읽지 못했습니다. ") + other.what();
    } catch (...) {
    }
    // Reached for a null error, an exception not derived from std::exception, or a kind the switch
    // does not return for.
    return "파일을 읽지 못했습니다. ";
}

std::string resultSummary(const BackupApply::Counts& counts)
{
    std::string text = "추가 " + std::to_string(counts.added) + " · 갱신 " + std::to_string(counts.updated) +
                       " · 건너뜀 " + std::to_string(counts.skipped);
    // The deletion part appears only for a positive count, which in practice means a replace.
    if (counts.deleted > 0)
        text += " · 삭제 " + std::to_string(counts.deleted);
    return text;
}

std::string platformLabel(std::string_view platform)
{
    // What this client writes (from Linux too), so never "맥": a Mac is a computer as well.
    if (platform == ownPlatform)
        return "컴퓨터";
    if (platform == "ios")
        return "아이폰";
    if (platform == "android")
        return "안드로이드";
    // Platforms this client does not know are shown by their raw name.
    return std::string(platform);
}

std::string sourceText(const BackupSource& source)
{
    return platformLabel(source.platform) + " " + source.appVersion;
}

std::string exportDateText(const std::optional<Timestamp>& exportedAt, const Calendar& calendar,
                           std::string_view localeId)
{
    if (!exportedAt)
        return "알 수 없음";
    // The date of the export is formatted with the "yMMMd" skeleton in the given calendar and
    // locale.
    return formatDate(*exportedAt, "yMMMd", calendar, localeId);
}

} // namespace pelimo::BackupController
