#pragma once

#include "app/common/Observed.h"
#include "core/model/ConsoleAccount.h"

#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace pelimo {

class APIClient;
class TokenStore;

// The operator's console account: whether a session is signed in, the channels it operates, the
// account record, and the busy flag and error text that the log-in, sign-up and new-channel
// sheets share. The session (the service's "pel_session" cookie) lives in a TokenStore; the
// store keeps a copy on the GUI thread so that every console call reads it without touching the
// keyring there. Keyring reads and writes run on the pool, one after another, the last one
// winning.
//
// Every observed field notifies only on a change, except `me`, which notifies on every write.
// Nothing throws: failures end in errorMessage (log-in, sign-up, creation) or are silent
// (refresh, reload, log-out). Lives on the GUI thread.
class AccountStore : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    // The keyring item "console_session", or, when PELIMO_CONSOLE_SESSION holds a value, a store
    // in memory seeded with it (nothing is written to the keyring then).
    static std::shared_ptr<TokenStore> makeTokenStore(const std::map<std::string, std::string>& environment,
                                                      const std::optional<std::filesystem::path>& dataFolder);

    AccountStore(std::shared_ptr<APIClient> api, std::shared_ptr<TokenStore> tokens, QThreadPool* pool,
                 QObject* parent = nullptr);
    ~AccountStore() override;

    // ---- Observed fields ----------------------------------------------------------------------
    bool loggedIn() const { return loggedIn_.get(); }
    const std::vector<ConsoleChannel>& channels() const { return channels_.get(); }
    bool busy() const { return busy_.get(); }
    const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
    void setErrorMessage(std::optional<std::string> text) { errorMessage_.set(std::move(text)); }
    // The sheets are shown while their flag is set; the sheets and the sidebar set and clear them.
    bool loginOpen() const { return loginOpen_.get(); }
    void setLoginOpen(bool open) { loginOpen_.set(open); }
    bool signupOpen() const { return signupOpen_.get(); }
    void setSignupOpen(bool open) { signupOpen_.set(open); }
    bool createChannelOpen() const { return createChannelOpen_.get(); }
    void setCreateChannelOpen(bool open) { createChannelOpen_.set(open); }
    const std::optional<ConsoleMe>& me() const { return me_; }
    // The last sign-out came from a session found gone (expireSession); false again after the
    // next log-in or an own log-out.
    bool sessionExpired() const { return sessionExpired_.get(); }

    // Called at the end of every successful log-in or sign-up, and of every log-out.
    void setOnLoggedIn(Callback callback);
    void setOnLoggedOut(Callback callback);

    // ---- Session ------------------------------------------------------------------------------
    // The current session, or none when signed out (or not read yet: see loadSession).
    const std::optional<std::string>& session() const { return session_; }
    // Reads the stored session once (on the pool); later calls return at once.
    QCoro::Task<> loadSession();

    // ---- Operations ---------------------------------------------------------------------------
    // Confirms a stored session: the channel list and the account, together. A 401 on the list
    // signs out; other failures change nothing; answers for a session replaced meanwhile are
    // dropped.
    QCoro::Task<> refresh();
    // true when signed in. The channels and then the account load after it; their failures do
    // not undo the sign-in. A newer attempt supersedes a running one, whose answer is dropped.
    QCoro::Task<bool> login(std::string email, std::string password);
    QCoro::Task<bool> signup(std::string email, std::string password);
    // Tells the service (a failure is ignored), then forgets the session and clears the fields.
    QCoro::Task<> logout();
    // A console call found the session gone (401): forgets it and clears the fields at once,
    // without asking the service, and marks the sign-out as an expiry. Does nothing when signed
    // out already.
    void expireSession();
    // The new channel's id, or none (errorMessage says why; without a session, nothing).
    QCoro::Task<std::optional<std::string>> createChannel(std::string name, std::optional<std::string> description);
    // The channel list again; a failure keeps the old one.
    QCoro::Task<> reloadChannels();

Q_SIGNALS:
    void loggedInChanged();
    void channelsChanged();
    void busyChanged();
    void errorMessageChanged();
    void loginOpenChanged();
    void signupOpenChanged();
    void createChannelOpenChanged();
    void meChanged();
    void sessionExpiredChanged();
    void onLoggedInChanged();
    void onLoggedOutChanged();

private:
    QCoro::Task<bool> signIn(bool signup, std::string email, std::string password);
    void setMe(std::optional<ConsoleMe> me);
    // Clears the fields of a session that ended and tells onLoggedOut.
    void signedOut();
    void storeSession(std::optional<std::string> session);

    struct Keyring;

    std::shared_ptr<APIClient> api_;
    std::shared_ptr<Keyring> keyring_;
    QThreadPool* pool_;
    std::optional<std::string> session_;
    bool sessionLoaded_ = false;
    quint64 sessionGeneration_ = 0; // moves on with every log-in, sign-up and log-out
    quint64 signInAttempt_ = 0;     // the newest log-in or sign-up
    std::optional<ConsoleMe> me_;
    Callback onLoggedIn_;
    Callback onLoggedOut_;

    Observed<bool> loggedIn_{this, &AccountStore::loggedInChanged};
    Observed<std::vector<ConsoleChannel>> channels_{this, &AccountStore::channelsChanged};
    Observed<bool> busy_{this, &AccountStore::busyChanged};
    Observed<std::optional<std::string>> errorMessage_{this, &AccountStore::errorMessageChanged};
    Observed<bool> loginOpen_{this, &AccountStore::loginOpenChanged};
    Observed<bool> signupOpen_{this, &AccountStore::signupOpenChanged};
    Observed<bool> createChannelOpen_{this, &AccountStore::createChannelOpenChanged};
    Observed<bool> sessionExpired_{this, &AccountStore::sessionExpiredChanged};
};

} // namespace pelimo
