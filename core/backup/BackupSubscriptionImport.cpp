/*
 * Restores a backup's channel subscriptions in two stages. makePlan sorts the file's entries into
 * ones to subscribe, already followed ones, ones with a blank code, and repeats, and it trims the
 * code and settles the identifier of each planned entry. run then turns the plan into result rows:
 * it calls the injected subscribe function once per planned entry, in order, and maps any
 * exception to an outcome through classify. subscribeAsAsked is the subscribe function that talks
 * to APIClient, and the predicates tell a caller what is still open for each row.
 */
#include "core/backup/BackupSubscriptionImport.h"

#include "core/api/APIClient.h"
#include "core/api/APIError.h"
#include "core/backup/BackupText.h"
#include "core/text/Whitespace.h"

#include <unordered_set>
#include <utility>

namespace pelimo {

namespace SubscriptionImportOutcomes {

bool isResolved(SubscriptionImportOutcome o)
{
    // Three of the eight outcomes count as resolved. A file duplicate does too, because its
    // channel's first entry gets its own row.
    return o == SubscriptionImportOutcome::subscribed || o == SubscriptionImportOutcome::alreadySubscribed
        || o == SubscriptionImportOutcome::duplicateInFile;
}

bool needsRelease(SubscriptionImportOutcome o) { return o == SubscriptionImportOutcome::duplicateID; }

bool canConfirmDuplicate(SubscriptionImportOutcome o) { return o == SubscriptionImportOutcome::duplicateConfirmable; }

bool acceptsIDEntry(SubscriptionImportOutcome o)
{
    // A duplicate identifier also accepts a new one, besides needing release (see needsRelease).
    return o == SubscriptionImportOutcome::idRequired || o == SubscriptionImportOutcome::duplicateID;
}

} // namespace SubscriptionImportOutcomes

namespace BackupSubscriptionImport {

Plan makePlan(const std::vector<BackupSubscription>& entries,
              const std::set<std::string>& followedApplicationIds,
              std::string_view savedDefaultExternalId)
{
    // Trimmed once for all entries. A default of only white space becomes empty and fills nothing.
    const std::string defaultId(trimWhitespaceAndNewlines(savedDefaultExternalId));
    Plan plan;
    std::unordered_set<std::string> seen;
    for (const auto& entry : entries) {
        // The first entry of a channel wins, whatever becomes of it.
        if (!seen.insert(entry.applicationId).second) {
            // This is checked before the followed set. With two entries of a followed channel A,
            // the first goes to skipped and the second to duplicates.
            plan.duplicates.push_back(entry);
            continue;
        }
        if (followedApplicationIds.count(entry.applicationId)) {
            plan.skipped.push_back(entry);
            continue;
        }
        // A code of only spaces trims to empty and makes the entry unusable.
        std::string code(trimWhitespaceAndNewlines(entry.subscribeCode));
        if (code.empty()) {
            plan.unusable.push_back(entry);
            continue;
        }
        // Rebuilt with no identifier, then filled in order of preference: the file's own trimmed
        // identifier, else the saved default, else none.
        BackupSubscription planned{entry.applicationId, entry.name, entry.icon, std::move(code), std::nullopt};
        if (auto fileId = BackupText::trimmedNonEmpty(entry.externalId)) {
            planned.externalId = std::move(fileId);
        } else if (!defaultId.empty()) {
            planned.externalId = defaultId;
            // Recorded only when the default was used, so run can mark the row.
            plan.filledFromSettings.insert(entry.applicationId);
        }
        plan.toSubscribe.push_back(std::move(planned));
    }
    return plan;
}

std::vector<Row> run(const Plan& plan, const SubscribeFn& subscribe, const IsCancelledFn& isCancelled,
                     const ProgressFn& progress)
{
    std::vector<Row> rows;
    rows.reserve(plan.skipped.size() + plan.unusable.size() + plan.duplicates.size() + plan.toSubscribe.size());
    // Settled lists go into rows as they are, never marked as using the settings identifier.
    auto settled = [&rows](const std::vector<BackupSubscription>& list, SubscriptionImportOutcome outcome) {
        for (const auto& e : list)
            rows.push_back(Row{e.applicationId, e.name, outcome, e.subscribeCode, e.externalId, false});
    };
    settled(plan.skipped, SubscriptionImportOutcome::alreadySubscribed);
    settled(plan.unusable, SubscriptionImportOutcome::codeGone);
    settled(plan.duplicates, SubscriptionImportOutcome::duplicateInFile);

    const int total = static_cast<int>(plan.toSubscribe.size());
    if (progress)
        progress(0, total);
    for (int i = 0; i < total; ++i) {
        // Checked before each entry. Entries not reached because of a cancellation get no row and
        // do not advance progress.
        if (isCancelled && isCancelled())
            break;
        // Copied because subscribe takes the entry by mutable reference. The row then records the
        // identifier the call left in it.
        BackupSubscription entry = plan.toSubscribe[static_cast<std::size_t>(i)];
        SubscriptionImportOutcome outcome = SubscriptionImportOutcome::subscribed;
        try {
            subscribe(entry);
        } catch (...) {
            // Every exception becomes an outcome, so a throwing subscribe never ends the loop. A
            // non-API error becomes failed.
            outcome = classify(std::current_exception());
        }
        // This needs an identifier still present after the call. A default that subscribeAsAsked
        // withheld does not mark the row.
        const bool fromSettings = entry.externalId && plan.filledFromSettings.count(entry.applicationId) > 0;
        rows.push_back(Row{entry.applicationId, entry.name, outcome, entry.subscribeCode, entry.externalId,
                           fromSettings});
        if (progress)
            progress(i + 1, total);
    }
    return rows;
}

void subscribeAsAsked(APIClient& api, BackupSubscription& entry)
{
    // Taken out first, so the entry reports no identifier unless one is actually sent. The first
    // attempt never carries it.
    const std::optional<std::string> identifier = std::exchange(entry.externalId, std::nullopt);
    SubscribeResponse answer;
    try {
        answer = api.subscribe(entry.subscribeCode, std::nullopt, false);
    } catch (...) {
        // Only an idRequired error, with an identifier in hand, earns one retry. If that retry
        // throws, the error propagates with externalId already set.
        if (!identifier || classify(std::current_exception()) != SubscriptionImportOutcome::idRequired)
            throw;
        entry.externalId = identifier;
        api.subscribe(entry.subscribeCode, identifier, false);
        return;
    }
    const bool takesOne = answer.externalIdMode == "optional" || answer.externalIdMode == "required";
    // Modes other than "optional" or "required", and a subscription that is already bound, leave
    // the identifier unsent.
    if (!identifier || !takesOne || answer.externalBound)
        return;
    entry.externalId = identifier;
    // Set before binding, so a failing bind still leaves the sent identifier in the entry.
    api.bindExternalID(answer.subscriptionId, *identifier, false);
}

SubscriptionImportOutcome classifyError(int status, std::string_view code, const std::optional<std::string>& mode)
{
    // Only "optional" or "off" lets the user confirm a duplicate. "required", any other mode, or
    // no mode gives duplicateID.
    auto duplicateDecision = [&mode] {
        if (mode && (*mode == "optional" || *mode == "off"))
            return SubscriptionImportOutcome::duplicateConfirmable;
        return SubscriptionImportOutcome::duplicateID;
    };
    if (code == "external_id_duplicate")
        return duplicateDecision();
    // A 409 with no code is read as a duplicate identifier.
    if (status == 409 && code.empty())
        return duplicateDecision();
    // This comes before the status checks, so for example a 400 with "external_id_required" gives
    // idRequired, not failed.
    if (code == "external_id_required")
        return SubscriptionImportOutcome::idRequired;
    if (status == 400)
        return (code == "invalid_code" || code == "code_expired") ? SubscriptionImportOutcome::codeGone
                                                                  : SubscriptionImportOutcome::failed;
    if (status == 404 || status == 410)
        return SubscriptionImportOutcome::codeGone;
    // A 422 with no code means an identifier is missing. A 422 with another code falls through to
    // failed.
    if (status == 422 && code.empty())
        return SubscriptionImportOutcome::idRequired;
    return SubscriptionImportOutcome::failed;
}

SubscriptionImportOutcome classify(const std::exception_ptr& error)
{
    try {
        // A null pointer skips the rethrow and yields failed.
        if (error)
            std::rethrow_exception(error);
    } catch (const APIError& e) {
        return classifyError(static_cast<int>(e.status()), e.code(), e.mode());
    } catch (...) {
    }
    return SubscriptionImportOutcome::failed;
}

} // namespace BackupSubscriptionImport
} // namespace pelimo
