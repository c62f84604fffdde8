/*
 * Checks how ExternalID judges a typed id and how it keeps the default id in a key-value store
 * under myExternalID. check trims blanks, ideographic space included, before it measures, and it
 * counts user-perceived characters rather than bytes or code points.
 */
#include "core/codes/ExternalID.h"
#include "core/settings/InMemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <string>

namespace pelimo {
namespace {

TEST(ExternalIDCheck, Cases)
{
    // Each Hangul syllable is three UTF-8 bytes, so 128 of them make 384 bytes and still pass.
    // Each thumbs-up with a skin tone is two code points in eight bytes, so 128 of them make 1024
    // bytes and also pass.
    std::string at128;
    for (int i = 0; i < 128; ++i)
        at128 += "한";
    std::string emoji128;
    for (int i = 0; i < 128; ++i)
        emoji128 += "👍🏽";
    struct Case {
        const char* name;
        std::string typed;
        ExternalID::Check check;
    };
    const Case cases[] = {
        {"empty", "", ExternalID::Check::empty},
        {"blank", " \t\n\u3000", ExternalID::Check::empty},
        {"plain", "a@b.kr", ExternalID::Check::ok},
        {"128_characters", at128, ExternalID::Check::ok},
        {"128_characters_with_blanks_around", "  " + at128 + "\n", ExternalID::Check::ok},
        {"129_characters", at128 + "a", ExternalID::Check::tooLong},
        {"128_clusters_of_several_code_points", emoji128, ExternalID::Check::ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExternalID::check(c.typed), c.check) << c.name;
    EXPECT_FALSE(ExternalID::checkMessage(ExternalID::Check::tooLong).empty());
}

TEST(ExternalIDDefault, SavedAndSaved)
{
    InMemoryKeyValueStore defaults;
    EXPECT_EQ(ExternalID::savedDefault(defaults), std::nullopt);

    ExternalID::saveDefault(defaults, "  me@school.kr\t\n");
    EXPECT_EQ(defaults.string("myExternalID"), "me@school.kr");
    EXPECT_EQ(ExternalID::savedDefault(defaults), "me@school.kr");

    // A blank id is stored as the empty text, not removed, and counts as none.
    ExternalID::saveDefault(defaults, "   ");
    EXPECT_EQ(defaults.string("myExternalID"), "");
    EXPECT_EQ(ExternalID::savedDefault(defaults), std::nullopt);

    // A value written elsewhere with blanks around it reads trimmed.
    defaults.setString("myExternalID", " \tid-7 ");
    EXPECT_EQ(ExternalID::savedDefault(defaults), "id-7");
}

} // namespace
} // namespace pelimo
