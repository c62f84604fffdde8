/*
 * Implements the console account store. Every keyring access and service call runs on the thread
 * pool, and each coroutine resumes on the GUI thread to update the observed fields. Two counters
 * keep stale answers from landing. sessionGeneration_ moves on whenever the session is stored,
 * dropped or logged out, and signInAttempt_ marks the newest log-in or sign-up. A coroutine
 * compares what it captured before awaiting, often along with the session text, and drops its
 * result on a mismatch. A QPointer to the store ends any coroutine whose store was destroyed while
 * it waited. refresh, logout, createChannel and reloadChannels first await loadSession.
 */
#include "app/console/AccountStore.h"

#include "app/console/ConsoleCall.h"
#include "core/api/APIClient.h"
#include "core/console/ConsoleTexts.h"
#include "core/identity/InMemoryTokenStore.h"
#include "platform/secrets/SecretServiceTokenStore.h"

#include <QPointer>
#include <QStandardPaths>

#include <mutex>

namespace pelimo {

// The token store behind a lock: writes run on the pool in any order, and an older write that
// runs after a newer one is skipped.
struct AccountStore::Keyring {
    explicit Keyring(std::shared_ptr<TokenStore> store)
        : tokens(std::move(store))
    {
    }

    std::optional<std::string> read()
    {
        std::lock_guard lock(mutex);
        return tokens->token();
    }

    // Sequences are issued on the GUI thread in storeSession, so a larger number is the newer
    // store. For example, a log-in issues 1 and a log-out issues 2. If the pool runs write 2
    // first, applied becomes 2, and write 1 then returns without saving the token.
    void write(quint64 sequence, const std::optional<std::string>& session)
    {
        std::lock_guard lock(mutex);
        if (sequence <= applied)
            return;
        applied = sequence;
        if (session)
            tokens->save(*session);
        else
            tokens->clear();
    }

    std::shared_ptr<TokenStore> tokens;
    std::mutex mutex;
    quint64 applied = 0;
    quint64 issued = 0; // GUI thread only
};

std::shared_ptr<TokenStore> AccountStore::makeTokenStore(const std::map<std::string, std::string>& environment,
                                                         const std::optional<std::filesystem::path>& dataFolder)
{
    if (const auto it = environment.find("PELIMO_CONSOLE_SESSION"); it != environment.end() && !it->second.empty())
        return std::make_shared<InMemoryTokenStore>(it->second);
    // Without a dataFolder, the keyring store gets "Pelimo" under the system's temporary folder.
    const std::filesystem::path folder = dataFolder
        ? *dataFolder
        : std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::TempLocation).toStdString()) / "Pelimo";
    return std::make_shared<SecretServiceTokenStore>("console_session", folder);
}

// A null pool falls back to Qt's global pool. The Keyring is shared with the pool tasks, so a
// pending write still has it after the store is gone.
AccountStore::AccountStore(std::shared_ptr<APIClient> api, std::shared_ptr<TokenStore> tokens, QThreadPool* pool,
                           QObject* parent)
    : QObject(parent)
    , api_(std::move(api))
    , keyring_(std::make_shared<Keyring>(std::move(tokens)))
    , pool_(pool ? pool : QThreadPool::globalInstance())
{
}

AccountStore::~AccountStore() = default;

void AccountStore::setOnLoggedIn(Callback callback)
{
    onLoggedIn_ = std::move(callback);
    Q_EMIT onLoggedInChanged();
}

void AccountStore::setOnLoggedOut(Callback callback)
{
    onLoggedOut_ = std::move(callback);
    Q_EMIT onLoggedOutChanged();
}

void AccountStore::setMe(std::optional<ConsoleMe> me)
{
    me_ = std::move(me);
    Q_EMIT meChanged();
}

// The GUI-thread copy changes at once and is marked loaded, so a loadSession still reading finds
// sessionLoaded_ set and drops its read. The generation bump also outdates calls in flight for the
// previous session. Only the keyring write is deferred to the pool.
void AccountStore::storeSession(std::optional<std::string> session)
{
    session_ = session;
    sessionLoaded_ = true;
    ++sessionGeneration_;
    const quint64 sequence = ++keyring_->issued;
    pool_->start([keyring = keyring_, sequence, session = std::move(session)] { keyring->write(sequence, session); });
}

