/*
 * Turns the application's top-level widgets into the dock rule's window descriptors and summaries,
 * and acts on them. all() collects the top-level windows except the desktop widget. descriptors(),
 * the close and minimise helpers and logDiagnostics() each walk that list and classify every
 * window through descriptorOf(). The descriptor's own predicates decide which windows the close
 * and minimise helpers touch, and logDiagnostics() hands the summaries to DockPolicy to format.
 */
#include "app/shell/Windows.h"

#include "app/shell/LaunchLog.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace pelimo::Windows {

DockPolicy::WindowDescriptor descriptorOf(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    // A frameless window is never titled, whatever its type.
    const bool framed = !window.windowFlags().testFlag(Qt::FramelessWindowHint);
    const bool isPanel = type == Qt::Tool;
    // Example: a framed Qt::Tool window is both titled and a panel, a frameless one is only a
    // panel, and a framed Qt::Popup is neither.
    const bool titledType = type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
    return {window.isVisible(), titledType && framed, isPanel};
}

DockPolicy::WindowSummary summaryOf(const QWidget& window)
{
    const auto d = descriptorOf(window);
    // The object name wins and the title is only the fallback, so a window with neither logs an
    // empty name.
    QString name = window.objectName();
    if (name.isEmpty())
        name = window.windowTitle();
    return {name.toStdString(), d.isVisible, window.isMinimized(), d.isTitled, d.isPanel};
}

QList<QWidget*> all()
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && w->windowType() != Qt::Desktop)
            windows.append(w);
    }
    return windows;
}

std::vector<DockPolicy::WindowDescriptor> descriptors()
{
    std::vector<DockPolicy::WindowDescriptor> result;
    for (QWidget* w : all())
        result.push_back(descriptorOf(*w));
    return result;
}

void closeTitledWindows()
{
    // Closing may delete a window (WA_DeleteOnClose) or open another: work on guarded pointers.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : all())
        windows.append(w);
    for (const auto& w : windows) {
        // A window that an earlier close deleted reads as null here and is skipped.
        if (w && descriptorOf(*w).isUserWindow())
            w->close();
    }
}

void minimizeTitledWindows()
{
    for (QWidget* w : all()) {
        // A hidden window stays hidden: minimising would put it on the task bar.
        if (descriptorOf(*w).countsForDock())
            w->showMinimized();
    }
}

void logDiagnostics(const QString& label, DockPolicy::ActivationPolicy policy)
{
    std::vector<DockPolicy::WindowSummary> summaries;
    for (QWidget* w : all())
        summaries.push_back(summaryOf(*w));
    // True when any window of this application holds the activation.
    const bool active = QApplication::activeWindow() != nullptr;
    // Linux has no "hidden application" state: the application as a whole is never hidden.
    qCInfo(lcLaunch).noquote() << QString::fromStdString(
        DockPolicy::windowDiagnosticsLine(label.toStdString(), summaries, false, active, policy));
}

} // namespace pelimo::Windows
