/*
 * Checks the start-up rules that need no running app: which arguments ask for a quiet start, which
 * argument names a backup file to open, how the two combine, and the text of the launch log line.
 * isQuietStart and fileToOpen each read the whole argument vector. shouldStartQuietly takes only
 * their two results, so the decision test derives both booleans from the same arguments. Each
 * table row carries a name that the instantiation's name generator returns as the gtest case name.
 */
#include "core/launch/LoginLaunchPolicy.h"

#include <gtest/gtest.h>

namespace {

namespace Policy = pelimo::LoginLaunchPolicy;
using Args = std::vector<std::string>;

// One row of the quiet-flag table; name must be a valid gtest identifier because it becomes the
// case name.
struct QuietCase {
    const char* name;
    Args arguments;
    bool quiet;
};

class QuietArgument : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietArgument, MatchesOnlyTheWholeExactWord)
{
    // The flag is found at any position, the first included, but only as the exact lower-case
    // "--quiet-start"; a "=1" suffix, other case, or a different number of dashes all miss.
    EXPECT_EQ(Policy::isQuietStart(GetParam().arguments), GetParam().quiet);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, QuietArgument,
    ::testing::Values(QuietCase{"alone", {"pelimo", "--quiet-start"}, true},
                      QuietCase{"first", {"--quiet-start", "pelimo"}, true},
                      QuietCase{"amongOthers", {"pelimo", "-v", "--quiet-start", "x.pelimo"}, true},
                      QuietCase{"none", {"pelimo"}, false},
                      QuietCase{"empty", {}, false},
                      QuietCase{"upperCase", {"pelimo", "--QUIET-START"}, false},
                      QuietCase{"withValue", {"pelimo", "--quiet-start=1"}, false},
                      QuietCase{"withoutDashes", {"pelimo", "quiet-start"}, false},
                      QuietCase{"oneDash", {"pelimo", "-quiet-start"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The decision table of a start: the argument, a file being opened, and the result.
struct StartCase {
    const char* name;
    Args arguments;
    std::optional<std::string> file;
    bool quiet;
};

class StartDecision : public ::testing::TestWithParam<StartCase> {};

// A file to open turns a quiet start into a normal one: quietWithBackup has the flag yet expects
// false.
TEST_P(StartDecision, FileOpenOverridesQuietStart)
{
    const auto& c = GetParam();
    const auto file = Policy::fileToOpen(c.arguments);
    EXPECT_EQ(file, c.file);
    EXPECT_EQ(Policy::shouldStartQuietly(Policy::isQuietStart(c.arguments), file.has_value()), c.quiet);
}

// Only arguments after the program name count as files, and only names ending in ".pelimo" in any
// case that do not start with a dash; a bare ".pelimo" name does not count. Other files leave the
// quiet flag in force.
INSTANTIATE_TEST_SUITE_P(
    Starts, StartDecision,
    ::testing::Values(
        StartCase{"normal", {"pelimo"}, std::nullopt, false},
        StartCase{"quiet", {"pelimo", "--quiet-start"}, std::nullopt, true},
        StartCase{"quietWithBackup", {"pelimo", "--quiet-start", "/home/u/내 백업.pelimo"}, "/home/u/내 백업.pelimo", false},
        StartCase{"backupUpperCase", {"pelimo", "/tmp/B.PELIMO"}, "/tmp/B.PELIMO", false},
        StartCase{"quietWithOtherFile", {"pelimo", "--quiet-start", "/tmp/notes.txt"}, std::nullopt, true},
        StartCase{"hiddenNameOnly", {"pelimo", "--quiet-start", "/tmp/.pelimo"}, std::nullopt, true},
        StartCase{"optionLooksLikeFile", {"pelimo", "--quiet-start", "-x.pelimo"}, std::nullopt, true},
        StartCase{"programNameIgnored", {"/opt/a.pelimo"}, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchLogLine, WritesFlagsInOrder)
{
    // The arguments are helper, pendingFile, migrated and the quiet result, written in that order
    // after "launch:" with an arrow before quiet.
    EXPECT_EQ(Policy::launchLogLine(true, false, true, true),
              "launch: helper=true pendingFile=false migrated=true → quiet=true");
    EXPECT_EQ(Policy::launchLogLine(true, true, false, false),
              "launch: helper=true pendingFile=true migrated=false → quiet=false");
}

} // namespace
