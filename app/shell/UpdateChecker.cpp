/*
 * Checks an update feed and keeps the available release up to date. check sends the feed request
 * on a thread pool, evaluates the reply against the running build and the dismissed build, and
 * then sets or clears the available release. start runs a check and, once it ends, arms a
 * single-shot 24-hour timer for the next one. stop and each restart bump loop_, so a step from an
 * older loop does not re-arm the timer, and checkGeneration_ lets only the newest of overlapping
 * checks apply its result. The download page helpers accept only https addresses with a host.
 */
#include "app/shell/UpdateChecker.h"

#include "app/shell/PelimoVersion.h"

#include "core/api/HttpTransport.h"
#include "core/settings/KeyValueStore.h"
#include "core/update/UpdateFeed.h"

#include <QCoroFuture>
#include <QDesktopServices>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cstdlib>

namespace pelimo {

namespace {

constexpr auto checkInterval = std::chrono::hours(24);

} // namespace

UpdateChecker::UpdateChecker(Setup setup, QObject* parent)
    : QObject(parent)
    , transport_(std::move(setup.transport))
    , defaults_(setup.defaults)
    , feedUrl_(std::move(setup.feedUrl))
    , runningBuild_(setup.runningBuild)
    , pool_(setup.pool ? setup.pool : QThreadPool::globalInstance())
{
    daily_.setSingleShot(true);
    daily_.setTimerType(Qt::VeryCoarseTimer);
    // Each timeout starts a step of the current loop, which re-arms the timer after its check.
    connect(&daily_, &QTimer::timeout, this, [this] { runLoopStep(loop_); });
}

std::string UpdateChecker::feedUrlFromEnvironment()
{
    const char* value = std::getenv(UpdateFeed::feedUrlVariable.data());
    return UpdateFeed::feedUrl(value ? std::optional<std::string>(value) : std::nullopt);
}

std::int64_t UpdateChecker::currentBuild()
{
    return BuildInfo::buildNumber;
}

void UpdateChecker::start()
{
    // Stops first, so the running loop's step sees a changed loop_ and does not restart the timer.
    stop();
    runLoopStep(loop_);
}

void UpdateChecker::stop()
{
    ++loop_;
    daily_.stop();
}

QCoro::Task<> UpdateChecker::runLoopStep(quint64 loop)
{
    QPointer<UpdateChecker> self(this);
    auto checking = check();
    co_await checking;
    // The object may be gone after the await, or a stop or restart may have changed loop_; either
    // case leaves this step's timer unarmed.
    if (self && loop_ == loop)
        daily_.start(checkInterval);
}

QCoro::Task<> UpdateChecker::check()
{
    // Without a transport no check runs, and available stays as it is.
    if (!transport_)
        co_return;
    // Numbered so that when checks overlap, only the newest one's answer is applied.
    const quint64 generation = ++checkGeneration_;
    QPointer<UpdateChecker> self(this);
    const HttpRequest request = UpdateFeed::request(feedUrl_);
    // The future is a named value, not a temporary of the co_await expression: GCC 12 destroys
    // such temporaries twice.
    QFuture<std::optional<HttpResponse>> sent = QtConcurrent::run(pool_, [transport = transport_, request]() -> std::optional<HttpResponse> {
        try {
            return transport->send(request);
        } catch (const std::exception&) {
            return std::nullopt; // no answer: a failed check is silent
        }
    });
    const auto response = co_await sent;
    if (!self || generation != checkGeneration_ || !response)
        co_return;

    // Without a store, 0 is passed as the dismissed build.
    const std::int64_t dismissed = defaults_ ? defaults_->integer(UpdateFeed::dismissedBuildKey) : 0;
    auto outcome = UpdateFeed::evaluate(response->status, response->body, runningBuild_, dismissed);
    // keep leaves any earlier announcement in place; clear and announce replace it.
    switch (outcome.kind) {
    case UpdateFeed::Outcome::Kind::keep:
        break;
    case UpdateFeed::Outcome::Kind::clear:
        setAvailable(std::nullopt);
        break;
    case UpdateFeed::Outcome::Kind::announce:
        setAvailable(std::move(outcome.release));
        break;
    }
}

void UpdateChecker::dismiss()
{
    // The dismissed build is stored before setAvailable empties the announcement it is read from.
    if (available() && defaults_)
        defaults_->setInteger(UpdateFeed::dismissedBuildKey, available()->build);
    setAvailable(std::nullopt);
}

namespace {

std::optional<QUrl> downloadPage(const AppRelease& release)
{
    // StrictMode rejects malformed addresses rather than repairing them; after that, only https
    // with a non-empty host passes.
    const QUrl url(QString::fromStdString(release.url), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

bool UpdateChecker::hasDownloadPage(const AppRelease& release)
{
    return downloadPage(release).has_value();
}

bool UpdateChecker::openDownloadPage(const AppRelease& release)
{
    const std::optional<QUrl> url = downloadPage(release);
    return url && QDesktopServices::openUrl(*url);
}

} // namespace pelimo
