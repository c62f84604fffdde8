/*
 * Reads and writes the backup JSON document with nlohmann::json. decode checks the size and parses
 * without exceptions. It validates the header through readHead: the format identifier must match,
 * and the version, defaulting to 1, must be at least 1 and not above BackupFormat::version. The
 * source is decoded strictly; the sections go through readSections and readSection, which drop and
 * count elements that fail to decode instead of failing the file. Every problem with the
 * document's shape surfaces as a DecodeError, and encode builds the same layout, writing only the
 * sections that are present.
 */
#include "core/backup/BackupCodec.h"

#include "core/model/DateCoding.h"
#include "core/model/Json.h"

#include <nlohmann/json.hpp>

namespace pelimo::BackupCodec {
namespace {

using nlohmann::json;

// Keys are fixed in the record tables, so only the date style matters here.
constexpr CodingOptions options{KeyStyle::snakeCase, DateStyle::iso8601};

// A member of an object, or nullptr when it is absent or null.
const json* member(const json& object, const char* key)
{
    // A JSON null is treated the same as a missing key, so callers never see a null member.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

struct Head {
    std::optional<std::string> format;
    std::optional<std::int64_t> version;
};

// A format or version of the wrong JSON type makes the whole file notBackupFile rather than a
// decoding error.
Head readHead(const json& document)
{
    Head head;
    try {
        if (const json* f = member(document, "format"))
            head.format = decodeJson<std::string>(*f, options);
        if (const json* v = member(document, "version"))
            head.version = decodeJson<std::int64_t>(*v, options);
    } catch (const DecodingError&) {
        throw DecodeError::notBackupFile();
    }
    return head;
}

// Reads a section's array element by element: an element that does not read is dropped and
// counted, and its "id" kept when it has a string one.
template<class Record>
std::optional<std::vector<Record>> readSection(const json& sections, const char* key, std::int64_t& dropped,
                                               std::vector<std::string>* droppedIDs)
{
    const json* array = member(sections, key);
    // A missing section yields nullopt, distinct from an empty array; a section that is present
    // but not an array rejects the whole file.
    if (!array)
        return std::nullopt;
    if (!array->is_array())
        throw DecodeError::notBackupFile();
    std::vector<Record> records;
    records.reserve(array->size());
    for (const json& element : *array) {
        try {
            records.push_back(decodeJson<Record>(element, options));
            // continue skips the drop bookkeeping, which runs only when decodeJson threw.
            continue;
        } catch (const DecodingError&) {
        }
        ++dropped;
        // droppedIDs is null for subscriptions, so only their count is kept.
        if (droppedIDs && element.is_object()) {
            const auto id = element.find("id");
            if (id != element.end() && id->is_string())
                droppedIDs->push_back(id->get<std::string>());
        }
    }
    return records;
}

BackupFile::Sections readSections(const json& document)
{
    BackupFile::Sections s;
    const json* sections = member(document, "sections");
    // Without a "sections" object every section stays unset and every dropped count stays zero.
    if (!sections)
        return s;
    if (!sections->is_object())
        throw DecodeError::notBackupFile();
    s.ddays = readSection<BackupDDay>(*sections, "ddays", s.droppedDDays, &s.droppedDDayIDs);
    s.todos = readSection<BackupTodo>(*sections, "todos", s.droppedTodos, &s.droppedTodoIDs);
    s.subscriptions = readSection<BackupSubscription>(*sections, "subscriptions", s.droppedSubscriptions, nullptr);
    return s;
}

template<class Record>
void writeSection(json& sections, const char* key, const std::optional<std::vector<Record>>& records)
{
    // An unset section is left out of the document, while an empty vector is written as [].
    if (!records)
        return;
    json array = json::array();
    for (const auto& r : *records)
        array.push_back(encodeJson(r, options));
    sections[key] = std::move(array);
}

} // namespace

DecodeError DecodeError::unsupportedVersion(std::int64_t version)
{
    return DecodeError(Kind::unsupportedVersion, version, "backup written by a newer format version");
}

DecodeError DecodeError::notBackupFile()
{
    return DecodeError(Kind::notBackupFile, 0, "not a Pelimo backup");
}

DecodeError DecodeError::tooLarge()
{
    return DecodeError(Kind::tooLarge, 0, "backup file too large");
}

void checkSize(std::uint64_t byteCount)
{
    // Exactly maxSize bytes is still accepted.
    if (byteCount > maxSize)
        throw DecodeError::tooLarge();
}

std::string encode(const BackupFile& file)
{
    // nlohmann's objects keep their keys sorted, which gives the sorted order of the format.
    json document = json::object();
    document["format"] = file.format;
    document["version"] = file.version;
    if (file.exportedAt)
        document["exported_at"] = formatInternetDateTime(*file.exportedAt);
    document["source"] = encodeJson(file.source, options);
    json sections = json::object();
    writeSection(sections, "ddays", file.sections.ddays);
    writeSection(sections, "todos", file.sections.todos);
    writeSection(sections, "subscriptions", file.sections.subscriptions);
    document["sections"] = std::move(sections);
    // Pretty-printed, "/" and non-ASCII as they are; bytes that are not UTF-8 become U+FFFD
    // rather than making the whole backup fail.
    std::string text = document.dump(2, ' ', false, json::error_handler_t::replace);
    text.push_back('\n');
    return text;
}

BackupFile decode(std::string_view bytes)
{
    checkSize(bytes.size());
    // With allow_exceptions false, invalid JSON comes back as a discarded value instead of
    // throwing, and is then rejected like any non-object document.
    const json document = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        throw DecodeError::notBackupFile();

    const Head head = readHead(document);
    if (!head.format || *head.format != BackupFormat::identifier)
        throw DecodeError::notBackupFile();
    // A missing version is read as 1, zero or a negative version is not a backup, and a version
    // above the supported one is reported with its number.
    const std::int64_t version = head.version.value_or(1);
    if (version < 1)
        throw DecodeError::notBackupFile();
    if (version > BackupFormat::version)
        throw DecodeError::unsupportedVersion(version);

    BackupFile file;
    file.format = *head.format;
    file.version = version;
    // The export time is informational: anything unreadable just leaves it unset.
    if (const json* at = member(document, "exported_at"); at && at->is_string())
        file.exportedAt = parseInternetDateTime(at->get_ref<const std::string&>());
    // Unlike the sections, a missing source makes the file unreadable.
    const json* source = member(document, "source");
    if (!source)
        throw DecodeError::notBackupFile();
    try {
        file.source = decodeJson<BackupFile::Source>(*source, options);
    } catch (const DecodingError&) {
        throw DecodeError::notBackupFile();
    }
    // Sections are read last, and readSections can still reject the file when "sections" or one of
    // its members has the wrong shape.
    file.sections = readSections(document);
    return file;
}

} // namespace pelimo::BackupCodec
