#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace pelimo {

// One running application per user. The first start claims a lock and listens on the per-user
// socket in the runtime folder ($XDG_RUNTIME_DIR, owner-only); a later start finds the lock taken
// and hands its request (bring the window forward, a file to open) to the running one, then exits.
// The launcher counts the application as running when that socket answers.
//
// A request is one line of JSON, {"activate": bool, "file": "/absolute/path"}, answered "ok".
// Only processes of the same user can reach the socket; the server also checks the peer's user id.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    struct Request {
        bool activate = true;
        std::optional<QString> file; // absolute path
    };

    // socketPath: usually defaultSocketPath().
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();

    enum class Claim {
        primary,     // this process now listens
        taken,       // another process of this user is the running instance
        unavailable, // the lock or the socket cannot be set up here (logged); run without them
    };

    // Becomes the running instance when no other process of this user is.
    Claim claim();
    bool isPrimary() const { return server_ != nullptr; }

    // Hands the request to the running instance; false when it could not be delivered within the
    // timeout (the running instance is still starting, or hangs).
    bool handOver(const Request& request, int timeoutMs = 5000) const;

Q_SIGNALS:
    // A later start asked for the window (activate) or for a file to be opened.
    void requestReceived(bool activate, const QString& file);

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace pelimo
