/*
 * Checks that committed rows survive when a writing process is killed in the middle of a
 * transaction. A forked child commits ten pages of items to channel "A", sends 'S' down a pipe,
 * then starts one very large upsert into channel "B". The parent waits for 'S', sleeps for a set
 * delay, sends SIGKILL and reaps the child. It then reopens the file and expects a leftover
 * journal, a passing integrity check, every "A" row and no "B" row. The whole sequence runs once
 * for each of three delays.
 */
#include "StoreTestSupport.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace pelimo;
using namespace pelimo::storetest;

namespace {

constexpr int kCommittedPages = 10;
constexpr int kPageSize = 100;

// The child: commits some pages, says so, then starts one write transaction far too big to
// finish before the parent kills it. Never returns.
[[noreturn]] void writeUntilKilled(const std::filesystem::path& path, int signalFd)
{
    try {
        auto store = LocalStore::openFile(path, inlineDispatcher());
        for (int page = 0; page < kCommittedPages; ++page) {
            std::vector<InboxItem> items;
            for (int i = 0; i < kPageSize; ++i)
                items.push_back(item("c" + std::to_string(page) + "-" + std::to_string(i), "A", "2025-03-01T09:00:00Z"));
            store->upsertItems(items);
        }
        // Bodies large enough that the transaction spills changed pages into the file itself
        // before it commits, so that recovery has real work to undo.
        std::vector<InboxItem> huge;
        for (int i = 0; i < 150'000; ++i) {
            InboxItem it = item("u" + std::to_string(i), "B", "2025-03-02T09:00:00Z");
            it.body.assign(700, char('a' + i % 26));
            huge.push_back(std::move(it));
        }
        // 'S' is sent only after the large vector is built, so the parent's delay is measured from
        // the start of the upsert and not from the building of its input.
        const char started = 'S';
        if (write(signalFd, &started, 1) != 1)
            _exit(2);
        store->upsertItems(huge);
        const char finished = 'F';
        if (write(signalFd, &finished, 1) != 1)
            _exit(2);
    } catch (...) {
        // _exit keeps the child from unwinding into the test framework's copy of the parent's
        // state; codes 2 and 3 are ordinary exits, which the parent's WIFSIGNALED check rejects.
        _exit(3);
    }
    _exit(0);
}

TEST(CrashSafety, KillDuringAWriteTransactionKeepsEveryCommittedRow)
{
    for (const int delayMs : {10, 100, 250}) {
        SCOPED_TRACE("killed after " + std::to_string(delayMs) + " ms");
        TempDir dir;
        const auto path = dir.file("pelimo-inbox.sqlite");

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeUntilKilled(path, fds[1]);
        }
        // The parent drops its own write end so that, once the child is dead, the read below sees
        // end of file and returns 0 instead of blocking.
        close(fds[1]);

        char signal = 0;
        ASSERT_EQ(read(fds[0], &signal, 1), 1) << "the child did not reach its big transaction";
        ASSERT_EQ(signal, 'S');
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";
        // A read of 1 here would mean the child wrote 'F', so the transaction committed before the
        // kill.
        EXPECT_NE(read(fds[0], &signal, 1), 1) << "the big transaction must not have finished";
        close(fds[0]);

        auto journal = path;
        journal += "-journal";
        EXPECT_TRUE(std::filesystem::exists(journal)) << "killed inside the transaction, a hot journal is left";

        auto store = LocalStore::openFile(path, inlineDispatcher());
        EXPECT_EQ(queryValue<std::string>(*store, "PRAGMA integrity_check"), "ok");
        // 10 pages of 100 items give 1000 rows.
        EXPECT_EQ(store->items("A", std::nullopt).size(), size_t(kCommittedPages * kPageSize));
        EXPECT_EQ(store->items("B", std::nullopt).size(), 0u) << "nothing of the killed transaction";
        EXPECT_EQ(store->unreadSnapshot().total, kCommittedPages * kPageSize);
    }
}

} // namespace
