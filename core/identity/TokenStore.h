#pragma once

#include <optional>
#include <string>

namespace pelimo {

// The result of reading a token store. `absent` and `unavailable` must stay apart: a caller that
// finds no token registers the device anew, one that cannot read the store must not (a locked
// keyring would otherwise cost the device its identity).
class TokenLoad {
public:
    enum class Kind { found, absent, unavailable };

    static TokenLoad found(std::string token) { return TokenLoad(Kind::found, std::move(token)); }
    static TokenLoad absent() { return TokenLoad(Kind::absent, {}); }
    static TokenLoad unavailable() { return TokenLoad(Kind::unavailable, {}); }

    Kind kind() const { return m_kind; }
    bool isFound() const { return m_kind == Kind::found; }
    // The token; empty unless found.
    const std::string& token() const { return m_token; }

    friend bool operator==(const TokenLoad&, const TokenLoad&) = default;

private:
    TokenLoad(Kind kind, std::string token) : m_kind(kind), m_token(std::move(token)) {}

    Kind m_kind;
    std::string m_token;
};

// Keeps one secret string between runs (the device token, the console session).
//
// Every operation is synchronous and may block (a keyring round trip): call it from a worker
// thread, never from the GUI thread. Implementations are safe to call from several threads at once.
class TokenStore {
public:
    virtual ~TokenStore() = default;

    // The stored token and, when there is none, why.
    virtual TokenLoad load() const = 0;

    // Stores the token in place of any stored one. Returns false when the token could not be kept
    // for a later run; the token stored before, if any, is then still the one that `load` gives.
    virtual bool save(const std::string& token) = 0;

    // Removes the stored token; removing nothing is not a failure.
    virtual void clear() = 0;

    // Asks for the store to be unlocked when `load` answers unavailable because it is locked (a
    // keyring collection locked at login). This may put the desktop's password prompt in front
    // of the user, so it runs only when the user asked for it, never on the start path. Blocks
    // until the prompt is answered. True when the store can be read afterwards.
    virtual bool unlock() { return load().kind() != TokenLoad::Kind::unavailable; }

    // The stored token, or nothing when there is none or it cannot be read. Callers that must tell
    // those two apart use `load`.
    std::optional<std::string> token() const
    {
        TokenLoad loaded = load();
        if (!loaded.isFound())
            return std::nullopt;
        return loaded.token();
    }
};

} // namespace pelimo
