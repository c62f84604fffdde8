/*
 * Tests the backup subscription import, which works in two stages. makePlan sorts the file's
 * entries into those to subscribe, those already followed, those with blank codes and duplicates;
 * it trims codes and fills a missing identifier from the saved default. run then calls the given
 * subscribe function once per planned entry, checks a cancel predicate before each call, reports
 * progress and turns each result or thrown error into a row. classifyError and classify map errors
 * to outcomes, and the outcome predicates say which outcomes are settled and which need the user
 * to act.
 */
#include "core/backup/BackupSubscriptionImport.h"

#include "core/api/APIError.h"
#include "core/api/HttpTransport.h"

#include <gtest/gtest.h>

#include <map>

namespace pelimo {
namespace {

using O = SubscriptionImportOutcome;
namespace Import = BackupSubscriptionImport;

// Builds an entry whose display name is derived from the application id, with the third field left
// empty; for example, entry("a", "C") has the name "name-a".
BackupSubscription entry(std::string app, std::string code, std::optional<std::string> ext = std::nullopt)
{
    return BackupSubscription{app, "name-" + app, std::nullopt, std::move(code), std::move(ext)};
}

TEST(BackupSubscriptionImport, EmptyFileGivesEmptyPlanAndOneProgressReport)
{
    // The default identifier has surrounding spaces, but with no entries it plays no part, and the
    // plan equals a default-constructed one.
    const auto plan = Import::makePlan({}, {}, " me ");
    EXPECT_EQ(plan, Import::Plan{});
    std::vector<std::pair<int, int>> progress;
    // The subscribe callback fails the test if it is called at all, yet progress is still reported
    // once, as (0, 0).
    const auto rows = Import::run(
        plan, [](const BackupSubscription&) { FAIL(); }, [] { return false; },
        [&](int done, int total) { progress.emplace_back(done, total); });
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(BackupSubscriptionImport, PlanSortsEntriesAndResolvesIdentifiers)
{
    const std::vector<BackupSubscription> file = {
        entry("a", " CODE-A \n", "  ext-a  "), // trimmed code and identifier
        entry("b", "CODE-B"),                  // no identifier: the saved default
        entry("a", "CODE-A2"),                 // again: duplicate
        entry("c", "   "),                     // blank code
        entry("d", "CODE-D"),                  // followed already
        entry("d", "CODE-D2"),                 // duplicate even though the first was skipped
        entry("e", "CODE-E", "   "),           // blank identifier: the saved default
    };
    // Application d is already followed. The saved default has surrounding whitespace to show that
    // it is trimmed to "mine" before use.
    const auto plan = Import::makePlan(file, {"d"}, "  mine \t");

    EXPECT_EQ(plan.toSubscribe, (std::vector<BackupSubscription>{
                                    {"a", "name-a", std::nullopt, "CODE-A", "ext-a"},
                                    {"b", "name-b", std::nullopt, "CODE-B", "mine"},
                                    {"e", "name-e", std::nullopt, "CODE-E", "mine"},
                                }));
    EXPECT_EQ(plan.skipped, (std::vector<BackupSubscription>{file[4]}));
    EXPECT_EQ(plan.unusable, (std::vector<BackupSubscription>{file[3]}));
    // Duplicates keep file order and include d's second entry: an id is claimed by its first
    // occurrence, whether that one was planned or skipped as followed.
    EXPECT_EQ(plan.duplicates, (std::vector<BackupSubscription>{file[2], file[5]}));
    // Only entries whose identifier came from the saved default are recorded here; a, which
    // carried its own, is not.
    EXPECT_EQ(plan.filledFromSettings, (std::set<std::string>{"b", "e"}));
}

TEST(BackupSubscriptionImport, NoIdentifierWhenFileAndDefaultAreBlank)
{
    // A blank identifier in the file combined with a blank default leaves externalId empty rather
    // than holding an empty string, and nothing is marked as filled from settings.
    const auto plan = Import::makePlan({entry("a", "C", " ")}, {}, "  ");
    ASSERT_EQ(plan.toSubscribe.size(), 1u);
    EXPECT_EQ(plan.toSubscribe[0].externalId, std::nullopt);
    EXPECT_TRUE(plan.filledFromSettings.empty());
}

TEST(BackupSubscriptionImport, ChannelListedThreeTimes)
{
    const std::vector<BackupSubscription> file = {entry("a", "C1"), entry("a", "C2"), entry("a", "C3")};
    // Runs once with the channel unfollowed and once followed. The first copy becomes subscribed
    // or alreadySubscribed, and the other two are duplicates either way.
    for (bool followed : {false, true}) {
        const auto plan = Import::makePlan(file, followed ? std::set<std::string>{"a"} : std::set<std::string>{}, "");
        const auto rows = Import::run(plan, [](const BackupSubscription&) {}, [] { return false; }, {});
        ASSERT_EQ(rows.size(), 3u);
        std::vector<O> outcomes;
        for (const auto& r : rows)
            outcomes.push_back(r.outcome);
        // The outcomes are sorted before comparing, so the check does not depend on the order in
        // which run emits rows.
        std::sort(outcomes.begin(), outcomes.end());
        EXPECT_EQ(outcomes, (std::vector<O>{followed ? O::alreadySubscribed : O::subscribed, O::duplicateInFile,
                                            O::duplicateInFile}));
    }
}

TEST(BackupSubscriptionImport, RunRowsAndFailuresInOrder)
{
    const std::vector<BackupSubscription> file = {
        entry("ok", " C1 "), entry("skip", "C2"), entry("gone", "C3"), entry("blank", " "),
        entry("net", "C5"), entry("ok", "C6")};
    // In this plan, ok (code trimmed to C1), gone and net are to be subscribed with the identifier
    // mine. skip is followed, blank has a blank code, and the second ok entry is a duplicate.
    const auto plan = Import::makePlan(file, {"skip"}, "mine");
    std::vector<std::string> sent;
    const auto rows = Import::run(
        plan,
        [&](const BackupSubscription& s) {
            sent.push_back(s.subscribeCode + "|" + s.externalId.value_or("-"));
            if (s.applicationId == "gone")
                throw APIError(404, "not_found", "gone");
            if (s.applicationId == "net")
                throw TransportError(TransportError::Kind::timedOut, "timed out");
        },
        [] { return false; }, {});

    // Only the three planned entries reach the subscribe function, in file order, each with its
    // trimmed code and the default identifier.
    EXPECT_EQ(sent, (std::vector<std::string>{"C1|mine", "C3|mine", "C5|mine"}));
    // Rows for entries that were never sent come first (skipped, then unusable, then duplicates),
    // each with its original code, no identifier and a false last field. The sent entries follow
    // in order; there the 404 becomes codeGone and the timeout becomes failed.
    const std::vector<Import::Row> expected = {
        {"skip", "name-skip", O::alreadySubscribed, "C2", std::nullopt, false},
        {"blank", "name-blank", O::codeGone, " ", std::nullopt, false},
        {"ok", "name-ok", O::duplicateInFile, "C6", std::nullopt, false},
        {"ok", "name-ok", O::subscribed, "C1", "mine", true},
        {"gone", "name-gone", O::codeGone, "C3", "mine", true},
        {"net", "name-net", O::failed, "C5", "mine", true},
    };
    EXPECT_EQ(rows, expected);
}

TEST(BackupSubscriptionImport, CancellationDuringTheSecondCallStopsBeforeTheThird)
{
    // Five distinct entries, all of which end up in the plan.
    std::vector<BackupSubscription> file;
    for (int i = 1; i <= 5; ++i)
        file.push_back(entry("app" + std::to_string(i), "C"));
    const auto plan = Import::makePlan(file, {}, "");
    bool cancelled = false;
    int calls = 0;
    std::vector<std::pair<int, int>> progress;
    const auto rows = Import::run(
        plan,
        [&](const BackupSubscription&) {
            ++calls;
            // Cancellation is checked before each call, not during one. The second call therefore
            // completes and yields a row, and the third call is never made.
            if (calls == 2)
                cancelled = true; // the caller's task is cancelled while this call runs
        },
        [&] { return cancelled; }, [&](int d, int t) { progress.emplace_back(d, t); });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(rows.size(), 2u);
    // Progress is reported before the first call and after each finished call, with the plan size
    // as the total; nothing more follows once cancellation stops the loop.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 5}, {1, 5}, {2, 5}}));
}

// One row of the classification table: the HTTP status, the error code from the body, the
// channel's identifier mode if the error carried one, and the expected outcome.
struct ClassifyCase {
    int status;
    std::string code;
    std::optional<std::string> mode;
    O expected;
};

TEST(BackupSubscriptionImport, ClassifyErrorTable)
{
    // An external_id_duplicate code, or a 409 with an empty code, is confirmable when the mode is
    // optional or off and duplicateID otherwise; a 409 with any other code, such as http_409, is
    // failed. external_id_required, or a 422 with an empty code, means idRequired. invalid_code,
    // code_expired, 404 and 410 mean codeGone, and everything else is failed.
    const ClassifyCase cases[] = {
        {409, "external_id_duplicate", std::nullopt, O::duplicateID},
        {400, "external_id_duplicate", "optional", O::duplicateConfirmable},
        {409, "external_id_duplicate", "off", O::duplicateConfirmable},
        {409, "external_id_duplicate", "required", O::duplicateID},
        {409, "", "off", O::duplicateConfirmable},
        {409, "", std::nullopt, O::duplicateID},
        {409, "http_409", std::nullopt, O::failed},
        {409, "conflict", "off", O::failed},
        {400, "external_id_required", std::nullopt, O::idRequired},
        {422, "external_id_required", std::nullopt, O::idRequired},
        {400, "invalid_code", std::nullopt, O::codeGone},
        {400, "code_expired", std::nullopt, O::codeGone},
        {400, "bad_request", std::nullopt, O::failed},
        {400, "", std::nullopt, O::failed},
        {404, "whatever", std::nullopt, O::codeGone},
        {410, "gone", std::nullopt, O::codeGone},
        {422, "", std::nullopt, O::idRequired},
        {422, "http_422", std::nullopt, O::failed},
        {500, "", std::nullopt, O::failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Import::classifyError(c.status, c.code, c.mode), c.expected) << c.status << " " << c.code;
}

TEST(BackupSubscriptionImport, ClassifyAnyError)
{
    // classify unwraps the exception_ptr, and an APIError goes through the same table using its
    // status, code and mode; here that is a bare 409 with mode off.
    EXPECT_EQ(Import::classify(std::make_exception_ptr(APIError(409, "", "dup", std::nullopt, "off"))),
              O::duplicateConfirmable);
    EXPECT_EQ(Import::classify(std::make_exception_ptr(APIError::fromStatus(410))), O::codeGone);
    // Transport errors, even cancellation, and any other exception such as a decoding failure all
    // become failed.
    EXPECT_EQ(Import::classify(std::make_exception_ptr(TransportError(TransportError::Kind::cancelled, "x"))),
              O::failed);
    EXPECT_EQ(Import::classify(std::make_exception_ptr(std::runtime_error("decode"))), O::failed);
}

TEST(BackupSubscriptionImport, OutcomePredicates)
{
    using namespace SubscriptionImportOutcomes;
    // Each outcome's expected answers to the four predicates, in the column order given below.
    // duplicateID is the only outcome that needs a release, and it also accepts identifier entry.
    // duplicateInFile counts as resolved.
    const std::map<O, std::array<bool, 4>> table = {
        // isResolved, needsRelease, canConfirmDuplicate, acceptsIDEntry
        {O::subscribed, {true, false, false, false}},
        {O::alreadySubscribed, {true, false, false, false}},
        {O::duplicateID, {false, true, false, true}},
        {O::duplicateConfirmable, {false, false, true, false}},
        {O::idRequired, {false, false, false, true}},
        {O::codeGone, {false, false, false, false}},
        {O::failed, {false, false, false, false}},
        {O::duplicateInFile, {true, false, false, false}},
    };
    for (const auto& [o, expected] : table) {
        EXPECT_EQ(isResolved(o), expected[0]);
        EXPECT_EQ(needsRelease(o), expected[1]);
        EXPECT_EQ(canConfirmDuplicate(o), expected[2]);
        EXPECT_EQ(acceptsIDEntry(o), expected[3]);
    }
}

} // namespace
} // namespace pelimo
