#pragma once

// The application's own binary started as a user's login would start it, against the in-process
// stand-in service, in folders of its own (settings, data, runtime), headless and without a
// session bus; its standard output and error read line by line.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

namespace pelimo::testing {

class AppProcess {
public:
    // `folder` holds the user's files; two processes on one folder share settings and lists.
    AppProcess(const QString& folder, const std::string& serviceUrl, const std::map<QString, QString>& extra)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("PELIMO_API"), QString::fromStdString(serviceUrl));
        environment.insert(QStringLiteral("PELIMO_UPDATE_FEED"),
                           QString::fromStdString(serviceUrl) + QStringLiteral("/download/latest.json"));
        for (const auto& [name, value] : extra)
            environment.insert(name, value);
        for (const char* sub : {"/home", "/config", "/data", "/cache", "/runtime"})
            QDir().mkpath(folder + QString::fromLatin1(sub));
        QFile::setPermissions(folder + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(PELIMO_APP_BINARY), {});
    }

    ~AppProcess()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

    // Waits until a line of standard output (or, with `standardError`, of standard error), among
    // all printed so far, satisfies `wanted`; returns it, or an empty string after `timeoutMs`.
    QString waitForLine(const std::function<bool(const QString&)>& wanted, int timeoutMs = 20000, bool standardError = false)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            process_.waitForReadyRead(100);
            QStringList& lines = standardError ? errorLines_ : outputLines_;
            append(outputLines_, outputBuffer_, process_.readAllStandardOutput());
            append(errorLines_, errorBuffer_, process_.readAllStandardError());
            for (const QString& line : lines) {
                if (wanted(line))
                    return line;
            }
            if (process_.state() == QProcess::NotRunning)
                break;
        }
        return {};
    }

    QString waitForPrefix(const QString& prefix, int timeoutMs = 20000, bool standardError = false)
    {
        return waitForLine([&](const QString& line) { return line.startsWith(prefix); }, timeoutMs, standardError);
    }

    const QStringList& outputLines() const { return outputLines_; }
    const QStringList& errorLines() const { return errorLines_; }

private:
    static void append(QStringList& lines, QByteArray& buffer, const QByteArray& data)
    {
        buffer += data;
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(buffer.left(end));
            buffer.remove(0, end + 1);
        }
    }

    QProcess process_;
    QStringList outputLines_;
    QStringList errorLines_;
    QByteArray outputBuffer_;
    QByteArray errorBuffer_;
};

} // namespace pelimo::testing
