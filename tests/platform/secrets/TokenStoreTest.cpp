// The token store's rules without a keyring: a scripted Secret Service stands in, the fallback
// file is real.
#include "core/identity/InMemoryTokenStore.h"
#include "platform/secrets/SecretServiceTokenStore.h"
#include "tests/platform/secrets/TokenStoreContract.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace pelimo::test {
namespace {

namespace fs = std::filesystem;

// A Secret Service whose answers the test sets.
struct ScriptedService {
    bool reachable = true;
    bool acceptsWrites = true;
    bool locked = false;
    std::optional<std::string> stored;
    int writes = 0;
};

class ScriptedEntry final : public SecretEntry {
public:
    explicit ScriptedEntry(std::shared_ptr<ScriptedService> service) : m_service(std::move(service)) {}

    Read read() const override
    {
        if (!m_service->reachable)
            return {TokenLoad::unavailable(), false};
        if (m_service->locked)
            return {TokenLoad::unavailable(), true};
        return {m_service->stored ? TokenLoad::found(*m_service->stored) : TokenLoad::absent(), true};
    }
    bool write(const std::string& secret) override
    {
        ++m_service->writes;
        if (!m_service->reachable || !m_service->acceptsWrites || m_service->locked)
            return false;
        m_service->stored = secret;
        return true;
    }
    bool erase() override
    {
        if (!m_service->reachable || m_service->locked)
            return false;
        m_service->stored.reset();
        return true;
    }

private:
    std::shared_ptr<ScriptedService> m_service;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

mode_t permissionsOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

class TokenStoreFallback : public ::testing::Test {
protected:
    std::unique_ptr<SecretServiceTokenStore> makeStore()
    {
        return std::make_unique<SecretServiceTokenStore>(
            std::make_unique<ScriptedEntry>(service), TokenFile(folder.path() / "device_token.token"),
            [this] { return identityRecorded; }, [this] { return clock; });
    }
    fs::path filePath() const { return folder.path() / "device_token.token"; }

