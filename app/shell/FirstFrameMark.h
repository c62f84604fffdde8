#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <functional>

namespace pelimo {

// For the start-up benchmark: prints "first-frame-ns <CLOCK_MONOTONIC nanoseconds>" on standard
// output once the first frame in which `counts` accepts a painted widget has been painted and
// flushed, so that the benchmark, which notes the same clock just before it starts the process,
// measures the whole start. Only installed when the benchmark's variable is set
// (PELIMO_MARK_FIRST_FRAME), and gone after its one line.
//
// Header only, so that the benchmark's empty window marks its frame with the same code without
// linking anything of the application.
class FirstFrameMark final : public QObject {
public:
    static constexpr const char* variable = "PELIMO_MARK_FIRST_FRAME";

    using Counts = std::function<bool(QWidget* painted)>;

    // Watches every paint of the application; `counts` decides whether a painted widget is the
    // frame to mark.
    static void install(Counts counts) { new FirstFrameMark(std::move(counts)); }

    static long long monotonicNanoseconds()
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !marked_ && watched->isWidgetType()
            && counts_(static_cast<QWidget*>(watched))) {
            marked_ = true;
            // The paint event comes before the widget paints and the window is flushed; the
            // queued call runs once the whole frame is out.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    std::printf("first-frame-ns %lld\n", monotonicNanoseconds());
                    std::fflush(stdout);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FirstFrameMark(Counts counts)
        : QObject(QCoreApplication::instance())
        , counts_(std::move(counts))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    Counts counts_;
    bool marked_ = false;
};

} // namespace pelimo
