/*
 * Tests Outbox on an in-memory LocalStore. pending() returns rows oldest first, at most 100 per
 * call, and enqueuing with an existing id keeps the first row unchanged. markFailed counts
 * attempts and keeps only the latest error. newId gives distinct upper-case version-4 UUID text.
 * Payloads round-trip as flat JSON objects whose values are all strings, and any other shape
 * decodes to an empty payload.
 */
#include "core/store/LocalStore.h"
#include "core/sync/Outbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

namespace pelimo {
namespace {

using namespace std::chrono_literals;

class OutboxTest : public ::testing::Test {
protected:
    // Each test gets a fresh in-memory store, so no rows carry over between tests.
    std::shared_ptr<LocalStore> store = LocalStore::openInMemory(inlineDispatcher());
    Outbox outbox{store};
    // Fixed base time; enqueue times are offsets from it, which makes the oldest-first order
    // fixed.
    Timestamp t0 = Timestamp(1'750'000'000'000ms);
};

TEST_F(OutboxTest, PendingComesOldestFirstAndAtMostTheLimit)
{
    // 150 rows, each one a second later than the one before, so op0 is the oldest.
    for (int i = 0; i < 150; ++i)
        outbox.enqueue(OutboxType::markAppRead, {{"application_id", "ch" + std::to_string(i)}}, "op" + std::to_string(i),
                       t0 + std::chrono::seconds(i));
    const auto first = outbox.pending();
    ASSERT_EQ(first.size(), 100u);
    EXPECT_EQ(first.front().id, "op0");
    EXPECT_EQ(first.back().id, "op99");
    // pending() does not remove rows; removing the first 100 is what brings op100 to the front.
    for (const auto& op : first)
        EXPECT_TRUE(outbox.remove(op.id));
    const auto rest = outbox.pending();
    ASSERT_EQ(rest.size(), 50u);
    EXPECT_EQ(rest.front().id, "op100");
}

TEST_F(OutboxTest, RowsKeepTheirFormAndFailuresAreCounted)
{
    outbox.enqueue(OutboxType::deleteMessages, {{"message_ids", "[\"a\",\"b\"]"}}, "op1", t0);
    outbox.enqueue(OutboxType::markAppRead, {{"application_id", "ignored"}}, "op1", t0 + 5s); // same id: kept as it was
    outbox.markFailed("op1", "first");
    outbox.markFailed("op1", "second");
    // A nullopt error still counts an attempt and clears last_error, as the checks below show.
    outbox.markFailed("op1", std::nullopt);
    // An unknown id is ignored and counts nothing.
    outbox.markFailed("unknown", "nothing");

    const auto ops = outbox.pending();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].type, "deleteMessages");
    EXPECT_EQ(Outbox::decodePayload(ops[0].payload), (OutboxPayload{{"message_ids", "[\"a\",\"b\"]"}}));
    // created_at holds the first enqueue's time, t0, written as UTC text with milliseconds.
    EXPECT_EQ(ops[0].created_at, "2025-06-15T15:06:40.000Z");
    EXPECT_EQ(ops[0].attempts, 3);
    EXPECT_EQ(ops[0].last_error, std::nullopt);
    EXPECT_FALSE(outbox.remove("unknown"));
}

TEST_F(OutboxTest, NewIdsAreUpperCaseVersion4Uuids)
{
    // The third group must begin with 4 and the fourth with 8, 9, A or B; only upper-case hex
    // digits are allowed.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = Outbox::newId();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(OutboxPayload, StoredFormsReadBack)
{
    // Anything other than an object whose values are all strings decodes to an empty payload, with
    // nothing partly kept.
    const std::pair<std::string, OutboxPayload> cases[] = {
        {R"({"application_id":"ch-1"})", {{"application_id", "ch-1"}}},
        {R"({})", {}},
        {R"(not json)", {}},
        {R"(["a"])", {}},
        {R"({"id":"s1","count":3})", {}}, // not all strings
        {R"({"id":null})", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Outbox::decodePayload(text), expected) << text;

    // Slashes are written unescaped.
    EXPECT_EQ(Outbox::encodePayload({{"application_id", "ch/1"}}), R"({"application_id":"ch/1"})");
    EXPECT_EQ(Outbox::encodePayload({{"id", std::string("\xff\xfe")}}), "{}"); // not UTF-8
}

} // namespace
} // namespace pelimo
