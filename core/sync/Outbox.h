#pragma once

#include "core/model/Timestamp.h"
#include "core/store/OutboxOp.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelimo {

class LocalStore;

// The arguments of one queued action: a JSON object whose values are all strings.
using OutboxPayload = std::map<std::string, std::string>;

// The durable queue between a local receiver action and the service: each action marking a channel
// read or deleting messages is one row of the inbox database's outbox, written right after the
// local change and drained by the sync engine. Rows survive a quit or a crash.
//
// Synchronous and thread-safe (the local store serialises every access). Database errors are
// thrown as DatabaseError.
class Outbox {
public:
    explicit Outbox(std::shared_ptr<LocalStore> store);

    // Queues one action. Without an id a new random UUID is made; without a time, now. A row with
    // the same id already queued stays as it is.
    void enqueue(OutboxType type, const OutboxPayload& payload, std::optional<std::string> id = std::nullopt,
                 std::optional<Timestamp> createdAt = std::nullopt);
    // The oldest `limit` rows, failed ones included.
    std::vector<OutboxOp> pending(std::int64_t limit = 100) const;
    // Counts one failed attempt and keeps `error` as the last error (none stores NULL).
    void markFailed(const std::string& id, const std::optional<std::string>& error);
    // Deletes the row; false when there was none.
    bool remove(const std::string& id);

    // A new random (version 4) UUID in its 36-character upper-case form.
    static std::string newId();
    // The stored form of a payload: compact JSON; "{}" when it cannot be encoded (text that is
    // not UTF-8).
    static std::string encodePayload(const OutboxPayload& payload);
    // A stored payload read back: anything but a JSON object of strings gives an empty payload.
    static OutboxPayload decodePayload(const std::string& text);

private:
    std::shared_ptr<LocalStore> m_store;
};

} // namespace pelimo
