/*
 * Checks the typed reads and writes of InMemoryKeyValueStore. Each key holds one KeyValue of a
 * single kind. The integer, boolean, string and data readers convert whatever kind is stored,
 * giving fixed results when a conversion does not apply.
 */
#include "core/settings/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using pelimo::InMemoryKeyValueStore;
using pelimo::KeyValue;
using pelimo::KeyValueData;

struct ReadCase {
    const char* name;
    std::optional<KeyValue> stored;
    std::int64_t integer;
    bool boolean;
    std::optional<std::string> string;
    std::optional<std::string> data;
};

class TypedReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TypedReads, ConvertLikeUserDefaults)
{
    const auto& c = GetParam();
    InMemoryKeyValueStore store;
    if (c.stored)
        store.setValue("k", *c.stored);
    EXPECT_EQ(store.integer("k"), c.integer);
    EXPECT_EQ(store.boolean("k"), c.boolean);
    EXPECT_EQ(store.string("k"), c.string);
    EXPECT_EQ(store.data("k"), c.data);
    // contains reports only whether a value was stored, whichever kind it is.
    EXPECT_EQ(store.contains("k"), c.stored.has_value());
}

const auto kMax = std::numeric_limits<std::int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Values, TypedReads,
    ::testing::Values(
        ReadCase{"absent", std::nullopt, 0, false, std::nullopt, std::nullopt},
        ReadCase{"integer", KeyValue{std::int64_t{42}}, 42, true, "42", std::nullopt},
        ReadCase{"zero", KeyValue{std::int64_t{0}}, 0, false, "0", std::nullopt},
        ReadCase{"flag", KeyValue{true}, 1, true, "1", std::nullopt},
        ReadCase{"real", KeyValue{-2.75}, -2, true, "-2.75", std::nullopt},
        ReadCase{"hugeReal", KeyValue{1e300}, kMax, true, "1e+300", std::nullopt},
        // An INI file gives numbers and flags back as text.
        ReadCase{"numberAsText", KeyValue{std::string("1234")}, 1234, false, "1234", std::nullopt},
        ReadCase{"signedText", KeyValue{std::string("-7")}, -7, false, "-7", std::nullopt},
        ReadCase{"plusText", KeyValue{std::string("+7")}, 7, false, "+7", std::nullopt},
        ReadCase{"flagAsText", KeyValue{std::string("TRUE")}, 0, true, "TRUE", std::nullopt},
        ReadCase{"dottedText", KeyValue{std::string("1.2.3")}, 0, false, "1.2.3", std::nullopt},
        ReadCase{"overflowText", KeyValue{std::string("99999999999999999999")}, 0, false,
                 "99999999999999999999", std::nullopt},
        ReadCase{"data", KeyValue{KeyValueData{"{}"}}, 0, false, std::nullopt, "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InMemoryKeyValueStore, ReplacesRemovesAndIgnoresEmptyKey)
{
    InMemoryKeyValueStore store;
    store.setString("themeMode", "dark");
    // Writing another kind under a key replaces the value entirely. Removing a key that was never
    // written does nothing visible. A write under the empty key is not stored.
    store.setInteger("themeMode", 3);
    EXPECT_EQ(store.value("themeMode"), KeyValue{std::int64_t{3}});

    store.remove("themeMode");
    EXPECT_FALSE(store.contains("themeMode"));
    store.remove("never-written");

    store.setString("", "x");
    EXPECT_FALSE(store.contains(""));
}

} // namespace
