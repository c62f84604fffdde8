#include "core/device/HostName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace pelimo {
namespace {

struct MachineInfoCase {
    const char* content;
    std::optional<std::string> expected;
};

TEST(HostName, PrettyNameFromMachineInfo)
{
    const MachineInfoCase cases[] = {
        {"PRETTY_HOSTNAME=Office\n", "Office"},
        {"PRETTY_HOSTNAME=\"민지의 노트북\"\n", "민지의 노트북"},
        {"PRETTY_HOSTNAME='It''s mine'\n", "Its mine"},
        {"PRETTY_HOSTNAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
        {"# comment\nICON_NAME=computer\nPRETTY_HOSTNAME=Desk\nCHASSIS=laptop\n", "Desk"},
        {"PRETTY_HOSTNAME=First\nPRETTY_HOSTNAME=Second\n", "Second"},
        {"PRETTY_HOSTNAME=Desk", "Desk"},
        {"PRETTY_HOSTNAME=\r\n", std::nullopt},
        {"PRETTY_HOSTNAME=\"  \"\n", std::nullopt},
        {"ICON_NAME=computer\n", std::nullopt},
        {"#PRETTY_HOSTNAME=Hidden\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(prettyHostNameFromMachineInfo(entry.content), entry.expected) << entry.content;
}

TEST(HostName, PrettyNameWinsOverHostNameWhichIsTheFallback)
{
    const auto folder = std::filesystem::temp_directory_path() / ("pelimo-hostname-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "machine-info";
    std::ofstream(file) << "PRETTY_HOSTNAME=\"회의실 PC\"\n";
    EXPECT_EQ(hostDisplayName(file), "회의실 PC");

    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(hostDisplayName(folder / "missing"), std::string(name));
    std::ofstream(file) << "ICON_NAME=computer\n";
    EXPECT_EQ(hostDisplayName(file), std::string(name));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace pelimo
