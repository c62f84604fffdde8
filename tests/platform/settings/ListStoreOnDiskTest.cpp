// The to-do list store over its list file, on a disk that misbehaves: another user's file, a link
// or a folder in the file's place, a read-only folder, a full disk, a damaged list with a good or a
// damaged previous version. After each come two saves (the second replaces the list file the first
// wrote) and a restart; what the user added is either on disk or said not to be, and what was
// there before survives, exactly as it was.
//
// The full disk and the read-only folder are real where this process may mount (a small tmpfs in
// a mount namespace of its own); elsewhere the list file's writer fails the way they would.

#include "core/ddaystore/DDayStore.h"
#include "core/notify/UNNotifier.h"
#include "core/personal/CloudKeyValueStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "core/todo/TodoListStore.h"
#include "platform/settings/ListFileKeyValueStore.h"
#include "tests/support/QuietCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimo {
namespace {

namespace fs = std::filesystem;
using testing::QuietCenter;

constexpr uid_t otherUser = 4242;

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Some file in the folder holds exactly these bytes.
bool keptInAFile(const fs::path& folder, const std::string& bytes)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink() && contents(entry.path()) == bytes)
            return true;
    }
    return false;
}

void put(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// A mount namespace of this process's own, once: the tmpfs mounts below are seen by nobody else
// and go with the process.
bool mountsAllowed()
{
    static const bool allowed = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return allowed;
}

// The folder the list files live in, on a small tmpfs where mounting is allowed.
class Disk {
public:
    explicit Disk(const fs::path& base)
        : folder_(base / "Pelimo")
    {
        fs::create_directories(folder_);
        mounted_ = mountsAllowed() && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=256k,mode=0700") == 0;
    }
    ~Disk()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;

    const fs::path& folder() const { return folder_; }
    bool real() const { return mounted_; }

    // No room left for a list file.
    void fill()
    {
        if (!mounted_) {
            injected_ = ENOSPC;
            return;
        }
        std::ofstream filler(folder_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }
    void makeRoom()
    {
        injected_.reset();
        fs::remove(folder_ / "filler");
    }
    void setReadOnly(bool readOnly)
    {
        if (!mounted_) {
            injected_ = readOnly ? std::optional<int>(EROFS) : std::nullopt;
            return;
        }
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        ASSERT_EQ(::mount(nullptr, folder_.c_str(), nullptr, flags, "size=256k,mode=0700"), 0) << std::strerror(errno);
    }

    // The list file's writer: the real one, unless a failure stands in for the disk's.
    ListFileKeyValueStore::Writer writer()
    {
        return [this](const fs::path& path, std::string_view bytes, mode_t mode, const std::function<void()>& before)
                   -> std::optional<WholeFile::WriteFailure> {
            if (injected_)
                return WholeFile::WriteFailure{WholeFile::WriteFailure::Step::create, *injected_};
            return WholeFile::replace(path, bytes, mode, before);
        };
    }

private:
    fs::path folder_;
    bool mounted_ = false;
    std::optional<int> injected_;
};

// One start of the application's to-do list: its settings, its list file, its store.
struct ListRun {
    ListRun(Disk& disk, InMemoryKeyValueStore& settings)
        : files(settings, disk.folder(), {"pel.todos.v1"}, disk.writer())
        , list(PersonalListServices{files, cloud, notifier, {}, {}})
    {
        list.start(false);
    }

    std::vector<std::string> titles() const
    {
        std::vector<std::string> result;
        for (const Todo& todo : list.items())
            result.push_back(todo.title);
        return result;
    }

    ListFileKeyValueStore files;
    NullCloudKeyValueStore cloud;
    QuietCenter center;
    UNNotifier notifier{center};
    TodoListStore list;
};

Todo todo(std::string title)
{
    Todo t;
    t.title = std::move(title);
    return t;
}

std::string listOf(std::vector<std::string> titles)
{
    TodoEnvelope envelope;
    for (auto& title : titles)
        envelope.items.push_back(todo(std::move(title)));
    return envelope.encode();
}

const std::string goodList = listOf({"우유 사기", "보고서 내기"});
const std::string damaged = R"({"items":[{"title":)";

struct Case {
    const char* name;
    // Lays out the folder before the first start.
    std::function<void(Disk&)> before;
    // What the first start must say about the stored list (a part of it); none: it reads.
    std::optional<std::string> unreadable;
    // Makes the disk misbehave once the list is open (nothing: it behaves).
    std::function<void(Disk&)> trouble;
    // What the failed save must say (a part of it); empty: the save works.
    std::string saveFailure;
    // Lets the disk behave again.
    std::function<void(Disk&)> mend;
    // The items of a previous version offered for restoring at the first start.
    std::optional<std::size_t> restorable;
    // What the first start found and the next must still find, exactly: path -> check.
    std::function<void(Disk&)> survives;
    // The titles the restart reads.
    std::vector<std::string> afterRestart;
    // Only a privileged process can give a file to another user.
    bool needsRoot = false;
};

TEST(ListStoreOnDisk, NothingAddedIsLostUnsaidAndWhatWasThereSurvives)
{
    const fs::path elsewhere = fs::temp_directory_path() / ("pelimo-elsewhere-" + std::to_string(::getpid()));
    const std::vector<Case> cases = {
        {"another user's file",
         [](Disk& disk) {
             put(disk.folder() / "pel.todos.v1", goodList);
             ASSERT_EQ(::chown((disk.folder() / "pel.todos.v1").c_str(), otherUser, otherUser), 0);
         },
         "다른 사용자", {}, "", {}, std::nullopt,
         [](Disk& disk) {
             const fs::path kept = disk.folder() / "pel.todos.v1.unreadable";
             struct stat info {};
             ASSERT_EQ(::stat(kept.c_str(), &info), 0);
             EXPECT_EQ(info.st_uid, otherUser);
             EXPECT_EQ(contents(kept), goodList);
         },
         {"새 할 일", "또 하나"}, true},
        {"a symbolic link in the file's place",
         [&elsewhere](Disk& disk) {
             put(elsewhere, goodList);
             fs::create_symlink(elsewhere, disk.folder() / "pel.todos.v1");
         },
         "심볼릭 링크", {}, "", {}, std::nullopt,
         [&elsewhere](Disk& disk) {
             EXPECT_EQ(fs::read_symlink(disk.folder() / "pel.todos.v1.unreadable"), elsewhere);
             EXPECT_EQ(contents(elsewhere), goodList);
         },
         {"새 할 일", "또 하나"}},
        {"a folder in the file's place",
         [](Disk& disk) {
             fs::create_directory(disk.folder() / "pel.todos.v1");
             put(disk.folder() / "pel.todos.v1" / "inside", "kept");
         },
         "폴더", {}, "", {}, std::nullopt,
         [](Disk& disk) { EXPECT_EQ(contents(disk.folder() / "pel.todos.v1.unreadable" / "inside"), "kept"); },
         {"새 할 일", "또 하나"}},
        {"a read-only folder",
         [](Disk& disk) { put(disk.folder() / "pel.todos.v1", goodList); },
         std::nullopt, [](Disk& disk) { disk.setReadOnly(true); }, "읽기 전용", [](Disk& disk) { disk.setReadOnly(false); },
         std::nullopt, [](Disk&) {}, {"우유 사기", "보고서 내기", "새 할 일", "또 하나"}},
        {"a full disk",
         [](Disk& disk) { put(disk.folder() / "pel.todos.v1", goodList); },
         std::nullopt, [](Disk& disk) { disk.fill(); }, "공간이 부족", [](Disk& disk) { disk.makeRoom(); }, std::nullopt,
         [](Disk&) {}, {"우유 사기", "보고서 내기", "새 할 일", "또 하나"}},
        {"a damaged list with a good previous version",
         [](Disk& disk) {
             put(disk.folder() / "pel.todos.v1", damaged);
             put(disk.folder() / "pel.todos.v1.previous", goodList);
         },
         "", {}, "", {}, 2,
         [](Disk& disk) {
             EXPECT_TRUE(keptInAFile(disk.folder(), goodList));
             EXPECT_EQ(contents(disk.folder() / "pel.todos.v1.unreadable"), damaged);
         },
         {"새 할 일", "또 하나"}},
        {"a damaged list in a folder that is read-only from the start",
         [](Disk& disk) {
             put(disk.folder() / "pel.todos.v1", damaged);
             put(disk.folder() / "pel.todos.v1.previous", goodList);
             disk.setReadOnly(true);
         },
         "", {}, "읽기 전용", [](Disk& disk) { disk.setReadOnly(false); }, 2,
         [](Disk& disk) {
             EXPECT_TRUE(keptInAFile(disk.folder(), goodList));
             EXPECT_EQ(contents(disk.folder() / "pel.todos.v1.unreadable"), damaged);
         },
         {"새 할 일", "또 하나"}},
        {"a damaged list and a damaged previous version",
         [](Disk& disk) {
             put(disk.folder() / "pel.todos.v1", damaged);
             put(disk.folder() / "pel.todos.v1.previous", "{]");
         },
         "", {}, "", {}, std::nullopt,
         [](Disk& disk) {
             EXPECT_TRUE(keptInAFile(disk.folder(), "{]"));
             EXPECT_EQ(contents(disk.folder() / "pel.todos.v1.unreadable"), damaged);
         },
         {"새 할 일", "또 하나"}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        char base[] = "/tmp/pelimo-list-disk-XXXXXX";
        ASSERT_NE(::mkdtemp(base), nullptr);
        {
            Disk disk{fs::path(base)};
            c.before(disk);
            InMemoryKeyValueStore settings;
            {
                ListRun first(disk, settings);
                if (!c.unreadable) {
                    EXPECT_FALSE(first.list.unreadable());
                } else {
                    ASSERT_TRUE(first.list.unreadable());
                    EXPECT_NE(first.list.unreadable()->find(*c.unreadable), std::string::npos) << *first.list.unreadable();
                    EXPECT_TRUE(first.list.items().empty());
                }
                EXPECT_EQ(first.list.restorableItems(), c.restorable);

                if (c.trouble)
                    c.trouble(disk);
                first.list.upsert(todo("새 할 일"));
                ASSERT_EQ(first.titles().back(), "새 할 일"); // shown, whatever the disk did
                if (c.saveFailure.empty()) {
                    EXPECT_FALSE(first.list.saveFailure()) << *first.list.saveFailure();
                } else {
                    // Not saved, and said so; saved once the disk behaves again.
                    ASSERT_TRUE(first.list.saveFailure());
                    EXPECT_NE(first.list.saveFailure()->find(c.saveFailure), std::string::npos)
                        << *first.list.saveFailure();
                    first.list.retrySave();
                    EXPECT_TRUE(first.list.saveFailure());
                    c.mend(disk);
                    first.list.retrySave();
                    EXPECT_FALSE(first.list.saveFailure());
                }
                // The second save finds the list file the first one wrote.
                first.list.upsert(todo("또 하나"));
                EXPECT_FALSE(first.list.saveFailure()) << *first.list.saveFailure();
                EXPECT_EQ(first.list.restorableItems(), c.restorable);
            }
            c.survives(disk);

            ListRun again(disk, settings);
            EXPECT_EQ(again.titles(), c.afterRestart);
            EXPECT_FALSE(again.list.unreadable());
            c.survives(disk);
        }
        fs::remove_all(base);
    }
    fs::remove(elsewhere);
}

// Restoring the previous version of a damaged list brings its items back beside what was added
// meanwhile, also after several saves have replaced the list file since, and the restart reads
// them all.
TEST(ListStoreOnDisk, APreviousVersionIsRestoredBesideWhatWasAdded)
{
    char base[] = "/tmp/pelimo-list-disk-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    {
        Disk disk{fs::path(base)};
        put(disk.folder() / "pel.todos.v1", damaged);
        put(disk.folder() / "pel.todos.v1.previous", goodList);
        InMemoryKeyValueStore settings;
        {
            ListRun first(disk, settings);
            ASSERT_EQ(first.list.restorableItems(), 2u);
            first.list.upsert(todo("새 할 일"));
            first.list.upsert(todo("또 하나"));
            first.list.restorePrevious();
            EXPECT_EQ(first.list.restoredItems(), 2u);
            EXPECT_FALSE(first.list.restorableItems());
            EXPECT_EQ(first.list.items().size(), 4u);
        }
        ListRun again(disk, settings);
        std::vector<std::string> titles = again.titles();
        std::vector<std::string> expected = {"우유 사기", "보고서 내기", "새 할 일", "또 하나"};
        std::sort(titles.begin(), titles.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(contents(disk.folder() / "pel.todos.v1.unreadable"), damaged);
    }
    fs::remove_all(base);
}

// The D-Day list in another user's file (mode 600): the start says whose it is instead of
// claiming a copy was kept, makes no empty copy, and the first D-Day saved moves the file aside
// as it is and survives the restart.
TEST(ListStoreOnDisk, DDaysInAnotherUsersFileAreNotKeptInAnEmptyCopy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged process can give a file to another user";
    char base[] = "/tmp/pelimo-list-disk-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    const fs::path folder = fs::path(base) / "Pelimo";
    fs::create_directories(folder);
    DDay kept;
    kept.title = "여권 만료";
    DDayEnvelope theirs;
    theirs.items = {kept};
    const std::string bytes = theirs.encode();
    put(folder / "pel.ddays.v2", bytes);
    ASSERT_EQ(::chown((folder / "pel.ddays.v2").c_str(), otherUser, otherUser), 0);

    InMemoryKeyValueStore settings;
    NullCloudKeyValueStore cloud;
    QuietCenter center;
    UNNotifier notifier{center};
    const auto start = [&](ListFileKeyValueStore& files) {
        auto store = std::make_unique<DDayStore>(PersonalListServices{files, cloud, notifier, {}, {}});
        store->start(false);
        return store;
    };
    {
        ListFileKeyValueStore files(settings, folder, {"pel.ddays.v2", DDayStore::legacyKey});
        auto store = start(files);
        ASSERT_TRUE(store->unreadable());
        EXPECT_NE(store->unreadable()->find("다른 사용자"), std::string::npos) << *store->unreadable();
        EXPECT_FALSE(store->setAsideKey());
        EXPECT_FALSE(fs::exists(folder / "pel.ddays.v2.unreadable"));

        DDay added;
        added.title = "시험";
        store->upsert(added);
        EXPECT_FALSE(store->saveFailure());
        EXPECT_EQ(store->setAsideKey(), "pel.ddays.v2.unreadable");
    }
    struct stat info {};
    ASSERT_EQ(::stat((folder / "pel.ddays.v2.unreadable").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, otherUser);
    EXPECT_EQ(contents(folder / "pel.ddays.v2.unreadable"), bytes);

    ListFileKeyValueStore files(settings, folder, {"pel.ddays.v2", DDayStore::legacyKey});
    auto again = start(files);
    EXPECT_FALSE(again->unreadable());
    ASSERT_EQ(again->items().size(), 1u);
    EXPECT_EQ(again->items()[0].title, "시험");
    fs::remove_all(base);
}

} // namespace
} // namespace pelimo
