/*
 * Checks saveDefaultsDictionary and loadDefaultsDictionary, which keep a string-to-string
 * dictionary under one key of a key-value store as JSON data. Each save writes the whole
 * dictionary. A load returns an empty dictionary for anything it cannot read and leaves the stored
 * value untouched. A save whose text cannot be encoded leaves the earlier value in place.
 */
#include "core/settings/DefaultsDictionary.h"
#include "core/settings/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

namespace {

using pelimo::InMemoryKeyValueStore;
using pelimo::KeyValue;
using pelimo::KeyValueData;
using pelimo::TextDictionary;

TEST(DefaultsDictionary, RoundTripsKoreanNamesAsJsonData)
{
    InMemoryKeyValueStore store;
    const TextDictionary names{{"app-1", "우리 반 알림"}, {"app-2", "가족 🏠"}, {"app-3", ""}};
    pelimo::saveDefaultsDictionary(store, names, "knownSubscriptions");

    EXPECT_EQ(pelimo::loadDefaultsDictionary(store, "knownSubscriptions"), names);
    // Stored as data (not text), holding one JSON object.
    const auto raw = store.data("knownSubscriptions");
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->front(), '{');
    EXPECT_FALSE(store.string("knownSubscriptions").has_value());
}

TEST(DefaultsDictionary, EmptyDictionaryIsStoredAsEmptyObject)
{
    InMemoryKeyValueStore store;
    pelimo::saveDefaultsDictionary(store, {{"a", "b"}}, "pendingRemovals");
    // Saving an empty dictionary replaces the earlier contents with "{}" rather than removing the
    // key.
    pelimo::saveDefaultsDictionary(store, {}, "pendingRemovals");
    EXPECT_EQ(store.data("pendingRemovals"), "{}");
    EXPECT_TRUE(pelimo::loadDefaultsDictionary(store, "pendingRemovals").empty());
}

struct UnreadableCase {
    const char* name;
    std::optional<KeyValue> stored;
};

class UnreadableValues : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableValues, LoadAsEmptyAndStayStored)
{
    InMemoryKeyValueStore store;
    if (GetParam().stored)
        store.setValue("k", *GetParam().stored);

    // The load must neither fail nor rewrite the key: the stored value, or its absence, must
    // remain exactly as it was.
    EXPECT_TRUE(pelimo::loadDefaultsDictionary(store, "k").empty());
    EXPECT_EQ(store.value("k"), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Values, UnreadableValues,
    ::testing::Values(UnreadableCase{"neverWritten", std::nullopt},
                      UnreadableCase{"textHoldingJson", KeyValue{std::string(R"({"a":"b"})")}},
                      UnreadableCase{"number", KeyValue{std::int64_t{5}}},
                      UnreadableCase{"notJson", KeyValue{KeyValueData{"not json"}}},
                      UnreadableCase{"jsonArray", KeyValue{KeyValueData{R"(["a","b"])"}}},
                      UnreadableCase{"nonTextMember", KeyValue{KeyValueData{R"({"a":"b","c":1})"}}},
                      UnreadableCase{"nullMember", KeyValue{KeyValueData{R"({"a":null})"}}},
                      UnreadableCase{"truncated", KeyValue{KeyValueData{R"({"a":"b")"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultsDictionary, UnencodableTextKeepsTheOldValue)
{
    InMemoryKeyValueStore store;
    pelimo::saveDefaultsDictionary(store, {{"a", "old"}}, "k");
    // The second save carries text that the encoder rejects, so the first save's value must
    // survive.
    pelimo::saveDefaultsDictionary(store, {{"a", std::string("\xff\xfe", 2)}}, "k");
    EXPECT_EQ(pelimo::loadDefaultsDictionary(store, "k"), (TextDictionary{{"a", "old"}}));
}

} // namespace
