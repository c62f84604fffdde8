/*
 * Checks the emoji palette loaded from the bundled file, its strict JSON decoding with a fixed
 * fallback, and the recents list kept in a key-value store. push builds the new recents list, and
 * read turns the stored text back into one, cutting it to a maximum.
 */
#include "core/composer/EmojiPalette.h"

#include "core/settings/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

using namespace pelimo;

TEST(EmojiPaletteTest, BundledPaletteLoads)
{
    const EmojiPalette palette = EmojiPalette::load();
    // The bundled file must decode, since a failed parse returns the fallback. Category keys must
    // be unique and no category may be empty.
    EXPECT_NE(palette, EmojiPalette::fallback());
    EXPECT_GT(palette.recentsMax, 0);
    ASSERT_FALSE(palette.categories.empty());
    std::set<std::string> keys;
    for (const auto& c : palette.categories) {
        EXPECT_FALSE(c.emoji.empty()) << c.key;
        EXPECT_TRUE(keys.insert(c.key).second) << c.key;
    }
}

TEST(EmojiPaletteTest, StrictDecoding)
{
    const EmojiPalette good = EmojiPalette::parse(
        R"({"version":2,"recentsMax":5,"extra":1,"categories":[{"key":"a","label":"A","emoji":["😀"],"x":0}]})");
    EXPECT_EQ(good.version, 2);
    EXPECT_EQ(good.recentsMax, 5);
    ASSERT_EQ(good.categories.size(), 1u);
    EXPECT_EQ(good.categories[0].emoji, std::vector<std::string>{"😀"});

    const char* broken[] = {
        "",
        "not json",
        "[]",
        R"({"version":1,"categories":[]})",
        R"({"version":1,"recentsMax":5,"categories":[{"key":"a","label":"A"}]})",
        R"({"version":1,"recentsMax":"5","categories":[]})",
        R"({"version":1,"recentsMax":5,"categories":{}})",
        R"({"version":1,"recentsMax":5,"categories":[{"key":"a","label":"A","emoji":[1]}]})",
        R"({"version":1.5,"recentsMax":5,"categories":[]})",
        R"({"Version":1,"recentsMax":5,"categories":[]})",
    };
    // A missing field, a wrong type, a non-integer version or a wrong key case each give the
    // fallback, whose recents maximum is 10. A negative maximum still decodes and is clamped to 0.
    for (const char* text : broken) {
        const EmojiPalette p = EmojiPalette::parse(text);
        EXPECT_EQ(p, EmojiPalette::fallback()) << text;
        EXPECT_EQ(p.recentsMax, 10);
    }
    EXPECT_EQ(EmojiPalette::parse(R"({"version":1,"recentsMax":-4,"categories":[]})").recentsMax, 0);
}

TEST(EmojiRecentsTest, Push)
{
    using V = std::vector<std::string>;
    struct Case { const char* emoji; V list; std::int64_t max; V expected; };
    // push moves the emoji to the front, drops every other copy of it and cuts to max. A max of
    // zero or below gives an empty list, and eleven items with max 10 lose the last one.
    const Case cases[] = {
        {"a", {}, 10, {"a"}},
        {"b", {"a", "b", "c", "b"}, 10, {"b", "a", "c"}},
        {"k", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, 10, {"k", "a", "b", "c", "d", "e", "f", "g", "h", "i"}},
        {"a", {"b"}, 0, {}},
        {"a", {"b"}, -3, {}},
        {"a", {"b", "c"}, 1, {"a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmojiRecents::push(c.emoji, c.list, c.max), c.expected) << c.emoji << " " << c.max;
}

TEST(EmojiRecentsTest, ReadIsCutAndToleratesDamage)
{
    InMemoryKeyValueStore store;
    EXPECT_TRUE(EmojiRecents::read(store, 10).empty());
    EmojiRecents::write(store, {"1", "2", "3", "4"});
    EXPECT_EQ(EmojiRecents::read(store, 2), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(EmojiRecents::read(store, -1).empty());
    // Text that is not a JSON array of strings, or a value stored as an integer, reads as an empty
    // list rather than failing.
    for (const char* damaged : {"nope", "{}", "[1,2]", "\"x\""}) {
        store.setString(EmojiRecents::key, damaged);
        EXPECT_TRUE(EmojiRecents::read(store, 10).empty()) << damaged;
    }
    store.setInteger(EmojiRecents::key, 5);
    EXPECT_TRUE(EmojiRecents::read(store, 10).empty());
}
