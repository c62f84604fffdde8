/*
 * Drives UpdateChecker against a local service that serves the release feed, with each test
 * choosing the status and body of the next response. A check fetches and parses the feed. The
 * release is announced through available when its build is above the running build of 100, differs
 * from the build stored under updateBannerDismissedBuild, and links to an https page. Unreadable
 * or failed answers keep the previous announcement. The other tests cover dismiss, start, and the
 * static helpers for the feed address, the download page and the compiled build.
 */
#include "app/shell/UpdateChecker.h"

#include "app/shell/Application.h"
#include "app/shell/PelimoVersion.h"
#include "core/api/CurlTransport.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/support/StandInService.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using pelimo::AppRelease;
using pelimo::UpdateChecker;
namespace standin = pelimo::standin;

// The build the checker is told it runs as; every feed build is compared against it.
constexpr std::int64_t runningBuild = 100;

std::string feed(std::int64_t build)
{
    return R"({"version":"2.0","build":)" + std::to_string(build)
        + R"(,"minOS":null,"url":"https://pelimo.app/download","notes":"새 기능"})";
}

// The feed as the stand-in serves it; each test sets what the next check gets.
class UpdateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The route may run off the test thread. So the status, body and header flag it shares
        // with the test are read and written under mutex_, and the request count is atomic.
        service_.addRoute("GET", "/download/latest.json", [this](const standin::RecordedRequest& request) {
            ++requests_;
            std::lock_guard lock(mutex_);
            lastHadAuthorization_ = request.header("Authorization").has_value();
            return standin::Response{status_, body_, "application/json", {}};
        });
        service_.start();
        // The checker gets its own transport, the in-memory defaults where the dismissed build is
        // kept, the feed route's full address and the running build.
        checker_ = std::make_unique<UpdateChecker>(UpdateChecker::Setup{
            std::make_shared<pelimo::CurlTransport>(), &defaults_, service_.baseUrl() + "/download/latest.json",
            runningBuild, nullptr});
    }

    void serve(int status, std::string body)
    {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }

    std::optional<std::int64_t> checkAndGetBuild()
    {
        // waitFor runs the check to completion; available() is then either the announced release
        // or empty.
        QCoro::waitFor(checker_->check());
        if (!checker_->available())
            return std::nullopt;
        return checker_->available()->build;
    }

    standin::Service service_;
    pelimo::InMemoryKeyValueStore defaults_;
    std::unique_ptr<UpdateChecker> checker_;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    int status_ = 200;
    std::string body_;
    bool lastHadAuthorization_ = false;
};

