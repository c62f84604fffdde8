#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace pelimo::testing {

// Runs the event loop until the condition holds or `timeoutMs` pass; returns the condition. The
// default is generous: on a loaded machine a request to the stand-in and the refresh after it can
// take seconds, and a passing test never waits that long.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace pelimo::testing
