/*
 * Checks ListFileKeyValueStore, which sits over a settings store and keeps the keys it is given in
 * files under a Pelimo folder while other keys pass through to the settings. The tests inspect
 * those files on disk: their contents and owner-only mode, the .previous copy a second write
 * leaves, the move of a list out of the settings, and what happens when something unexpected
 * already stands at a file's path.
 */
#include "core/settings/InMemoryKeyValueStore.h"
#include "platform/settings/ListFileKeyValueStore.h"
#include "platform/settings/QSettingsKeyValueStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelimo {
namespace {

namespace fs = std::filesystem;

// An unopenable path gives an empty string, so a failed read shows up as a content mismatch.
std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ListFiles : public ::testing::Test {
protected:
    fs::path folder() const { return fs::path(dir_.path().toStdString()) / "Pelimo"; }
    QTemporaryDir dir_;
    // Stands in for the settings file; tests read it directly to see which keys the list store
    // passed through.
    InMemoryKeyValueStore settings;
};

TEST_F(ListFiles, ListKeysLiveInOwnerOnlyFilesAndKeepThePreviousVersion)
{
    ListFileKeyValueStore store(settings, folder(), {"pel.todos.v1"});
    store.setData("pel.todos.v1", "first");
    store.setData("pel.todos.v1", "second");
    store.setData("pel.todos.v1.unreadable", "side copy");
    store.setString("themeMode", "dark");
    store.setInteger("pel.todos.remindersShownUntil", 5);

    EXPECT_EQ(store.data("pel.todos.v1"), "second");
    EXPECT_EQ(contents(folder() / "pel.todos.v1"), "second");
    EXPECT_EQ(contents(folder() / "pel.todos.v1.previous"), "first");
    EXPECT_EQ(contents(folder() / "pel.todos.v1.unreadable"), "side copy");
    EXPECT_FALSE(settings.contains("pel.todos.v1"));
    EXPECT_EQ(settings.string("themeMode"), "dark");
    EXPECT_EQ(settings.integer("pel.todos.remindersShownUntil"), 5);
    for (const char* name : {"pel.todos.v1", "pel.todos.v1.previous", "pel.todos.v1.unreadable"}) {
        struct stat info {};
        ASSERT_EQ(::stat((folder() / name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    // Nothing but the lists and their previous versions in the folder (no temporary files left).
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder()))
        ++files;
    // Three files: the list, its previous version and the side key, which was written once and so
    // has no previous copy.
    EXPECT_EQ(files, 3);
}

TEST_F(ListFiles, FirstStartMovesTheListOutOfTheSettings)
{
    settings.setData("pel.todos.v1", "from the settings file");
    settings.setString("themeMode", "dark");
    {
        ListFileKeyValueStore store(settings, folder(), {"pel.todos.v1"});
        EXPECT_EQ(store.data("pel.todos.v1"), "from the settings file");
    }
    // Once the store is gone the list lives only in its file, and the unrelated themeMode is still
    // in the settings.
    EXPECT_FALSE(settings.contains("pel.todos.v1"));
    EXPECT_EQ(contents(folder() / "pel.todos.v1"), "from the settings file");
    EXPECT_TRUE(settings.contains("themeMode"));

    // A settings copy next to an existing file is older: the file counts and the copy goes.
    settings.setData("pel.todos.v1", "stale");
    ListFileKeyValueStore again(settings, folder(), {"pel.todos.v1"});
    EXPECT_EQ(again.data("pel.todos.v1"), "from the settings file");
    EXPECT_FALSE(settings.contains("pel.todos.v1"));
}

TEST_F(ListFiles, AFileThatCannotBeReadIsNeverWrittenOver)
{
    fs::create_directories(folder() / "pel.todos.v1"); // not a regular file
    ListFileKeyValueStore store(settings, folder(), {"pel.todos.v1"});
    // The unreadable list reads as empty, yet the write and removal below must still leave the
    // folder standing.
    EXPECT_EQ(store.data("pel.todos.v1"), std::string());
    store.setData("pel.todos.v1", "new");
    store.remove("pel.todos.v1");
    EXPECT_TRUE(fs::is_directory(folder() / "pel.todos.v1"));
}

// Whatever stands where the previous version goes and is not this user's list file (another
// user's file, a link, a folder) stays as it is; the list is saved all the same.
TEST_F(ListFiles, WhatIsNotThisUsersFileWhereThePreviousVersionGoesIsLeftAlone)
{
    const fs::path previous = folder() / "pel.todos.v1.previous";
    const fs::path elsewhere = fs::path(dir_.path().toStdString()) / "elsewhere";
    struct Case {
        const char* name;
        std::function<void()> lay;
        std::function<void()> check;
        bool needsRoot = false;
    };
    const std::vector<Case> cases = {
        {"another user's file",
         [&] {
             std::ofstream(previous) << "theirs";
             ASSERT_EQ(::chown(previous.c_str(), 4242, 4242), 0);
         },
         [&] {
             struct stat info {};
             ASSERT_EQ(::lstat(previous.c_str(), &info), 0);
             EXPECT_EQ(info.st_uid, 4242u);
             EXPECT_EQ(contents(previous), "theirs");
         },
         true},
        {"a symbolic link",
         [&] {
             std::ofstream(elsewhere) << "kept elsewhere";
             fs::create_symlink(elsewhere, previous);
         },
         [&] {
             EXPECT_TRUE(fs::is_symlink(previous));
             EXPECT_EQ(contents(elsewhere), "kept elsewhere");
         }},
        {"a folder",
         [&] {
             fs::create_directories(previous);
             std::ofstream(previous / "inside") << "kept";
         },
         [&] { EXPECT_EQ(contents(previous / "inside"), "kept"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // chown to another owner needs root, so that case is skipped for an ordinary user.
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        // Each case starts from an empty folder and no link target, so one case's leftovers cannot
        // reach the next.
        fs::remove_all(folder());
        fs::remove(elsewhere);
        fs::create_directories(folder());
        c.lay();
        ListFileKeyValueStore store(settings, folder(), {"pel.todos.v1"});
        // The second write is the one that must move the first aside onto the laid-down object;
        // both still have to report stored().
        EXPECT_TRUE(store.setData("pel.todos.v1", "first").stored());
        EXPECT_TRUE(store.setData("pel.todos.v1", "second").stored());
        EXPECT_EQ(contents(folder() / "pel.todos.v1"), "second");
        c.check();
    }
}

// A settings file damaged before its first key reads as no keys, and the next write of any
// setting rewrites it: the lists must not go with it.
TEST_F(ListFiles, ListsSurviveADamagedSettingsFile)
{
    // A real QSettings file beside the Pelimo folder, so damaging it leaves the list files
    // untouched.
    const QString ini = dir_.filePath(QStringLiteral("Pelimo.conf"));
    {
        QSettingsKeyValueStore settingsFile(ini);
        ListFileKeyValueStore store(settingsFile, folder(), {"pel.todos.v1", "pel.ddays.v2"});
        store.setData("pel.todos.v1", "todos");
        store.setData("pel.ddays.v2", "ddays");
        store.setString("themeMode", "dark");
    }
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray rest = file.readAll();
        file.seek(0);
        // An unterminated quote and an unclosed section header are written in front of the old
        // contents.
        file.write("\"unterminated\n[section\n" + rest);
    }
    {
        QSettingsKeyValueStore settingsFile(ini);
        ListFileKeyValueStore store(settingsFile, folder(), {"pel.todos.v1", "pel.ddays.v2"});
        // This write rewrites the damaged file; a third store then reopens it to find the lists
        // still read back from their own files.
        store.setString("themeMode", "light");
    }
    QSettingsKeyValueStore settingsFile(ini);
    ListFileKeyValueStore store(settingsFile, folder(), {"pel.todos.v1", "pel.ddays.v2"});
    EXPECT_EQ(store.data("pel.todos.v1"), "todos");
    EXPECT_EQ(store.data("pel.ddays.v2"), "ddays");
}

} // namespace
} // namespace pelimo
