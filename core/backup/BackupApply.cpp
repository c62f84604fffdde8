/*
 * Builds the envelope a store should hold after one backup section is imported, together with the
 * counts shown to the user. The generic apply converts each record to a model item, counts
 * rejected ones as skipped and protects their ids, and collapses duplicate ids with dedupe. It
 * then either merges with the local envelope through mergeEnvelopes, or rebuilds the list for
 * replace, tombstoning local items the file lacks. The D-Day and to-do entry points only
 * instantiate apply and dedupe for their types, and isRecentTombstone decides which tombstones a
 * replace keeps.
 */
#include "core/backup/BackupApply.h"

#include "core/backup/BackupConversion.h"
#include "core/model/Uuid.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace pelimo::BackupApply {
namespace {

// slotOf maps each id to its index in out, so an item keeps the position of its first appearance
// but takes the contents of the last one: ids A, B, A' give A', B.
template<class Item>
std::vector<Item> dedupe(const std::vector<Item>& items)
{
    std::vector<Item> out;
    out.reserve(items.size());
    std::unordered_map<Uuid, std::size_t> slotOf;
    for (const Item& item : items) {
        const auto [slot, inserted] = slotOf.try_emplace(item.id, out.size());
        if (inserted)
            out.push_back(item);
        else
            out[slot->second] = item;
    }
    return out;
}

template<class Item, class Record>
Result<Item> apply(const std::vector<Record>& incoming, const std::vector<Item>& items, const Tombstones& tombstones,
                   std::int64_t schemaVersion, Mode mode, Timestamp now, const Calendar& calendar,
                   std::int64_t dropped, const std::vector<std::string>& droppedIDs)
{
    Counts counts;
    // Records the reader already dropped count as skipped before any conversion.
    counts.skipped = dropped;

    // Local items whose record in the file could not be used are protected from replace.
    std::unordered_set<Uuid> protectedIds;
    // Dropped ids whose text does not parse as a Uuid are ignored, since no local item could carry
    // them.
    for (const auto& text : droppedIDs)
        if (const auto id = Uuid::fromText(text))
            protectedIds.insert(*id);

    std::vector<Item> converted;
    converted.reserve(incoming.size());
    for (const Record& record : incoming) {
        if (auto item = BackupConversion::toModel(record, calendar)) {
            converted.push_back(std::move(*item));
        } else {
            ++counts.skipped;
            // A record rejected by the conversion also shields a local item of the same id from
            // being deleted by replace.
            if (const auto id = Uuid::fromText(record.id))
                protectedIds.insert(*id);
        }
    }
    // Deduplicating after conversion means the later of two file records with one id is the one
    // applied.
    std::vector<Item> fromFile = dedupe(converted);

    std::unordered_map<Uuid, const Item*> localById;
    localById.reserve(items.size());
    // try_emplace keeps the first local item when the local list itself holds an id twice.
    for (const Item& item : items)
        localById.try_emplace(item.id, &item);

    if (mode == Mode::merge) {
        TombstoneEnvelope<Item> local{items, tombstones, schemaVersion};
        // The file side carries no tombstones, so only local tombstones can keep a record out of
        // the merged result.
        TombstoneEnvelope<Item> remote{fromFile, {}, 1};
        TombstoneEnvelope<Item> result = mergeEnvelopes(local, remote, now);
        std::unordered_set<Uuid> inResult;
        inResult.reserve(result.items.size());
        for (const Item& item : result.items)
            inResult.insert(item.id);
        // A file item without a local match counts as added if the merge kept it, else skipped;
        // with a local match it counts as updated only when kept and strictly newer by modifiedAt,
        // so a tie or an older copy is skipped.
        for (const Item& item : fromFile) {
            const bool kept = inResult.count(item.id) > 0;
            const auto local = localById.find(item.id);
            if (local == localById.end())
                ++(kept ? counts.added : counts.skipped);
            else if (kept && item.modifiedAt() > local->second->modifiedAt())
                ++counts.updated;
            else
                ++counts.skipped;
        }
        return {std::move(result), counts};
    }

    TombstoneEnvelope<Item> result;
    result.tombstones = tombstones;
    std::unordered_set<Uuid> incomingIds;
    incomingIds.reserve(fromFile.size());
    for (Item& item : fromFile) {
        // Every restored item is stamped with the single instant of the call.
        item.updatedAt = now;
        incomingIds.insert(item.id);
    }
    result.items = fromFile;
    // A local item absent from the file stays as it is if protected; otherwise it gets a tombstone
    // dated now and counts as deleted.
    for (const Item& item : items) {
        if (incomingIds.count(item.id))
            continue;
        if (protectedIds.count(item.id)) {
            result.items.push_back(item);
            continue;
        }
        result.tombstones[item.id.text()] = now;
        ++counts.deleted;
    }
    for (const Item& item : fromFile) {
        ++(localById.count(item.id) ? counts.updated : counts.added);
        // Erasing the id's tombstone keeps a restored item from sitting under an older deletion of
        // the same id.
        result.tombstones.erase(item.id.text());
    }
    // Upper-case id texts order like the id bytes: hexadecimal digits in order, hyphens aligned.
    std::sort(result.items.begin(), result.items.end(), [](const Item& a, const Item& b) {
        // Items are ordered by creation time first, with the id only breaking ties.
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return a.id < b.id;
    });
    // Tombstones 180 days old or older are dropped here, including any carried over from the local
    // envelope.
    std::erase_if(result.tombstones, [now](const auto& entry) { return !isRecentTombstone(entry.second, now); });
    // A stored schema version below 1 is raised to 1.
    result.schemaVersion = std::max<std::int64_t>(schemaVersion, 1);
    return {std::move(result), counts};
}

} // namespace

Result<DDay> applyDDays(const std::vector<BackupDDay>& incoming, const std::vector<DDay>& items,
                        const Tombstones& tombstones, std::int64_t schemaVersion, Mode mode, Timestamp now,
                        const Calendar& calendar, std::int64_t dropped, const std::vector<std::string>& droppedIDs)
{
    return apply(incoming, items, tombstones, schemaVersion, mode, now, calendar, dropped, droppedIDs);
}

Result<Todo> applyTodos(const std::vector<BackupTodo>& incoming, const std::vector<Todo>& items,
                        const Tombstones& tombstones, std::int64_t schemaVersion, Mode mode, Timestamp now,
                        const Calendar& calendar, std::int64_t dropped, const std::vector<std::string>& droppedIDs)
{
    return apply(incoming, items, tombstones, schemaVersion, mode, now, calendar, dropped, droppedIDs);
}

std::vector<DDay> dedupeDDays(const std::vector<DDay>& items) { return dedupe(items); }

std::vector<Todo> dedupeTodos(const std::vector<Todo>& items) { return dedupe(items); }

bool isRecentTombstone(Timestamp deletedAt, Timestamp now)
{
    // A deletedAt later than now gives a negative difference, which is always below the retention.
    return now - deletedAt < kTombstoneRetention;
}

} // namespace pelimo::BackupApply
