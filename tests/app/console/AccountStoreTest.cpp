#include "core/console/ConsoleTexts.h"
#include "tests/app/console/ConsoleFixture.h"

#include <QSignalSpy>

namespace pelimo {
namespace {

using namespace std::chrono_literals;
using testing::ConsoleFixture;
using testing::waitFor;

class AccountStoreTest : public ConsoleFixture {};

// After a successful login the fixture's operator account is expected to have two channels, and
// the callback fires exactly once.
TEST_F(AccountStoreTest, LogInStoresTheSessionThenLoadsChannelsAndAccount)
{
    auto store = makeAccount();
    int loggedIn = 0;
    store->setOnLoggedIn([&] { ++loggedIn; });
    EXPECT_TRUE(wait(store->login("op@example.com", "password1")));
    EXPECT_TRUE(store->loggedIn());
    EXPECT_FALSE(store->busy());
    ASSERT_EQ(store->channels().size(), 2u);
    ASSERT_TRUE(store->me());
    EXPECT_EQ(store->me()->email, "op@example.com");
    EXPECT_EQ(loggedIn, 1);
    // The token store is polled rather than read at once, since the save is not expected to be
    // done when login returns.
    ASSERT_TRUE(waitFor([&] { return tokens->token() == store->session(); }));
    EXPECT_TRUE(store->session());
}

TEST_F(AccountStoreTest, LogInFailuresShowTheirTextAndKeepTheSession)
{
    // A token saved beforehand must survive every failed login below.
    tokens->save("older");
    auto store = makeAccount();
    EXPECT_FALSE(wait(store->login("op@example.com", "wrong")));
    EXPECT_EQ(store->errorMessage(), "이메일 또는 비밀번호가 올바르지 않습니다.");
    EXPECT_FALSE(store->busy());
    // A server error shows the service's own message.
    service.failNext("POST", "/v1/console/login", 1, standin::Response::error(500, "boom", "잠시 후 다시"));
    EXPECT_FALSE(wait(store->login("op@example.com", "password1")));
    EXPECT_EQ(store->errorMessage(), "잠시 후 다시");
    // A redirect (never followed with a password) and an answer that cannot be read are said
    // in the operator's words, not as "HTTP 307" or as no connection.
    standin::Response redirect;
    redirect.status = 307;
    redirect.headers.emplace_back("Location", service.baseUrl() + "/elsewhere");
    standin::Response html;
    html.body = "<html>maintenance</html>";
    html.contentType = "text/html";
    // Each injected answer is paired with the text the store must show for it.
    for (const auto& [answer, text] : std::vector<std::pair<standin::Response, std::string>>{
             {redirect, ConsoleTexts::redirected}, {html, ConsoleTexts::unreadableAnswer}}) {
        service.failNext("POST", "/v1/console/login", 1, answer);
        EXPECT_FALSE(wait(store->login("op@example.com", "password1")));
        EXPECT_EQ(store->errorMessage(), text);
    }
    // A success answer without the cookie is the client's own refusal.
    service.failNext("POST", "/v1/console/login", 1, standin::Response::json({{"id", "a"}, {"email", "e"}}));
    EXPECT_FALSE(wait(store->login("op@example.com", "password1")));
    EXPECT_EQ(store->errorMessage(), "login response had no session cookie");
    // Drains the pool before reading the token so any pending write has landed.
    pool.waitForDone();
    EXPECT_EQ(tokens->token(), "older");
    EXPECT_FALSE(store->loggedIn());
}

TEST_F(AccountStoreTest, SignUpErrorTable)
{
    auto store = makeAccount();
    // Known 400 and 409 codes map to fixed texts; unknown codes and other statuses show the
    // service's message.
    const std::vector<std::pair<standin::Response, std::string>> cases = {
        {standin::Response::error(400, "weak_password", "x"), "비밀번호는 8자 이상이어야 합니다."},
        {standin::Response::error(400, "invalid_email", "x"), "올바른 이메일 주소를 입력해 주세요."},
        {standin::Response::error(400, "other", "다른 문제"), "다른 문제"},
        {standin::Response::error(409, "email_taken", "x"), "이미 가입된 이메일입니다."},
        {standin::Response::error(500, "boom", "서버 오류"), "서버 오류"},
        {standin::Response::error(401, "nope", "거절"), "거절"},
    };
    for (const auto& [answer, text] : cases) {
        service.failNext("POST", "/v1/console/signup", 1, answer);
        EXPECT_FALSE(wait(store->signup("new@example.com", "password1")));
        EXPECT_EQ(store->errorMessage(), text);
    }
    // The stand-in counts the password as the sheet does: 3 Korean syllables are 3 characters.
    EXPECT_FALSE(wait(store->signup("new@example.com", "가나다")));
    EXPECT_EQ(store->errorMessage(), "비밀번호는 8자 이상이어야 합니다.");
    // Eight syllables pass the length rule, and a new account starts with no channels.
    EXPECT_TRUE(wait(store->signup("new@example.com", "가나다라마바사아")));
    EXPECT_TRUE(store->loggedIn());
    EXPECT_TRUE(store->channels().empty());
}

TEST_F(AccountStoreTest, LogInStaysWhenTheChannelListFails)
{
    auto store = makeAccount();
    int loggedIn = 0;
    store->setOnLoggedIn([&] { ++loggedIn; });
    // Only the channel list fails, yet the login still counts and the callback still fires.
    service.failNext("GET", "/v1/console/applications", 1, standin::Response::error(500, "boom", "x"));
    EXPECT_TRUE(wait(store->login("op@example.com", "password1")));
    EXPECT_TRUE(store->loggedIn());
    EXPECT_TRUE(store->channels().empty());
    EXPECT_EQ(loggedIn, 1);
}

TEST_F(AccountStoreTest, ASupersededLogInChangesNothing)
{
    service.addAccount("second@example.com", "password2");
    auto store = makeAccount();
    // The first login's answer is held for 400 ms, and the 50 ms sleep lets it go out before the
    // second starts. The second therefore finishes first, and the first must report false and
    // leave its result unused.
    service.delayNext("POST", "/v1/console/login", 1, 400ms);
    auto first = store->login("op@example.com", "password1");
    QThread::msleep(50);
    EXPECT_TRUE(wait(store->login("second@example.com", "password2")));
    EXPECT_FALSE(wait(std::move(first)));
    pool.waitForDone();
    // The state belongs to the second account, which the test created without channels.
    EXPECT_EQ(store->me()->email, "second@example.com");
    EXPECT_TRUE(store->channels().empty());
    EXPECT_FALSE(store->busy());
}

TEST_F(AccountStoreTest, RefreshConfirmsASessionAndSignsOutOn401Only)
{
    tokens->save(service.openSession(account.id));
    auto store = makeAccount();
    wait(store->refresh());
    EXPECT_TRUE(store->loggedIn());
    EXPECT_EQ(store->channels().size(), 2u);

    // Other failures change nothing.
    service.failNext("GET", "/v1/console/applications", 1, standin::Response::error(500, "boom", "x"));
    wait(store->refresh());
    EXPECT_TRUE(store->loggedIn());
    EXPECT_EQ(store->channels().size(), 2u);

    // The account record failing leaves it unknown, the rest signed in.
    service.failNext("GET", "/v1/console/me", 1, standin::Response::error(500, "boom", "x"));
    wait(store->refresh());
    EXPECT_TRUE(store->loggedIn());
    EXPECT_FALSE(store->me());

    int loggedOut = 0;
    store->setOnLoggedOut([&] { ++loggedOut; });
    // Expiring the account's sessions makes the next refresh the rejection that signs out. That
    // clears channels, session and saved token and fires the callback once.
    service.expireSessions(account.id);
    wait(store->refresh());
    EXPECT_FALSE(store->loggedIn());
    EXPECT_TRUE(store->channels().empty());
    EXPECT_FALSE(store->session());
    EXPECT_EQ(loggedOut, 1);
    pool.waitForDone();
    EXPECT_FALSE(tokens->token());
}

TEST_F(AccountStoreTest, RefreshWithoutSessionSendsNothing)
{
    auto store = makeAccount();
    wait(store->refresh());
    // With no saved token the store sends no request at all.
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(store->loggedIn());
}

TEST_F(AccountStoreTest, ALogOutDuringARefreshWins)
{
    tokens->save(service.openSession(account.id));
    auto store = makeAccount();
    wait(store->loadSession());
    // Holding the channel list for 400 ms keeps the refresh in flight while logout completes; its
    // late answer must not sign the store back in.
    service.delayNext("GET", "/v1/console/applications", 1, 400ms);
    auto refreshing = store->refresh();
    wait(store->logout());
    wait(std::move(refreshing));
    EXPECT_FALSE(store->loggedIn());
    EXPECT_TRUE(store->channels().empty());
    EXPECT_FALSE(store->session());
}

TEST_F(AccountStoreTest, LogOutClearsLocallyWhateverTheServiceSays)
{
    auto store = makeAccount();
    ASSERT_TRUE(wait(store->login("op@example.com", "password1")));
    int loggedOut = 0;
    store->setOnLoggedOut([&] { ++loggedOut; });
    // The service refuses the logout, but the local sign-out still happens.
    service.failNext("POST", "/v1/console/logout", 1, standin::Response::error(500, "boom", "x"));
    wait(store->logout());
    EXPECT_FALSE(store->loggedIn());
    EXPECT_FALSE(store->me());
    EXPECT_EQ(loggedOut, 1);
    pool.waitForDone();
    EXPECT_FALSE(tokens->token());

    // Signed out already: no request, and still told.
    service.clearRequests();
    wait(store->logout());
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(loggedOut, 2);
}

TEST_F(AccountStoreTest, CreateChannel)
{
    auto store = makeAccount();
    // Without a session: nothing, silently.
    store->setErrorMessage(std::string("이전 문구"));
    // Without a session, createChannel returns no id and leaves the earlier error text and the
    // busy flag untouched.
    EXPECT_EQ(wait(store->createChannel("새 채널", std::nullopt)), std::nullopt);
    EXPECT_EQ(store->errorMessage(), "이전 문구");
    EXPECT_FALSE(store->busy());

    ASSERT_TRUE(wait(store->login("op@example.com", "password1")));
    // The channel is created, but the reload that follows fails.
    service.failNext("GET", "/v1/console/applications", 1, standin::Response::error(500, "boom", "x"));
    const auto id = wait(store->createChannel("새 채널", std::nullopt));
    ASSERT_TRUE(id);
    EXPECT_EQ(store->channels().size(), 2u); // the reload failed: the list stays as it was
    EXPECT_FALSE(store->busy());

    service.failNext("POST", "/v1/console/applications", 1, standin::Response::error(422, "bad_name", "이름이 너무 깁니다"));
    EXPECT_EQ(wait(store->createChannel("x", std::nullopt)), std::nullopt);
    EXPECT_EQ(store->errorMessage(), "이름이 너무 깁니다");

    // A successful reload now shows the channel created above alongside the first two.
    wait(store->reloadChannels());
    EXPECT_EQ(store->channels().size(), 3u);
}

TEST_F(AccountStoreTest, EqualWritesDoNotNotifyButTheAccountAlwaysDoes)
{
    auto store = makeAccount();
    QSignalSpy busy(store.get(), &AccountStore::busyChanged);
    QSignalSpy channels(store.get(), &AccountStore::channelsChanged);
    QSignalSpy me(store.get(), &AccountStore::meChanged);
    // Neither call changes busy or the channel list, so those signals stay silent, while meChanged
    // is still emitted once.
    store->setLoginOpen(false);
    wait(store->logout());
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(channels.count(), 0);
    EXPECT_EQ(me.count(), 1);
}

TEST_F(AccountStoreTest, EnvironmentSessionStaysInMemory)
{
    // A non-empty PELIMO_CONSOLE_SESSION yields an in-memory store holding that value; an empty
    // one yields some other kind of store.
    const auto fromEnvironment = AccountStore::makeTokenStore({{"PELIMO_CONSOLE_SESSION", "abc"}}, std::nullopt);
    EXPECT_NE(dynamic_cast<InMemoryTokenStore*>(fromEnvironment.get()), nullptr);
    EXPECT_EQ(fromEnvironment->token(), "abc");
    const auto keyring = AccountStore::makeTokenStore({{"PELIMO_CONSOLE_SESSION", ""}}, std::nullopt);
    EXPECT_EQ(dynamic_cast<InMemoryTokenStore*>(keyring.get()), nullptr);
}

} // namespace
} // namespace pelimo
