#include "core/backup/BackupSectionKind.h"

#include <gtest/gtest.h>

#include <set>

namespace pelimo {
namespace {

using K = BackupSectionKind;

TEST(BackupSectionKind, RawValuesMatchExactly)
{
    for (auto kind : BackupSectionKinds::allCases)
        EXPECT_EQ(BackupSectionKinds::fromRawValue(BackupSectionKinds::rawValue(kind)), kind);
    // Other capitalisation, extra spaces, singular forms and the empty string all fail to parse,
    // so matching does no trimming or case folding.
    for (const char* other : {"DDays", "ddays ", " todos", "todo", "subscription", ""})
        EXPECT_EQ(BackupSectionKinds::fromRawValue(other), std::nullopt) << other;
}

TEST(BackupSectionKind, TitlesAreKorean)
{
    EXPECT_EQ(BackupSectionKinds::title(K::ddays), "디데이");
    EXPECT_EQ(BackupSectionKinds::title(K::todos), "할 일");
    EXPECT_EQ(BackupSectionKinds::title(K::subscriptions), "구독 채널");
}

TEST(BackupSectionKind, OnlyMacosBackupsCarryTodos)
{
    EXPECT_EQ(BackupSectionKinds::listSupported("macos"), (std::vector<K>{K::ddays, K::todos, K::subscriptions}));
    // The platform check is case-sensitive, so MacOS does not count. Unknown and empty platforms
    // get the two common sections.
    for (const char* platform : {"ios", "android", "windows", "MacOS", ""})
        EXPECT_EQ(BackupSectionKinds::listSupported(platform), (std::vector<K>{K::ddays, K::subscriptions})) << platform;
}

TEST(BackupSectionKind, AllCasesGiveScreenOrderWhateverTheSet)
{
    const std::set<K> chosen = {K::subscriptions, K::ddays, K::todos};
    std::vector<K> order;
    // The order comes from walking allCases, so the order in which the set was filled does not
    // affect the result.
    for (auto kind : BackupSectionKinds::allCases)
        if (chosen.count(kind))
            order.push_back(kind);
    EXPECT_EQ(order, (std::vector<K>{K::ddays, K::todos, K::subscriptions}));
}

} // namespace
} // namespace pelimo