QCoro::Task<> AccountStore::loadSession()
{
    // Callers that arrive before the first read ends each start a read. The first one to resume
    // sets the session, and the others find sessionLoaded_ set and return.
    if (sessionLoaded_)
        co_return;
    QPointer<AccountStore> self(this);
    const quint64 generation = sessionGeneration_;
    auto reading = QtConcurrent::run(pool_, [keyring = keyring_] { return keyring->read(); });
    std::optional<std::string> stored = co_await reading;
    // A log-in or log-out that came first knows better than what the keyring held.
    if (!self || sessionLoaded_ || generation != sessionGeneration_)
        co_return;
    session_ = std::move(stored);
    sessionLoaded_ = true;
}

QCoro::Task<> AccountStore::refresh()
{
    QPointer<AccountStore> self(this);
    auto loading = loadSession();
    co_await loading;
    if (!self || !session_)
        co_return;
    const std::string session = *session_;
    const quint64 generation = sessionGeneration_;
    // Both requests start together and the list is awaited first. A failed account fetch leaves me
    // empty while loggedIn still becomes true.
    auto listing = runConsoleCall(pool_, [api = api_, session] { return api->listConsoleChannels(session); });
    auto fetchingMe = runConsoleCall(pool_, [api = api_, session] { return api->fetchConsoleMe(session); });
    ConsoleOutcome<std::vector<ConsoleChannel>> list = co_await listing;
    if (!self)
        co_return;
    if (!list.ok()) {
        // The account's answer is not used; it is awaited so that nothing of this refresh is
        // still on its way when it ends.
        co_await fetchingMe;
        if (!self)
            co_return;
        // Only a 401 for the session still current ends it; expiring after a replacement would
        // sign out the newer session.
        if (list.hasStatus(401) && generation == sessionGeneration_ && session_ == session)
            expireSession();
        co_return;
    }
    ConsoleOutcome<ConsoleMe> me = co_await fetchingMe;
    if (!self || generation != sessionGeneration_ || session_ != session)
        co_return;
    channels_.set(std::move(*list.value));
    setMe(std::move(me.value));
    loggedIn_.set(true);
}

QCoro::Task<bool> AccountStore::login(std::string email, std::string password)
{
    auto signingIn = signIn(false, std::move(email), std::move(password));
    co_return co_await signingIn;
}

QCoro::Task<bool> AccountStore::signup(std::string email, std::string password)
{
    auto signingIn = signIn(true, std::move(email), std::move(password));
    co_return co_await signingIn;
}

// busy is set here and cleared only by the attempt that is still newest, when it fails or
// completes. A superseded attempt returns without touching busy or errorMessage and leaves both to
// the newer one.
QCoro::Task<bool> AccountStore::signIn(bool signup, std::string email, std::string password)
{
    QPointer<AccountStore> self(this);
    const quint64 attempt = ++signInAttempt_;
    busy_.set(true);
    errorMessage_.set(std::nullopt);
    auto sending = runConsoleCall(pool_, [api = api_, signup, email = std::move(email), password = std::move(password)] {
        return signup ? api->consoleSignup(email, password) : api->consoleLogin(email, password);
    });
    ConsoleOutcome<ConsoleLoginResult> answer = co_await sending;
    // A newer attempt owns the sheet's state now: this one's answer changes nothing.
    if (!self || attempt != signInAttempt_)
        co_return false;
    if (!answer.ok()) {
        errorMessage_.set(signup ? ConsoleTexts::signupErrorText(answer.error, answer.unreadable)
                                 : ConsoleTexts::loginErrorText(answer.error, answer.unreadable));
        busy_.set(false);
        co_return false;
    }
    const std::string session = answer.value->sessionToken;
    // The session is stored before the channels and account load, so their failures cannot undo
    // the sign-in.
    storeSession(session);

    auto listing = runConsoleCall(pool_, [api = api_, session] { return api->listConsoleChannels(session); });
    ConsoleOutcome<std::vector<ConsoleChannel>> list = co_await listing;
    if (!self)
        co_return false;
    // A failed list becomes an empty one rather than keeping a previous account's channels.
    if (attempt == signInAttempt_ && session_ == session)
        channels_.set(list.ok() ? std::move(*list.value) : std::vector<ConsoleChannel>{});
    auto fetchingMe = runConsoleCall(pool_, [api = api_, session] { return api->fetchConsoleMe(session); });
    ConsoleOutcome<ConsoleMe> me = co_await fetchingMe;
    if (!self)
        co_return false;
    // Once replaced, this attempt leaves the fields and onLoggedIn to whatever replaced it. It
    // still returns true when its own session is the current one.
    if (attempt != signInAttempt_ || session_ != session)
        co_return session_ == session;
    setMe(std::move(me.value));
    sessionExpired_.set(false);
    loggedIn_.set(true);
    if (onLoggedIn_)
        onLoggedIn_();
    busy_.set(false);
    co_return true;
}

