/*
 * Keeps one running instance per user, using a lock file beside the socket path and a local server
 * on that path. claim takes the lock without waiting, clears any leftover socket and listens; a
 * later start gets taken and calls handOver. handOver connects, writes one compact JSON line and
 * waits for an "ok" line, all within one deadline. On the primary side each new connection is
 * checked for the same user id and given a timeout, then readRequest answers it and emits
 * requestReceived. The lock and the server live as long as this object.
 */
#include "app/shell/SingleInstance.h"

#include "app/shell/LaunchLog.h"
#include "core/launch/InstanceSocket.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace pelimo {

namespace {

// Limit for a pending request: more buffered bytes with no newline abort the connection.
constexpr qint64 maxRequestBytes = 64 * 1024;
// Every accepted connection is aborted after this long, whether or not it has finished its line.
constexpr int requestTimeoutMs = 5000;

// Asks the kernel for the connected peer's credentials (Linux SO_PEERCRED) and compares its uid
// with ours; any failure counts as another user.
bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , socketPath_(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close(); // removes the socket file
}

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QString::fromStdString(instanceSocketPath(runtime.toStdString()));
}

SingleInstance::Claim SingleInstance::claim()
{
    if (server_)
        return Claim::primary;
    // The lock decides who is first even when two starts race; a lock left by a process that no
    // longer exists is taken over.
    auto lock = std::make_unique<QLockFile>(socketPath_ + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // LockFailedError means another process holds the lock; any other error (permissions,
        // missing folder) means no lock can be kept here at all.
        if (lock->error() == QLockFile::LockFailedError)
            return Claim::taken;
        qCWarning(lcLaunch).noquote() << "single-instance lock unavailable in" << QFileInfo(socketPath_).path();
        return Claim::unavailable;
    }

    // Only reached while holding the lock, so any socket file at this path has no live server
    // behind it.
    QLocalServer::removeServer(socketPath_); // left by a crash: nobody listens on it any more
    auto* server = new QLocalServer(this);
    // Restricts the socket file's permissions to this user.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath_)) {
        qCWarning(lcLaunch).noquote() << "single-instance socket unavailable:" << server->errorString();
        // The lock is released when the local unique_ptr goes out of scope, so a later start can
        // try again.
        delete server;
        return Claim::unavailable;
    }
    // Lock and server are kept only after listen succeeds; isPrimary reports true from here on.
    lock_ = std::move(lock);
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Claim::primary;
}

bool SingleInstance::handOver(const Request& request, int timeoutMs) const
{
    QJsonObject message{{QStringLiteral("activate"), request.activate}};
    if (request.file)
        message.insert(QStringLiteral("file"), *request.file);
    const QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';

    // One deadline covers connecting, every retry, writing and reading the reply.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        // The remaining time is raised to at least 1 ms, so a negative or zero value never reaches
        // the wait call.
        if (!socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            // The running instance may hold the lock but not listen yet.
            QThread::msleep(100);
            continue;
        }
        socket.write(line);
        if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
                return false;
        }
        // Any reply other than the line "ok" counts as not delivered.
        return socket.readLine().trimmed() == "ok";
    }
    return false;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Each socket deletes itself on disconnect, including after an abort.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        // A connection that only checks whether we run (the launcher) sends nothing; one that
        // never finishes its line is dropped.
        QTimer::singleShot(requestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    // Waits for a whole line; a sender that buffers more than maxRequestBytes without a newline is
    // cut off.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequestBytes)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(maxRequestBytes);
    const QJsonDocument document = QJsonDocument::fromJson(line);
    // Anything that is not a JSON object gets no answer and is dropped.
    if (!document.isObject()) {
        socket->abort();
        return;
    }
    const QJsonObject message = document.object();
    // A missing or non-boolean activate counts as false here, unlike Request's default of true.
    const bool activate = message.value(QStringLiteral("activate")).toBool(false);
    QString file = message.value(QStringLiteral("file")).toString();
    if (!file.isEmpty() && !QFileInfo(file).isAbsolute())
        file.clear(); // the sender resolves paths; a relative one would be read against our folder
    // The reply goes out before the signal, so the sender is answered before any handler runs.
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT requestReceived(activate, file);
}

} // namespace pelimo
