#pragma once

// Subscribing this device again to the channels a backup lists. Nothing here talks to the
// service: the caller hands in the subscribe operation, so planning and classification stay pure
// and the run is testable with a fake.

#include "core/backup/BackupFormat.h"

#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

class APIClient;

enum class SubscriptionImportOutcome {
    subscribed,
    alreadySubscribed,
    duplicateID,
    duplicateConfirmable,
    idRequired,
    codeGone,
    failed,
    duplicateInFile,
};

namespace SubscriptionImportOutcomes {
// Nothing is left for the user to do.
bool isResolved(SubscriptionImportOutcome o);
bool needsRelease(SubscriptionImportOutcome o);
bool canConfirmDuplicate(SubscriptionImportOutcome o);
bool acceptsIDEntry(SubscriptionImportOutcome o);
} // namespace SubscriptionImportOutcomes

namespace BackupSubscriptionImport {

struct Plan {
    std::vector<BackupSubscription> toSubscribe; // normalised: trimmed code, resolved identifier
    std::vector<BackupSubscription> skipped;     // already followed, unchanged
    std::vector<BackupSubscription> unusable;    // blank code, unchanged
    std::vector<BackupSubscription> duplicates;  // later entries of a channel, unchanged
    std::set<std::string> filledFromSettings;    // applicationIds given the default identifier

    friend bool operator==(const Plan&, const Plan&) = default;
};

struct Row {
    std::string applicationId;
    std::string name;
    SubscriptionImportOutcome outcome = SubscriptionImportOutcome::failed;
    std::string subscribeCode;
    std::optional<std::string> externalId;
    bool usedSettingsID = false;

    friend bool operator==(const Row&, const Row&) = default;
};

// Sorts the file's entries (in file order) against the channels this device follows now. The
// saved default identifier is passed as stored; it is trimmed here.
Plan makePlan(const std::vector<BackupSubscription>& entries,
              const std::set<std::string>& followedApplicationIds,
              std::string_view savedDefaultExternalId);

// Subscribes to one planned entry; returns on success, throws on failure. It leaves in the entry's
// `externalId` the identifier it sent (none when the channel asked for none), also when it throws.
using SubscribeFn = std::function<void(BackupSubscription&)>;
using IsCancelledFn = std::function<bool()>;
using ProgressFn = std::function<void(int done, int total)>;

// The subscribe operation the import uses: the channel is subscribed without an identifier, and the
// entry's identifier goes only to a channel that asks for one: one that refuses the subscription
// without it ("required") or answers that it takes one ("optional"; then bound to the new
// subscription). A channel whose identifier mode is "off" never receives it. Blocking.
void subscribeAsAsked(APIClient& api, BackupSubscription& entry);

// Strictly sequential: the next channel is tried only after the previous call returned or threw.
// Never throws; every failure becomes a row. Rows of skipped, unusable and duplicate entries come
// first, then one row per planned entry attempted, in file order; a row carries the identifier that
// was sent, and says it came from the settings only when it was sent. A cancellation seen before
// an entry ends the run there.
std::vector<Row> run(const Plan& plan, const SubscribeFn& subscribe, const IsCancelledFn& isCancelled,
                     const ProgressFn& progress);

// The outcome of a service error: HTTP status, the error's code ("" when it had none), its
// identifier mode.
SubscriptionImportOutcome classifyError(int status, std::string_view code,
                                        const std::optional<std::string>& mode);

// Any failure of a subscribe call: an API error by its status, code and mode; anything else
// (no connection, time-out, an unreadable answer) is `failed`.
SubscriptionImportOutcome classify(const std::exception_ptr& error);

} // namespace BackupSubscriptionImport
} // namespace pelimo