    TempDir folder;
    std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
    bool identityRecorded = false;
    std::chrono::steady_clock::time_point clock{std::chrono::hours(1000)};
};

TEST_F(TokenStoreFallback, WorkingServiceKeepsTheTokenAndNoFile)
{
    auto store = makeStore();
    EXPECT_TRUE(store->save("abc"));
    EXPECT_EQ(service->stored, "abc");
    EXPECT_FALSE(fs::exists(filePath()));
    EXPECT_EQ(store->load(), TokenLoad::found("abc"));
}

// Both ways the Secret Service can fail a write end in the same owner-only file.
TEST_F(TokenStoreFallback, TokenGoesToAnOwnerOnlyFileWhenTheServiceCannotKeepIt)
{
    struct Case {
        const char* name;
        bool reachable;
        bool acceptsWrites;
    };
    for (const Case& c : {Case{"no service on the bus", false, true}, Case{"service refuses the item", true, false}}) {
        SCOPED_TRACE(c.name);
        service = std::make_shared<ScriptedService>();
        service->reachable = c.reachable;
        service->acceptsWrites = c.acceptsWrites;
        ::umask(022); // the file must not follow a permissive umask
        auto store = makeStore();

        EXPECT_TRUE(store->save("tok-1"));
        ASSERT_TRUE(fs::exists(filePath()));
        EXPECT_EQ(permissionsOf(filePath()), 0600);
        EXPECT_EQ(readFile(filePath()), "tok-1");
        EXPECT_EQ(store->load(), TokenLoad::found("tok-1"));

        EXPECT_TRUE(store->save("tok-2"));
        EXPECT_EQ(permissionsOf(filePath()), 0600);
        EXPECT_EQ(store->load(), TokenLoad::found("tok-2"));
        // No temporary files are left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

        store->clear();
        EXPECT_FALSE(fs::exists(filePath()));
    }
}

// A keyring that still holds an older token must not win over the newer one in the file.
TEST_F(TokenStoreFallback, FileShadowsAnOlderTokenInTheService)
{
    service->stored = "old";
    service->acceptsWrites = false;
    auto store = makeStore();
    EXPECT_TRUE(store->save("new"));
    EXPECT_EQ(store->load(), TokenLoad::found("new"));
}

// Only "no such item" may read as absent: the caller registers a new device on it.
TEST_F(TokenStoreFallback, WhyThereIsNoToken)
{
    enum class File { missing, unreadable, holds };
    struct Case {
        const char* name;
        bool reachable;
        bool locked;
        std::optional<std::string> inService;
        File file;
        bool identityRecorded;
        TokenLoad expected;
    };
    const Case cases[] = {
        {"nothing stored anywhere", true, false, {}, File::missing, false, TokenLoad::absent()},
        // The service answered "no such item": a lost token, whatever the database says.
        {"nothing stored, identity recorded", true, false, {}, File::missing, true, TokenLoad::absent()},
        // A new installation on a machine without a keyring registers and keeps the file.
        {"no service and no file, new installation", false, false, {}, File::missing, false, TokenLoad::absent()},
        // The keyring may well come back with this installation's token: never a new identity.
        {"no service and no file, identity recorded", false, false, {}, File::missing, true,
         TokenLoad::unavailable()},
        {"locked keyring", true, true, {}, File::missing, false, TokenLoad::unavailable()},
        {"locked keyring, identity recorded", true, true, {}, File::missing, true, TokenLoad::unavailable()},
        // A file that cannot be opened does not keep the keyring from being asked.
        {"unreadable file, token in the service", true, false, "in-keyring", File::unreadable, true,
         TokenLoad::found("in-keyring")},
        {"unreadable file, nothing in the service, new installation", true, false, {}, File::unreadable, false,
         TokenLoad::absent()},
        {"unreadable file, nothing in the service, identity recorded", true, false, {}, File::unreadable, true,
         TokenLoad::unavailable()},
        {"file holds it, no service", false, false, {}, File::holds, true, TokenLoad::found("in-file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(filePath());
        if (c.file == File::unreadable)
            fs::create_directory(filePath()); // opens, but is no token file
        if (c.file == File::holds)
            writeFile(filePath(), "in-file");
        service = std::make_shared<ScriptedService>();
        service->reachable = c.reachable;
        service->locked = c.locked;
        service->stored = c.inService;
        service->acceptsWrites = false; // the file stays where it is
        identityRecorded = c.identityRecorded;
        EXPECT_EQ(makeStore()->load(), c.expected);
    }
}

// A token file path that cannot be used does not hide a token the keyring took.
TEST_F(TokenStoreFallback, UnreadableFileDoesNotShadowATokenTheServiceKeeps)
{
    fs::create_directory(filePath());
    auto store = makeStore();
    EXPECT_TRUE(store->save("fresh"));
    EXPECT_EQ(service->stored, "fresh");
    EXPECT_EQ(store->load(), TokenLoad::found("fresh"));
}

TEST_F(TokenStoreFallback, FileThatIsNotTextReadsAsAbsent)
{
    writeFile(filePath(), std::string("\xff\xfe\x00", 3));
    service->acceptsWrites = false; // keeps the file where it is
    EXPECT_EQ(makeStore()->load(), TokenLoad::absent());
}

TEST_F(TokenStoreFallback, LaterRunMovesTheFileIntoAWorkingService)
{
    service->reachable = false;
    ASSERT_TRUE(makeStore()->save("kept-in-file"));
    ASSERT_TRUE(fs::exists(filePath()));

    service->reachable = true; // the next run finds the keyring
    auto nextRun = makeStore();
    EXPECT_EQ(nextRun->load(), TokenLoad::found("kept-in-file"));
    EXPECT_EQ(service->stored, "kept-in-file");
    EXPECT_FALSE(fs::exists(filePath()));
}

// A keyring that cannot take the token (none, or locked) is not asked again at every read; an
// hour later, or in a later run, the move is tried again and succeeds once the keyring can.
TEST_F(TokenStoreFallback, MoveIsRetriedAtMostHourlyAndKeepsTheFileUntilTheServiceTakesIt)
{
    writeFile(filePath(), "kept-in-file");
    service->acceptsWrites = false;
    auto store = makeStore();
    EXPECT_EQ(store->load(), TokenLoad::found("kept-in-file"));
    EXPECT_EQ(store->load(), TokenLoad::found("kept-in-file"));
    EXPECT_TRUE(fs::exists(filePath()));
    EXPECT_EQ(service->writes, 1);

    service->acceptsWrites = true; // the user unlocked the keyring
    clock += std::chrono::minutes(30);
    EXPECT_EQ(store->load(), TokenLoad::found("kept-in-file"));
    EXPECT_EQ(service->writes, 1);

    clock += std::chrono::minutes(31);
    EXPECT_EQ(store->load(), TokenLoad::found("kept-in-file"));
    EXPECT_EQ(service->writes, 2);
    EXPECT_EQ(service->stored, "kept-in-file");
    EXPECT_FALSE(fs::exists(filePath()));
}

// The first operation of a run may be a save: the older file token must not come back after it.
TEST_F(TokenStoreFallback, SaveAfterAFallbackRunLeavesOnlyTheNewToken)
{
    writeFile(filePath(), "from-last-run");
    auto store = makeStore();
    EXPECT_TRUE(store->save("fresh"));
    EXPECT_FALSE(fs::exists(filePath()));
    EXPECT_EQ(store->load(), TokenLoad::found("fresh"));
}

// This program runs with a session bus address that leads nowhere (see CMakeLists.txt): the real
// Secret Service client must take that as "no service", not as a locked keyring.
TEST_F(TokenStoreFallback, NoSessionBusFallsBackToTheFile)
{
    SecretServiceTokenStore store("device_token", folder.path());
    EXPECT_EQ(store.load(), TokenLoad::absent());
    EXPECT_TRUE(store.save("no-bus"));
    EXPECT_EQ(permissionsOf(store.fallbackPath()), 0600);
    EXPECT_EQ(store.load(), TokenLoad::found("no-bus"));
}

// Without a bus, an installation that already has an identity does not read as "no token".
TEST_F(TokenStoreFallback, NoSessionBusWithARecordedIdentityIsUnavailable)
{
    SecretServiceTokenStore store("device_token", folder.path(), [] { return true; });
    EXPECT_EQ(store.load(), TokenLoad::unavailable());
    SecretServiceTokenStore unsure("device_token", folder.path(), []() -> bool { throw std::runtime_error("db"); });
    EXPECT_EQ(unsure.load(), TokenLoad::unavailable());
}

TEST(TokenStoreAccounts, AccountThatCannotBeAFileNameIsRefused)
{
    for (const char* account : {"", "../device_token", "a/b", "."})
        EXPECT_THROW(SecretServiceTokenStore(account, "/tmp"), std::invalid_argument) << account;
}

TEST_P(TokenStoreContract, RoundTrips)
{
    auto store = GetParam().make();
    expectRoundTrips(*store);
}

TEST(InMemoryTokenStore, StartsWithTheGivenToken)
{
    InMemoryTokenStore store("from-environment");
    EXPECT_EQ(store.load(), TokenLoad::found("from-environment"));
}

std::shared_ptr<TempDir> sharedFolder()
{
    static auto folder = std::make_shared<TempDir>();
    return folder;
}

INSTANTIATE_TEST_SUITE_P(Stores, TokenStoreContract,
    ::testing::Values(
        TokenStoreMaker{"InMemory", [] { return std::make_unique<InMemoryTokenStore>(); }},
        TokenStoreMaker{"ScriptedKeyring",
            [] {
                return std::make_unique<SecretServiceTokenStore>(
                    std::make_unique<ScriptedEntry>(std::make_shared<ScriptedService>()),
                    TokenFile(sharedFolder()->path() / "contract-a.token"));
            }},
        TokenStoreMaker{"FileOnly",
            [] {
                auto unreachable = std::make_shared<ScriptedService>();
                unreachable->reachable = false;
                return std::make_unique<SecretServiceTokenStore>(std::make_unique<ScriptedEntry>(unreachable),
                    TokenFile(sharedFolder()->path() / "contract-b.token"));
            }}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace pelimo::test
