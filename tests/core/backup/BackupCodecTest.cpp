/*
 * Tests reading and writing the backup document through BackupCodec. encode and decode are checked
 * for round trips, the written layout, and time and text handling. decode is also checked for
 * which inputs fail with which DecodeError kind and which are read leniently. It is further
 * checked for how bad elements inside a section are dropped and counted while the rest of the file
 * still loads. minimalHead supplies the smallest accepted document, and withHead and without vary
 * its top-level keys.
 */
#include "core/backup/BackupCodec.h"

#include "core/model/DateCoding.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace pelimo {
namespace {

using Kind = BackupCodec::DecodeError::Kind;
using nlohmann::json;

// Test times are written as valid text, so the parse result is dereferenced without a check.
Timestamp at(const char* text) { return *parseInternetDateTime(text); }

// A document with every member of every record set, in the ways the format allows.
BackupFile fullDocument()
{
    BackupDDay dday;
    dday.id = "3f2c5a8e-1d4b-4c6a-9e7f-0a1b2c3d4e5f";
    dday.title = "크리스마스 / Christmas";
    dday.date = "2026-12-25";
    dday.calendarKind = "solar";
    dday.lunarYear = 2026;
    dday.lunarMonth = 11;
    dday.lunarDay = 16;
    dday.isLeapMonth = false;
    dday.repeatRule = "yearly";
    dday.monthlyLastDay = false;
    dday.symbol = "gift.fill";
    dday.reminderTime = "09:00";
    dday.reminderLeadDays = std::vector<std::int64_t>{0, 1};
    dday.sourceAppId = "app-1";
    dday.sourceAppName = "채널";
    dday.sourceAppIcon = "https://cdn.example.com/i.png";
    dday.createdAt = at("2026-11-02T01:00:00Z");
    dday.updatedAt = at("2026-11-03T01:00:00Z");

    BackupTodo todo;
    todo.id = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
    todo.title = "장보기";
    todo.notes = "우유\n계란";
    todo.dueAt = at("2026-12-23T15:00:00Z");
    todo.dueDate = "2026-12-24";
    todo.hasTime = false;
    todo.reminderAt = at("2026-12-23T23:00:00Z");
    todo.done = true;
    todo.completedAt = at("2026-12-24T02:00:00Z");
    todo.important = true;
    todo.createdAt = at("2026-12-01T00:00:00Z");

    // Positional fields; the third is left empty so an absent member is covered by the round trip.
    BackupSubscription sub{"app-1", "채널", std::nullopt, "CODE-1", "ext-7"};

    return BackupFile::create(at("2026-12-11T05:12:33Z"), {"macos", "1.4.2"},
                              BackupFile::Sections::create(std::vector{dday}, std::vector{todo}, std::vector{sub}));
}

// The smallest document that reads, with room for a sections object.
json minimalHead()
{
    // A format, a positive version and a source with both platform and app_version are what
    // decoding needs; sections and exported_at may be missing.
    return json{{"format", "pelimo.backup"}, {"version", 1}, {"source", {{"platform", "macos"}, {"app_version", "1"}}}};
}

BackupFile decodeJson(const json& j) { return BackupCodec::decode(j.dump()); }

// Returns the error decode threw, or nothing when the bytes were accepted, so cases can compare
// kinds without their own try blocks.
std::optional<BackupCodec::DecodeError> decodeError(std::string_view bytes)
{
    try {
        BackupCodec::decode(bytes);
    } catch (const BackupCodec::DecodeError& e) {
        return e;
    }
    return std::nullopt;
}

TEST(BackupCodec, WholeDocumentRoundTrips)
{
    const BackupFile written = fullDocument();
    const BackupFile read = BackupCodec::decode(BackupCodec::encode(written));
    EXPECT_EQ(read, written);
    // A complete document drops nothing, so all three drop counters read back as zero.
    EXPECT_EQ(read.sections.droppedDDays + read.sections.droppedTodos + read.sections.droppedSubscriptions, 0);
}

TEST(BackupCodec, WrittenTextIsSortedPrettyAndUnescaped)
{
    BackupFile file = fullDocument();
    file.sections.todos.reset();
    // Removing the to-do section and one optional stamp lets the checks below confirm that absent
    // values are left out entirely rather than written as null.
    file.sections.ddays->front().updatedAt.reset();
    const std::string text = BackupCodec::encode(file);

    EXPECT_NE(text.find("https://cdn.example.com/i.png"), std::string::npos) << "slash must not be escaped";
    EXPECT_NE(text.find("크리스마스"), std::string::npos) << "Korean must be written as UTF-8";
    // Top-level keys sit on their own line, indented by two spaces, which the key-order check
    // below relies on.
    EXPECT_NE(text.find("\n  \"exported_at\": \"2026-12-11T05:12:33Z\""), std::string::npos);
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_EQ(text.find("\"todos\""), std::string::npos);
    EXPECT_EQ(text.find("updated_at"), std::string::npos);

    const std::vector<std::string> topLevel = {"exported_at", "format", "sections", "source", "version"};
    // Each key must appear after the previous one, so the top level comes out in alphabetical
    // order.
    std::size_t last = 0;
    for (const auto& key : topLevel) {
        const auto pos = text.find("\n  \"" + key + "\"");
        ASSERT_NE(pos, std::string::npos) << key;
        EXPECT_GT(pos, last) << key;
        last = pos;
    }
}

TEST(BackupCodec, SubSecondPartIsDroppedOnWriting)
{
    BackupFile file = fullDocument();
    // The 750 ms part is cut off when written, so the value read back is the whole second.
    file.sections.ddays->front().createdAt = at("2026-11-02T01:00:00.750Z");
    const BackupFile read = BackupCodec::decode(BackupCodec::encode(file));
    EXPECT_EQ(read.sections.ddays->front().createdAt, at("2026-11-02T01:00:00Z"));
}

TEST(BackupCodec, TextThatIsNotUtf8IsRepairedNotRefused)
{
    BackupFile file = fullDocument();
    file.sections.ddays->front().title = "bad \xff byte";
    const BackupFile read = BackupCodec::decode(BackupCodec::encode(file));
    // The stray byte comes back as the three-byte UTF-8 replacement character, so writing does not
    // fail on bad text.
    EXPECT_EQ(read.sections.ddays->front().title, "bad \xEF\xBF\xBD byte");
}

TEST(BackupCodec, DroppedCountersAreNeverWritten)
{
    BackupFile file = fullDocument();
    // Drop counters and ids only describe what a read lost. They are not written, so a fresh read
    // of the text starts from zero.
    file.sections.droppedDDays = 3;
    file.sections.droppedDDayIDs = {"x"};
    file.sections.droppedSubscriptions = 2;
    const std::string text = BackupCodec::encode(file);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    const BackupFile read = BackupCodec::decode(text);
    EXPECT_EQ(read.sections.droppedDDays, 0);
    EXPECT_TRUE(read.sections.droppedDDayIDs.empty());
}

struct RejectCase {
    const char* name;
    std::string bytes;
    Kind kind;
    // Only compared for unsupportedVersion cases.
    std::int64_t version = 0;
};

std::string withHead(json patch)
{
    json j = minimalHead();
    // Each patch key replaces or adds the top-level key of the minimal head.
    for (auto& [k, v] : patch.items())
        j[k] = v;
    return j.dump();
}

std::string without(const char* key)
{
    json j = minimalHead();
    j.erase(key);
    return j.dump();
}

TEST(BackupCodec, RejectionsCarryTheirError)
{
    // The size check comes before parsing, and the format check before the version check. Version
    // must be a positive integer, and version 2 is reported with its number even when the rest is
    // malformed. A source without app_version, a section that is not an array, and invalid UTF-8
    // in the input are all rejected as not a backup file.
    const RejectCase cases[] = {
        {"over the limit, not even JSON", std::string(BackupCodec::maxSize + 1, 'x'), Kind::tooLarge},
        {"empty", "", Kind::notBackupFile},
        {"not JSON", "hello", Kind::notBackupFile},
        {"top-level array", "[]", Kind::notBackupFile},
        {"top-level scalar", "42", Kind::notBackupFile},
        {"format in other case", withHead({{"format", "Pelimo.Backup"}}), Kind::notBackupFile},
        {"format missing", without("format"), Kind::notBackupFile},
        {"format null", withHead({{"format", nullptr}}), Kind::notBackupFile},
        {"format not a string", withHead({{"format", 1}}), Kind::notBackupFile},
        {"version 0", withHead({{"version", 0}}), Kind::notBackupFile},
        {"version -1", withHead({{"version", -1}}), Kind::notBackupFile},
        {"version as string", withHead({{"version", "1"}}), Kind::notBackupFile},
        {"version fractional", withHead({{"version", 1.5}}), Kind::notBackupFile},
        {"version 2", withHead({{"version", 2}}), Kind::unsupportedVersion, 2},
        {"wrong format wins over version", withHead({{"format", "other"}, {"version", 2}}), Kind::notBackupFile},
        {"version 2 with malformed rest", R"({"format":"pelimo.backup","version":2,"sections":7})",
         Kind::unsupportedVersion, 2},
        {"source missing", without("source"), Kind::notBackupFile},
        {"source malformed", withHead({{"source", {{"platform", "macos"}}}}), Kind::notBackupFile},
        {"sections not an object", withHead({{"sections", json::array()}}), Kind::notBackupFile},
        {"ddays an object", withHead({{"sections", {{"ddays", json::object()}}}}), Kind::notBackupFile},
        {"todos a string", withHead({{"sections", {{"todos", "x"}}}}), Kind::notBackupFile},
        {"subscriptions a number", withHead({{"sections", {{"subscriptions", 3}}}}), Kind::notBackupFile},
        {"invalid UTF-8", std::string("{\"format\":\"pelimo.backup\xff\"}"), Kind::notBackupFile},
    };
    for (const auto& c : cases) {
        const auto error = decodeError(c.bytes);
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(error->kind(), c.kind) << c.name;
        if (c.kind == Kind::unsupportedVersion) {
            EXPECT_EQ(error->version(), c.version) << c.name;
        }
    }
}

TEST(BackupCodec, SizeLimitIsInclusive)
{
    EXPECT_NO_THROW(BackupCodec::checkSize(BackupCodec::maxSize));
    EXPECT_THROW(BackupCodec::checkSize(BackupCodec::maxSize + 1), BackupCodec::DecodeError);

    // A real document padded with blanks to exactly the limit still reads.
    std::string text = minimalHead().dump();
    text.append(BackupCodec::maxSize - text.size(), ' ');
    EXPECT_NO_THROW(BackupCodec::decode(text));
    text.push_back(' ');
    EXPECT_EQ(decodeError(text)->kind(), Kind::tooLarge);
}

TEST(BackupCodec, HeaderOnlyDocumentsReadWithoutSections)
{
    json noVersion = minimalHead();
    noVersion.erase("version");
    json nullVersion = minimalHead();
    nullVersion["version"] = nullptr;
    json nullSections = minimalHead();
    nullSections["sections"] = nullptr;
    // A missing or null version reads as 1, and null sections equal no sections at all.
    for (const json& j : {minimalHead(), noVersion, nullVersion, nullSections}) {
        const BackupFile f = decodeJson(j);
        EXPECT_EQ(f.version, 1);
        EXPECT_FALSE(f.exportedAt.has_value());
        EXPECT_EQ(f.sections, BackupFile::Sections{}) << j.dump();
    }
}

TEST(BackupCodec, UnknownKeysAreIgnoredAtEveryLevel)
{
    // Unknown keys at the top, inside source, among sections and inside an element are all
    // ignored. The subscription with an unknown key is still kept.
    json j = minimalHead();
    j["future"] = {{"x", 1}};
    j["source"]["os_build"] = "24A";
    j["sections"] = {{"notes", json::array({1, 2})},
                     {"subscriptions", json::array({{{"application_id", "a"},
                                                     {"name", "n"},
                                                     {"subscribe_code", "c"},
                                                     {"colour", "red"}}})}};
    const BackupFile f = decodeJson(j);
    ASSERT_TRUE(f.sections.subscriptions.has_value());
    EXPECT_EQ(f.sections.subscriptions->size(), 1u);
    EXPECT_EQ(f.sections.droppedSubscriptions, 0);
}

TEST(BackupCodec, ExportTimeIsLenient)
{
    // An export time that does not parse, or is not a string, is read as absent rather than
    // rejecting the file.
    for (const json& value : {json("yesterday"), json(12345), json(nullptr), json::array()}) {
        json j = minimalHead();
        j["exported_at"] = value;
        EXPECT_FALSE(decodeJson(j).exportedAt.has_value()) << value.dump();
    }
    json j = minimalHead();
    // An offset is converted to UTC and fractional seconds are kept on reading: 14:12:33.5 at
    // +09:00 becomes 05:12:33.500Z.
    j["exported_at"] = "2026-12-11T14:12:33.5+09:00";
    EXPECT_EQ(decodeJson(j).exportedAt, at("2026-12-11T05:12:33.500Z"));
}

json validDDay(const char* id)
{
    // The members a D-Day element needs; validTodo below does the same for to-dos.
    return {{"id", id}, {"title", "t"}, {"date", "2026-12-25"}, {"created_at", "2026-11-02T01:00:00Z"}};
}

json validTodo(const char* id)
{
    return {{"id", id}, {"title", "t"}, {"done", false}, {"created_at", "2026-11-02T01:00:00Z"}};
}

template<class F>
json with(json base, F&& edit)
{
    edit(base);
    return base;
}

TEST(BackupCodec, BadElementsAreDroppedWithTheirIds)
{
    json j = minimalHead();
    // Kept are keep-1, an unknown calendar kind string, and a null optional member. Six are
    // dropped: missing required members, a wrong type for calendar_kind or lunar_year, a null
    // title, a numeric id and a bare string. Only the four with a string id are listed by id.
    j["sections"]["ddays"] = json::array({
        validDDay("keep-1"),
        {{"id", "abc"}, {"title", "no date, no created_at"}},
        with(validDDay("kind-number"), [](json& d) { d["calendar_kind"] = 3; }),
        with(validDDay("year-string"), [](json& d) { d["lunar_year"] = "2026"; }),
        with(validDDay("keep-odd-kind"), [](json& d) { d["calendar_kind"] = "martian"; }),
        with(validDDay("title-null"), [](json& d) { d["title"] = nullptr; }),
        with(validDDay("keep-optional-null"), [](json& d) { d["symbol"] = nullptr; }),
        {{"id", 7}, {"title", "numeric id"}},
        "a string",
    });
    // Non-object elements drop without an id. A created_at without the T separator, an unparsable
    // due_at and a string done also drop, while a fractional second or an offset is accepted and
    // normalized.
    j["sections"]["todos"] = json::array({
        42,
        nullptr,
        "text",
        with(validTodo("space-date"), [](json& t) { t["created_at"] = "2026-12-11 05:12:33"; }),
        with(validTodo("keep-fraction"), [](json& t) { t["created_at"] = "2026-12-11T05:12:33.5Z"; }),
        with(validTodo("keep-offset"), [](json& t) { t["created_at"] = "2026-12-11T14:12:33+09:00"; }),
        with(validTodo("bad-due"), [](json& t) { t["due_at"] = "soon"; }),
        with(validTodo("done-string"), [](json& t) { t["done"] = "true"; }),
    });
    // The first subscription has no subscribe_code and is dropped, so one of the two is kept.
    j["sections"]["subscriptions"] = json::array({
        {{"application_id", "a"}, {"name", "n"}, {"id", "not-kept"}},
        {{"application_id", "b"}, {"name", "n"}, {"subscribe_code", "c"}},
    });

    const BackupFile f = decodeJson(j);
    const auto& s = f.sections;

    ASSERT_TRUE(s.ddays.has_value());
    std::vector<std::string> ddayIds;
    for (const auto& d : *s.ddays)
        ddayIds.push_back(d.id);
    EXPECT_EQ(ddayIds, (std::vector<std::string>{"keep-1", "keep-odd-kind", "keep-optional-null"}));
    EXPECT_EQ(s.droppedDDays, 6);
    EXPECT_EQ(s.droppedDDayIDs, (std::vector<std::string>{"abc", "kind-number", "year-string", "title-null"}));

    ASSERT_TRUE(s.todos.has_value());
    ASSERT_EQ(s.todos->size(), 2u);
    // Kept in input order: keep-fraction with its half second, then keep-offset converted to UTC.
    EXPECT_EQ(s.todos->at(0).createdAt, at("2026-12-11T05:12:33.500Z"));
    EXPECT_EQ(s.todos->at(1).createdAt, at("2026-12-11T05:12:33Z"));
    EXPECT_EQ(s.droppedTodos, 6);
    EXPECT_EQ(s.droppedTodoIDs, (std::vector<std::string>{"space-date", "bad-due", "done-string"}));

    ASSERT_TRUE(s.subscriptions.has_value());
    EXPECT_EQ(s.subscriptions->size(), 1u);
    EXPECT_EQ(s.droppedSubscriptions, 1);
}

TEST(BackupCodec, DeepNestingWithinTheLimitDoesNotExhaustTheStack)
{
    // A million nested arrays inside one D-Day element must be read without exhausting the stack,
    // and that element is simply dropped. The same brackets alone are not an object and are
    // refused.
    const std::size_t depth = 1'000'000;
    std::string nested = R"({"format":"pelimo.backup","source":{"platform":"macos","app_version":"1"},"sections":{"ddays":[)";
    nested.append(depth, '[');
    nested.append(depth, ']');
    nested += "]}}";
    const BackupFile f = BackupCodec::decode(nested);
    EXPECT_EQ(f.sections.droppedDDays, 1);

    EXPECT_EQ(decodeError(std::string(depth, '['))->kind(), Kind::notBackupFile);
}

TEST(BackupCodec, SectionPresenceIsKept)
{
    json j = minimalHead();
    j["sections"] = {{"ddays", json::array()}, {"todos", nullptr}};
    const BackupFile f = decodeJson(j);
    // An empty ddays array counts as a present section with 0 items, while a null or missing
    // section counts as absent.
    EXPECT_EQ(f.countSection(BackupSectionKind::ddays), 0);
    EXPECT_EQ(f.countSection(BackupSectionKind::todos), std::nullopt);
    EXPECT_EQ(f.countSection(BackupSectionKind::subscriptions), std::nullopt);

    // An included empty section is written as an empty array and comes back present.
    const BackupFile empty = BackupFile::create(at("2026-12-11T05:12:33Z"), {"macos", "1"},
                                                BackupFile::Sections::create(std::vector<BackupDDay>{}, {}, {}));
    const std::string text = BackupCodec::encode(empty);
    // Included empty sections are written as [] so their presence survives reading back.
    EXPECT_NE(text.find("\"ddays\": []"), std::string::npos) << text;
    EXPECT_EQ(BackupCodec::decode(text), empty);
}

} // namespace
} // namespace pelimo