TEST_F(UpdateCheckerTest, NewerSameDismissedBadJsonAndErrors)
{
    struct Step {
        const char* name;
        int status;
        std::string body;
        std::optional<std::int64_t> announced;
    };
    // With 102 recorded as dismissed, a feed carrying build 102 is silenced later, while 101 and
    // 103 are still announced.
    defaults_.setInteger("updateBannerDismissedBuild", 102);
    const Step steps[] = {
        {"newer", 200, feed(101), 101},
        {"badJsonKeeps", 200, "{\"version\":", 101},
        {"quotedBuildKeeps", 200, R"({"version":"2","build":"105","url":"https://pelimo.app/d"})", 101},
        {"notFoundKeeps", 404, feed(105), 101},
        {"serverErrorKeeps", 500, "oops", 101},
        {"sameClears", 200, feed(runningBuild), std::nullopt},
        {"olderClears", 200, feed(99), std::nullopt},
        {"newerAgain", 200, feed(103), 103},
        {"dismissedBuildClears", 200, feed(102), std::nullopt},
        {"plainHttpPageIgnored", 200, R"({"version":"2","build":110,"url":"http://pelimo.app/d"})", std::nullopt},
    };
    for (const auto& step : steps) {
        serve(step.status, step.body);
        EXPECT_EQ(checkAndGetBuild(), step.announced) << step.name;
    }
    // One request per step shows that each check fetches the feed exactly once, and no
    // Authorization header is sent.
    EXPECT_EQ(requests_, static_cast<int>(std::size(steps)));
    EXPECT_FALSE(lastHadAuthorization_);
}

TEST_F(UpdateCheckerTest, DismissRemembersTheBuildUntilAnotherComes)
{
    QSignalSpy changes(checker_.get(), &UpdateChecker::availableChanged);
    serve(200, feed(150));
    EXPECT_EQ(checkAndGetBuild(), 150);
    EXPECT_EQ(checkAndGetBuild(), 150);
    EXPECT_EQ(changes.count(), 1); // the same release again is no change

    checker_->dismiss();
    // dismiss records the announced build, so 150 stays silent until a different build such as 151
    // arrives.
    EXPECT_EQ(defaults_.integer("updateBannerDismissedBuild"), 150);
    EXPECT_FALSE(checker_->available());
    EXPECT_EQ(checkAndGetBuild(), std::nullopt);

    serve(200, feed(151));
    EXPECT_EQ(checkAndGetBuild(), 151);
}

TEST_F(UpdateCheckerTest, DismissWithNothingAnnouncedStoresNothing)
{
    checker_->dismiss();
    EXPECT_FALSE(defaults_.contains("updateBannerDismissedBuild"));
}

TEST_F(UpdateCheckerTest, UnreachableFeedIsSilent)
{
    serve(200, feed(101));
    EXPECT_EQ(checkAndGetBuild(), 101);
    service_.stop();
    // Once the service is stopped nothing answers, and the earlier announcement of 101 remains.
    EXPECT_EQ(checkAndGetBuild(), 101);
}

TEST_F(UpdateCheckerTest, StartChecksAtOnce)
{
    serve(200, feed(120));
    QSignalSpy changes(checker_.get(), &UpdateChecker::availableChanged);
    checker_->start();
    EXPECT_TRUE(changes.wait(5000));
    ASSERT_TRUE(checker_->available());
    EXPECT_EQ(checker_->available()->build, 120);
    checker_->stop();
}

TEST(UpdateCheckerSetup, FeedAddressFromTheEnvironmentOnlyWhenSafe)
{
    // Plain http is taken from the environment only for the loopback address. Another http host,
    // an empty value and an unset variable all give the built-in https feed.
    qputenv("PELIMO_UPDATE_FEED", "http://127.0.0.1:9/latest.json");
    EXPECT_EQ(UpdateChecker::feedUrlFromEnvironment(), "http://127.0.0.1:9/latest.json");
    qputenv("PELIMO_UPDATE_FEED", "http://updates.example/latest.json");
    EXPECT_EQ(UpdateChecker::feedUrlFromEnvironment(), "https://pelimo.app/download/latest.json");
    qputenv("PELIMO_UPDATE_FEED", "");
    EXPECT_EQ(UpdateChecker::feedUrlFromEnvironment(), "https://pelimo.app/download/latest.json");
    qunsetenv("PELIMO_UPDATE_FEED");
    EXPECT_EQ(UpdateChecker::feedUrlFromEnvironment(), "https://pelimo.app/download/latest.json");
}

TEST(UpdateCheckerSetup, DownloadPageOnlyOverHttps)
{
    AppRelease release{"2.0", 2, std::nullopt, "http://pelimo.app/download", std::nullopt};
    // A plain http page and a file URL are both refused, and openDownloadPage reports false.
    EXPECT_FALSE(UpdateChecker::openDownloadPage(release));
    release.url = "file:///etc/passwd";
    EXPECT_FALSE(UpdateChecker::openDownloadPage(release));
}

} // namespace

namespace pelimo {
namespace {

TEST(BuildInfo, TheRunningBuildIsCompiledInAndTheVersionIsTheApplications)
{
    // The build number reaches the compiler: a running build of 0 would announce itself as new.
    EXPECT_GT(UpdateChecker::currentBuild(), 0);
    EXPECT_EQ(UpdateChecker::currentBuild(), BuildInfo::buildNumber);
    ASSERT_NE(QApplication::instance(), nullptr);
    // configureApplication sets the application version, which must equal the compiled
    // BuildInfo::version.
    configureApplication(*qApp);
    EXPECT_FALSE(QCoreApplication::applicationVersion().isEmpty());
    EXPECT_EQ(QCoreApplication::applicationVersion().toStdString(), std::string(BuildInfo::version));
}

} // namespace
} // namespace pelimo
