#pragma once

#include <atomic>

namespace pelimo {

// Whether a backup file is being opened by this start of the application. A start that opens a
// file is never quiet, so the file's import sheet has a window to show in. Once set it stays set.
class LaunchState {
public:
    bool pendingFileOpen() const { return pendingFileOpen_.load(); }
    void markPendingFileOpen() { pendingFileOpen_.store(true); }

    // The one instance of the process.
    static LaunchState& process();

private:
    std::atomic<bool> pendingFileOpen_{false};
};

} // namespace pelimo
