#include "app/hooks/LaunchHooks.h"

#include "app/backup/BackupLists.h"
#include "app/feature/FeatureRegistry.h"
#include "app/inbox/InboxOverview.h"
#include "app/model/AppModel.h"
#include "core/backup/BackupFileIO.h"
#include "core/hooks/LaunchHookText.h"

#include <QAction>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cstdio>
#include <set>

namespace pelimo {

namespace {

Timestamp currentTime()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

} // namespace

void printHookLine(const std::string& line)
{
    std::fputs((line + '\n').c_str(), stdout);
    std::fflush(stdout);
}

void logHookLine(const std::string& line)
{
    std::fputs((line + '\n').c_str(), stderr);
    std::fflush(stderr);
}

LaunchHooks::LaunchHooks(AppModel& model, const FeatureRegistry& registry, QObject* parent)
    : QObject(parent)
    , model_(model)
    , registry_(registry)
{
}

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
    const auto hook = variable("PELIMO_OPEN");
    if (!hook)
        return;
    const auto file = variable("PELIMO_BACKUP_FILE");

    if (*hook == "about") {
        if (about_)
            about_->trigger();
    } else if (*hook == "backup-export") {
        model_.setBackupRoute(BackupRoute::exportBackup());
    } else if (*hook == "backup-import") {
        model_.setBackupRoute(
            BackupRoute::importFile(file ? std::optional(QUrl::fromLocalFile(QString::fromStdString(*file))) : std::nullopt));
    } else if ((*hook == "backup-write" || *hook == "backup-apply-merge" || *hook == "backup-apply-replace") && file) {
        // Changing hooks run once per process, not again when the window comes back.
        if (changed_)
            return;
        changed_ = true;
        if (*hook == "backup-write")
            backupWrite(*file);
        else
            backupApply(*file, *hook == "backup-apply-replace");
    }
}

QCoro::Task<> LaunchHooks::backupWrite(std::string path)
{
    QPointer<LaunchHooks> self(this);
    auto refreshing = model_.refreshSubscriptions();
    co_await refreshing;
    if (!self)
        co_return;
    const BackupLists* lists = registry_.find<BackupLists>();
    if (!lists) {
        printHookLine("BACKUP-WRITE error=" + LaunchHookText::literal("backup is not available"));
        co_return;
    }
    const auto made = BackupController::makeFile(
        lists->live(), {BackupSectionKind::ddays, BackupSectionKind::todos, BackupSectionKind::subscriptions},
        lists->savedExternalId(), currentTime(), Calendar::system(), QCoreApplication::applicationVersion().toStdString());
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
    if (ddays)
        lists->ddays()->replaceAll(*ddays);
    if (todos)
        lists->todos()->replaceAll(*todos);
    for (const std::string& line : lines)
        printHookLine(line);
    printHookLine(LaunchHookText::backupStateLine(lists->ddays() ? lists->ddays()->items().size() : 0,
                                                  lists->todos() ? lists->todos()->items().size() : 0));
}

} // namespace pelimo
