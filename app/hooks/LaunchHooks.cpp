/*
 * Runs one test or automation action chosen by PELIMO_OPEN in the model's environment. Results go
 * to stdout and progress goes to stderr, each as a single flushed line. run either sets model
 * fields, which the navigator routes to screens, or starts a coroutine. The hooks that change data
 * (subscribe, pair submit, backup write and apply) are guarded by changed_, so they start at most
 * once per LaunchHooks object. Each coroutine holds a QPointer to itself and stops after an await
 * if the object is gone. Stores of other modules are looked up in the registry when used, and a
 * missing one is reported as an error line.
 */
#include "app/hooks/LaunchHooks.h"

#include "app/backup/BackupLists.h"
#include "app/feature/FeatureRegistry.h"
#include "app/feature/Navigator.h"
#include "app/inbox/InboxOverview.h"
#include "app/model/AppModel.h"
#include "app/pairing/DevicePairingStore.h"
#include "app/subscriptions/AddCodeController.h"
#include "core/backup/BackupFileIO.h"
#include "core/hooks/LaunchHookText.h"
#include "core/pairing/DevicePairingLabels.h"

#include <QAction>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cstdio>
#include <set>

namespace pelimo {

namespace {

// The current system time cut to whole milliseconds, used as "now" when a backup is made or
// applied.
Timestamp currentTime()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

} // namespace

void printHookLine(const std::string& line)
{
    // Flushing after every line lets a reader of the stream see each result as soon as it is
    // printed, not when the buffer fills.
    std::fputs((line + '\n').c_str(), stdout);
    std::fflush(stdout);
}

void logHookLine(const std::string& line)
{
    std::fputs((line + '\n').c_str(), stderr);
    std::fflush(stderr);
}

LaunchHooks::LaunchHooks(AppModel& model, const FeatureRegistry& registry, Navigator& navigator, QObject* parent)
    : QObject(parent)
    , model_(model)
    , registry_(registry)
    , navigator_(navigator)
{
}

// Reads the model's environment map, not the process's own. An absent name gives nullopt; a
// present but empty value is returned as it is.
std::optional<std::string> LaunchHooks::variable(const char* name) const
{
    const auto& environment = model_.environment();
    const auto it = environment.find(name);
    if (it == environment.end())
        return std::nullopt;
    return it->second;
}

void LaunchHooks::run()
{
    // Without PELIMO_OPEN, run does nothing. The hooks that only open a screen act again on every
    // call.
    const auto hook = variable("PELIMO_OPEN");
    if (!hook)
        return;
    // Optional for backup-import; the write and apply hooks do nothing without it.
    const auto file = variable("PELIMO_BACKUP_FILE");

    if (*hook == "about") {
        // With no about action set, the hook does nothing.
        if (about_)
            about_->trigger();
    } else if (*hook == "backup-export") {
        model_.setBackupRoute(BackupRoute::exportBackup());
    } else if (*hook == "backup-import") {
        model_.setBackupRoute(
            BackupRoute::importFile(file ? std::optional(QUrl::fromLocalFile(QString::fromStdString(*file))) : std::nullopt));
    } else if (*hook == "subscribe") {
        const auto code = variable("PELIMO_CODE");
        // Without a code nothing happens, and changed_ stays unset.
        if (!code || changed_)
            return;
        // changed_ is set before the coroutine starts, so a run during its awaits cannot start a
        // second subscription.
        changed_ = true;
        subscribe(*code);
    } else if (*hook == "device-manage" || *hook == "device-pair-issue") {
        // device-pair-issue opens the same management and also opens the issuer and logs the code
        // it issues.
        openDeviceManagement(*hook == "device-pair-issue");
    } else if (*hook == "device-pair-submit") {
        const auto code = variable("PELIMO_PAIR_CODE");
        if (!code || changed_)
            return;
        changed_ = true;
        pairSubmit(*code);
    } else if ((*hook == "backup-write" || *hook == "backup-apply-merge" || *hook == "backup-apply-replace") && file) {
        // Changing hooks run once per process, not again when the window comes back.
        if (changed_)
            return;
        changed_ = true;
        // Only backup-apply-replace replaces; backup-apply merges.
        if (*hook == "backup-write")
            backupWrite(*file);
        else
            backupApply(*file, *hook == "backup-apply-replace");
    }
}

QCoro::Task<> LaunchHooks::subscribe(std::string code)
{
    // The coroutine can outlive this object, so self is checked after every co_await before any
    // member is touched.
    QPointer<LaunchHooks> self(this);
    AddCodeController& controller = AddCodeController::of(model_);
    std::optional<AddCodeResult> result;
    std::exception_ptr failure;
    try {
        // Both starting the task and awaiting it are inside the try, so a throw from either ends
        // up in failure.
        auto adding = controller.addCode(QString::fromStdString(code));
        result = co_await adding;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // On failure the error line is printed, followed by the current subscription lines.
    if (failure) {
        printHookLine("SUBSCRIBE error=" + LaunchHookText::describe(failure));
        printSubscriptionLines();
        co_return;
    }
    printHookLine("SUBSCRIBE result=" + LaunchHookText::describe(*result));

    const auto externalId = variable("PELIMO_EXTERNAL_ID");
    // The ID is submitted only when the code asks for an external ID and PELIMO_EXTERNAL_ID is
    // set. Otherwise the result line is followed straight away by the subscription lines.
    if (result->kind == AddCodeResult::Kind::needsExternalID && externalId) {
        try {
            auto sending = controller.submitExternalID(result->code, result->subscriptionID, *externalId, false);
            co_await sending;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            printHookLine("SUBSCRIBE error=" + LaunchHookText::describe(failure));
            printSubscriptionLines();
            co_return;
        }
        // The ID is saved only after the submit succeeds. The refresh then finishes before the
        // bound line and the subscription lines are printed.
        controller.saveExternalID(*externalId);
        auto refreshing = controller.refreshSubscriptionsAndInbox();
        co_await refreshing;
        if (!self)
            co_return;
        printHookLine("SUBSCRIBE bound=" + *externalId);
    }
    printSubscriptionLines();
}

void LaunchHooks::printSubscriptionLines()
{
    // One line per subscription in the overview, giving its application name and whether an
    // external ID is bound.
    for (const SubscriptionSummary& subscription : model_.overview()->subscriptions())
        printHookLine(LaunchHookText::subscriptionLine(subscription.applicationName, subscription.externalBound));
}

QCoro::Task<> LaunchHooks::pairSubmit(std::string code)
{
    QPointer<LaunchHooks> self(this);
    // Held as a QPointer because the store may be destroyed during the sleeps below. It is checked
    // together with self after each await.
    QPointer<DevicePairingStore> store = registry_.find<DevicePairingStore>();
    if (!store) {
        logHookLine("PELE2E PAIR-JOINER error=" + LaunchHookText::literal("pairing is not available"));
        co_return;
    }
    // The hook follows the request itself, as a joiner sheet on screen would.
    store->setJoinerWatched(true);
    store->submitJoin(code);
    // Polls once a second, at most 15 times, logging each phase. Approved, rejected or failed ends
    // the wait early; otherwise the loop simply runs out.
    for (int second = 0; second < 15; ++second) {
        co_await QCoro::sleepFor(std::chrono::seconds(1));
        if (!self || !store)
            co_return;
        const JoinerPhase phase = store->joiner();
        logHookLine(LaunchHookText::joinerLine(phase));
        if (phase.kind == JoinerPhase::Kind::approved || phase.kind == JoinerPhase::Kind::rejected ||
            phase.kind == JoinerPhase::Kind::failed)
            break;
    }
    // Devices are loaded and logged whatever the outcome, including after all 15 polls pass
    // without a final phase.
    auto loading = store->loadDevices();
    co_await loading;
    if (!self || !store)
        co_return;
    for (const PairedDevice& device : store->devices()) {
        // A missing or empty name falls back to the platform's label.
        const std::string name = device.name && !device.name->empty()
            ? *device.name
            : std::string(DevicePairingLabels::platformLabel(device.platform));
        logHookLine(LaunchHookText::pairedDeviceLine(device.platform, name, device.isSelf));
    }
}

QCoro::Task<> LaunchHooks::openDeviceManagement(bool issue)
{
    QPointer<LaunchHooks> self(this);
    // The 2-second wait falls between opening the settings and setting deviceManageOpen, whose
    // change the navigator hands to the deviceManage handler.
    navigator_.request(Navigator::Route::settings);
    co_await QCoro::sleepFor(std::chrono::seconds(2));
    if (!self)
        co_return;
    if (issue) {
        // The code the management issues, for a second device of the test to submit.
        if (QPointer<DevicePairingStore> store = registry_.find<DevicePairingStore>()) {
            // Each new waiting code is logged once: issuedCode_ keeps the last one logged, so
            // repeated issuerChanged signals carrying the same code print nothing.
            connect(store, &DevicePairingStore::issuerChanged, this, [this, store] {
                const auto code = store->issuer().liveCode();
                if (store->issuer().kind == IssuerPhase::Kind::waiting && code && *code != issuedCode_) {
                    issuedCode_ = *code;
                    logHookLine(LaunchHookText::issuerWaitingLine(*code));
                }
            });
        }
        // Set before deviceManageOpen, so the flag is already in place when the management is
        // requested.
        model_.setDeviceIssueOpenOnAppear(true);
    }
    model_.setDeviceManageOpen(true);
}

QCoro::Task<> LaunchHooks::backupWrite(std::string path)
{
    QPointer<LaunchHooks> self(this);
    // The refresh finishes first, so the file is made from the subscriptions as they stand after
    // it.
    auto refreshing = model_.refreshSubscriptions();
    co_await refreshing;
    if (!self)
        co_return;
    const BackupLists* lists = registry_.find<BackupLists>();
    if (!lists) {
        printHookLine("BACKUP-WRITE error=" + LaunchHookText::literal("backup is not available"));
        co_return;
    }
    // The file holds all three sections, made with the current time, the system calendar and the
    // application version.
    const auto made = BackupController::makeFile(
        lists->live(), {BackupSectionKind::ddays, BackupSectionKind::todos, BackupSectionKind::subscriptions},
        lists->savedExternalId(), currentTime(), Calendar::system(), QCoreApplication::applicationVersion().toStdString());
    // The file is written on the model's thread pool. An exception comes back as its message and
    // success as nullopt; success prints nothing.
    auto writing = QtConcurrent::run(model_.pool(), [file = made.file, path]() -> std::optional<std::string> {
        try {
            BackupFileIO::saveBackupFile(path, file);
            return std::nullopt;
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    });
    const auto failure = co_await writing;
    if (failure)
        printHookLine("BACKUP-WRITE error=" + LaunchHookText::literal(*failure));
}

QCoro::Task<> LaunchHooks::backupApply(std::string path, bool replace)
{
    QPointer<LaunchHooks> self(this);
    // The file is loaded on the pool. An exception comes back as an exception_ptr, which
    // decodeErrorMessage turns into the printed message.
    auto loading = QtConcurrent::run(model_.pool(), [path]() -> std::pair<std::optional<BackupFile>, std::exception_ptr> {
        try {
            return {BackupFileIO::loadBackupFile(path), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
    auto [file, error] = co_await loading;
    if (!self)
        co_return;
    const BackupLists* lists = registry_.find<BackupLists>();
    // Without BackupLists the unavailability is reported instead of any load error.
    if (!file || !lists) {
        printHookLine("BACKUP-APPLY error=" +
                      LaunchHookText::literal(lists ? BackupController::decodeErrorMessage(error) : "backup is not available"));
        co_return;
    }
    const BackupApply::Mode mode = replace ? BackupApply::Mode::replace : BackupApply::Mode::merge;
    const Timestamp now = currentTime();
    const Calendar calendar = Calendar::system();
    const auto& sections = file->sections;
    std::vector<std::string> lines;
    std::optional<DDayEnvelope> ddays;
    std::optional<TodoEnvelope> todos;
    // Each section is applied only when the file has it and its store exists; the apply returns
    // the new envelope and the counts for the summary line.
    if (sections.ddays && lists->ddays()) {
        auto [envelope, counts] = BackupApply::applyDDays(*sections.ddays, lists->ddays()->items(),
                                                          lists->ddays()->tombstones(), 1, mode, now, calendar,
                                                          sections.droppedDDays, sections.droppedDDayIDs);
        ddays = std::move(envelope);
        lines.push_back(LaunchHookText::backupApplyLine("ddays", counts));
    }
    if (sections.todos && lists->todos()) {
        auto [envelope, counts] = BackupApply::applyTodos(*sections.todos, lists->todos()->items(),
                                                          lists->todos()->tombstones(), 1, mode, now, calendar,
                                                          sections.droppedTodos, sections.droppedTodoIDs);
        todos = std::move(envelope);
        lines.push_back(LaunchHookText::backupApplyLine("todos", counts));
    }
    // The stores are replaced only after both sections have been computed, and the count lines are
    // printed after both replacements.
    if (ddays)
        lists->ddays()->replaceAll(*ddays);
    if (todos)
        lists->todos()->replaceAll(*todos);
    for (const std::string& line : lines)
        printHookLine(line);
    // The final state line counts the items after replacement; a missing store counts as 0.
    printHookLine(LaunchHookText::backupStateLine(lists->ddays() ? lists->ddays()->items().size() : 0,
                                                  lists->todos() ? lists->todos()->items().size() : 0));
}

} // namespace pelimo