QCoro::Task<> AccountStore::logout()
{
    QPointer<AccountStore> self(this);
    auto loading = loadSession();
    co_await loading;
    if (!self)
        co_return;
    // Captured before the service call, so the store can tell afterwards whether the session
    // changed while it waited.
    const std::optional<std::string> session = session_;
    // Whatever was on its way for this session is out of date from here on.
    ++sessionGeneration_;
    if (session) {
        // The call answers nothing, so its outcome is ConsoleDone; it is awaited but never
        // checked.
        auto telling = runConsoleCall(pool_, [api = api_, session = *session] { api->consoleLogout(session); });
        co_await telling;
        if (!self)
            co_return;
    }
    // A log-in that completed meanwhile started a session of its own: leave it.
    if (session_ == session)
        storeSession(std::nullopt);
    else if (session_)
        co_return;
    sessionExpired_.set(false);
    signedOut();
}

void AccountStore::expireSession()
{
    // Once: the calls still on their way for the same session find it gone already.
    if (!session_)
        return;
    // Whatever was on its way for this session is out of date from here on.
    ++sessionGeneration_;
    storeSession(std::nullopt);
    sessionExpired_.set(true);
    signedOut();
}

void AccountStore::signedOut()
{
    // The observed fields notify only on a change, so signing out twice repeats no loggedIn or
    // channels signal; onLoggedOut still runs each time.
    loggedIn_.set(false);
    channels_.set({});
    setMe(std::nullopt);
    if (onLoggedOut_)
        onLoggedOut_();
}

QCoro::Task<std::optional<std::string>> AccountStore::createChannel(std::string name,
                                                                    std::optional<std::string> description)
{
    QPointer<AccountStore> self(this);
    auto loading = loadSession();
    co_await loading;
    // Without a session this returns none and leaves busy and errorMessage untouched.
    if (!self || !session_)
        co_return std::nullopt;
    const std::string session = *session_;
    busy_.set(true);
    errorMessage_.set(std::nullopt);
    auto creating = runConsoleCall(pool_, [api = api_, session, name = std::move(name), description = std::move(description)] {
        return api->createChannel(session, name, description);
    });
    ConsoleOutcome<ConsoleAppDetail> created = co_await creating;
    if (!self)
        co_return std::nullopt;
    if (!created.ok()) {
        errorMessage_.set(ConsoleTexts::errorText(created.error, created.unreadable));
        busy_.set(false);
        co_return std::nullopt;
    }
    auto listing = runConsoleCall(pool_, [api = api_, session] { return api->listConsoleChannels(session); });
    ConsoleOutcome<std::vector<ConsoleChannel>> list = co_await listing;
    if (!self)
        co_return std::nullopt;
    // A failed reload keeps the old list, and the new channel's id is returned regardless. The
    // list is applied only while the session is unchanged.
    if (list.ok() && session_ == session)
        channels_.set(std::move(*list.value));
    busy_.set(false);
    co_return created.value->id;
}

QCoro::Task<> AccountStore::reloadChannels()
{
    QPointer<AccountStore> self(this);
    auto loading = loadSession();
    co_await loading;
    if (!self || !session_)
        co_return;
    const std::string session = *session_;
    auto listing = runConsoleCall(pool_, [api = api_, session] { return api->listConsoleChannels(session); });
    ConsoleOutcome<std::vector<ConsoleChannel>> list = co_await listing;
    // busy and errorMessage are left alone, so a reload never disturbs an open sheet.
    if (self && list.ok() && session_ == session)
        channels_.set(std::move(*list.value));
}

} // namespace pelimo
