#pragma once

#include "app/common/Observed.h"
#include "core/update/AppRelease.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QThreadPool;

namespace pelimo {

class HttpTransport;
class KeyValueStore;

// Once a day, asks the update feed for the newest release and announces it (available()) when it
// is newer than the running build and not the build the user dismissed. A failed check changes
// nothing and says nothing; the next one runs a day later.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<HttpTransport> transport;
        KeyValueStore* defaults = nullptr; // keeps "updateBannerDismissedBuild"
        std::string feedUrl = feedUrlFromEnvironment();
        std::int64_t runningBuild = currentBuild();
        QThreadPool* pool = nullptr; // where the blocking request runs; none: the global pool
    };

    explicit UpdateChecker(Setup setup, QObject* parent = nullptr);

    // PELIMO_UPDATE_FEED when it names an address the application may fetch, else the download
    // site's feed.
    static std::string feedUrlFromEnvironment();
    // This build's number (set at build time); 0 when it is not a whole number.
    static std::int64_t currentBuild();

    const std::optional<AppRelease>& available() const { return available_.get(); }
    void setAvailable(std::optional<AppRelease> release) { available_.set(std::move(release)); }
    const std::string& feedUrl() const { return feedUrl_; }

    // Checks now and then every 24 hours after the end of each check; a loop already running is
    // replaced.
    void start();
    void stop();

    // One fetch and comparison.
    QCoro::Task<> check();

    // Remembers the announced build as dismissed (when there is one) and clears the announcement.
    void dismiss();

    // Whether the release's download page is one openDownloadPage opens: a well-formed https
    // address with a host. A banner offers no download for a page it cannot open.
    static bool hasDownloadPage(const AppRelease& release);
    // Opens the release's download page in the browser; only https pages. False when refused or
    // when no browser took it.
    static bool openDownloadPage(const AppRelease& release);

Q_SIGNALS:
    void availableChanged();

private:
    QCoro::Task<> runLoopStep(quint64 loop);

    std::shared_ptr<HttpTransport> transport_;
    KeyValueStore* defaults_;
    std::string feedUrl_;
    std::int64_t runningBuild_;
    QThreadPool* pool_;
    QTimer daily_;
    quint64 loop_ = 0;
    quint64 checkGeneration_ = 0;
    Observed<std::optional<AppRelease>> available_{this, &UpdateChecker::availableChanged};
};

} // namespace pelimo
