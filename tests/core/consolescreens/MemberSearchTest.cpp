#include "core/consolescreens/MemberSearch.h"

#include <gtest/gtest.h>

using namespace pelimo;

namespace {

ConsoleSubscriber member(std::optional<std::string> name, std::optional<std::string> id)
{
    ConsoleSubscriber m;
    m.ownerDisplayName = std::move(name);
    m.externalId = std::move(id);
    return m;
}

} // namespace

TEST(MemberSearchTest, Table)
{
    const std::vector<ConsoleSubscriber> members = {
        member("Kim Minji", "minji01"),     // 0
        member("박서준", "PARK"),           // 1
        member("", "Straße"),               // 2: shown by the id
        member(std::nullopt, std::nullopt), // 3: "이름 없는 구성원"
        member("엄마", "ΣΟΦΙΑ"),            // 4
        member("NoSpace", "x"),             // 5
    };
    const MemberSearch search(members);
    struct Case {
        const char* query;
        std::vector<std::int32_t> rows;
    } cases[] = {
        {"", {0, 1, 2, 3, 4, 5}},
        {"minji", {0}},
        {"MINJI01", {0}},  // found by id while the member has a name
        {"park", {1}},
        {"STRASSE", {2}},  // full folding: ß matches ss
        {"σοφια", {4}},    // final sigma folds like the others
        {" ", {0, 3}},     // not trimmed: a space only matches names with one
        {"이름 없는", {3}},
        {"zzz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search.filter(c.query), c.rows) << c.query;
}
