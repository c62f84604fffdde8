#pragma once

// The backup document: up to three sections (D-Days, to-dos, subscriptions) in one JSON object,
// with snake_case keys of its own and ISO 8601 date-times. These records mirror the file member
// for member; turning them into local records and back is BackupConversion's.
//
// Every key is fixed verbatim: the file declares its keys itself, so no key conversion takes part
// in reading or writing it. Section records read strictly (a wrong type in any member fails the
// element); BackupCodec makes the sections as a whole lenient.

#include "core/backup/BackupSectionKind.h"
#include "core/model/Json.h"
#include "core/model/Timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

namespace BackupFormat {
inline constexpr std::string_view identifier = "pelimo.backup";
inline constexpr std::int64_t version = 1;
inline constexpr std::string_view fileExtension = "pelimo";
inline constexpr std::string_view documentType = "com.pelimo.backup";
} // namespace BackupFormat

struct BackupDDay {
    std::string id;
    std::string title;
    std::string date; // "yyyy-MM-dd"
    std::optional<std::string> calendarKind;
    std::optional<std::int64_t> lunarYear;
    std::optional<std::int64_t> lunarMonth;
    std::optional<std::int64_t> lunarDay;
    std::optional<bool> isLeapMonth;
    std::optional<std::string> repeatRule;
    std::optional<bool> monthlyLastDay;
    std::optional<std::string> symbol;
    std::optional<std::string> reminderTime; // "HH:mm"
    std::optional<std::vector<std::int64_t>> reminderLeadDays;
    std::optional<std::string> sourceAppId;
    std::optional<std::string> sourceAppName;
    std::optional<std::string> sourceAppIcon;
    Timestamp createdAt{};
    std::optional<Timestamp> updatedAt;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &BackupDDay::id).key("id"),
            coding::field("title", &BackupDDay::title).key("title"),
            coding::field("date", &BackupDDay::date).key("date"),
            coding::field("calendarKind", &BackupDDay::calendarKind).key("calendar_kind"),
            coding::field("lunarYear", &BackupDDay::lunarYear).key("lunar_year"),
            coding::field("lunarMonth", &BackupDDay::lunarMonth).key("lunar_month"),
            coding::field("lunarDay", &BackupDDay::lunarDay).key("lunar_day"),
            coding::field("isLeapMonth", &BackupDDay::isLeapMonth).key("is_leap_month"),
            coding::field("repeatRule", &BackupDDay::repeatRule).key("repeat_rule"),
            coding::field("monthlyLastDay", &BackupDDay::monthlyLastDay).key("monthly_last_day"),
            coding::field("symbol", &BackupDDay::symbol).key("symbol"),
            coding::field("reminderTime", &BackupDDay::reminderTime).key("reminder_time"),
            coding::field("reminderLeadDays", &BackupDDay::reminderLeadDays).key("reminder_lead_days"),
            coding::field("sourceAppId", &BackupDDay::sourceAppId).key("source_app_id"),
            coding::field("sourceAppName", &BackupDDay::sourceAppName).key("source_app_name"),
            coding::field("sourceAppIcon", &BackupDDay::sourceAppIcon).key("source_app_icon"),
            coding::field("createdAt", &BackupDDay::createdAt).key("created_at"),
            coding::field("updatedAt", &BackupDDay::updatedAt).key("updated_at"),
        };
    }
};

struct BackupTodo {
    std::string id;
    std::string title;
    std::optional<std::string> notes;
    std::optional<Timestamp> dueAt;
    std::optional<std::string> dueDate; // "yyyy-MM-dd", only for all-day to-dos
    std::optional<bool> hasTime;
    std::optional<Timestamp> reminderAt;
    bool done = false;
    std::optional<Timestamp> completedAt;
    std::optional<bool> important;
    std::optional<std::string> sourceAppId;
    std::optional<std::string> sourceAppName;
    std::optional<std::string> sourceAppIcon;
    Timestamp createdAt{};
    std::optional<Timestamp> updatedAt;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &BackupTodo::id).key("id"),
            coding::field("title", &BackupTodo::title).key("title"),
            coding::field("notes", &BackupTodo::notes).key("notes"),
            coding::field("dueAt", &BackupTodo::dueAt).key("due_at"),
            coding::field("dueDate", &BackupTodo::dueDate).key("due_date"),
            coding::field("hasTime", &BackupTodo::hasTime).key("has_time"),
            coding::field("reminderAt", &BackupTodo::reminderAt).key("reminder_at"),
            coding::field("done", &BackupTodo::done).key("done"),
            coding::field("completedAt", &BackupTodo::completedAt).key("completed_at"),
            coding::field("important", &BackupTodo::important).key("important"),
            coding::field("sourceAppId", &BackupTodo::sourceAppId).key("source_app_id"),
            coding::field("sourceAppName", &BackupTodo::sourceAppName).key("source_app_name"),
            coding::field("sourceAppIcon", &BackupTodo::sourceAppIcon).key("source_app_icon"),
            coding::field("createdAt", &BackupTodo::createdAt).key("created_at"),
            coding::field("updatedAt", &BackupTodo::updatedAt).key("updated_at"),
        };
    }
};

struct BackupSubscription {
    std::string applicationId;
    std::string name;
    std::optional<std::string> icon;
    std::string subscribeCode;
    std::optional<std::string> externalId;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("applicationId", &BackupSubscription::applicationId).key("application_id"),
            coding::field("name", &BackupSubscription::name).key("name"),
            coding::field("icon", &BackupSubscription::icon).key("icon"),
            coding::field("subscribeCode", &BackupSubscription::subscribeCode).key("subscribe_code"),
            coding::field("externalId", &BackupSubscription::externalId).key("external_id"),
        };
    }
};

// Declared outside BackupFile so that its field table is complete wherever BackupFile is.
struct BackupSource {
    std::string platform;
    std::string appVersion;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("platform", &BackupSource::platform).key("platform"),
            coding::field("appVersion", &BackupSource::appVersion).key("app_version"),
        };
    }
};

struct BackupFile {
    // Which application wrote the file.
    using Source = BackupSource;

    struct Sections {
        std::optional<std::vector<BackupDDay>> ddays;
        std::optional<std::vector<BackupTodo>> todos;
        std::optional<std::vector<BackupSubscription>> subscriptions;
        // What a lenient reading left out; never written.
        std::int64_t droppedDDays = 0;
        std::int64_t droppedTodos = 0;
        std::int64_t droppedSubscriptions = 0;
        std::vector<std::string> droppedDDayIDs;
        std::vector<std::string> droppedTodoIDs;

        // A section for writing: an absent list is a section not included; nothing dropped.
        static Sections create(std::optional<std::vector<BackupDDay>> ddays,
                               std::optional<std::vector<BackupTodo>> todos,
                               std::optional<std::vector<BackupSubscription>> subscriptions);

        friend bool operator==(const Sections&, const Sections&) = default;
    };

    std::string format;
    std::int64_t version = BackupFormat::version;
    std::optional<Timestamp> exportedAt;
    Source source;
    Sections sections;

    // A document of this format and version, exported at `exportedAt`.
    static BackupFile create(Timestamp exportedAt, Source source, Sections sections);

    // The number of records in the section, or nothing when the file does not carry it.
    std::optional<std::int64_t> countSection(BackupSectionKind kind) const;

    friend bool operator==(const BackupFile&, const BackupFile&) = default;
};

} // namespace pelimo
