#pragma once

#include "core/launch/DockPolicy.h"

#include <QList>
#include <QString>

class QWidget;

namespace pelimo {

// The application's top-level windows as the dock rule and the launch log see them.
namespace Windows {

// Titled: an ordinary window or dialog with a frame; a panel: a tool window. Popups, tooltips,
// splash screens and frameless windows are neither.
DockPolicy::WindowDescriptor descriptorOf(const QWidget& window);
DockPolicy::WindowSummary summaryOf(const QWidget& window);

// Every top-level window of the application, in QApplication's order.
QList<QWidget*> all();
std::vector<DockPolicy::WindowDescriptor> descriptors();

// Closes every titled window that is not a panel, visible or not.
void closeTitledWindows();
// Where there is no tray to come back from, a quiet start keeps the visible titled windows
// minimised instead.
void minimizeTitledWindows();

// One launch-log line about the windows.
void logDiagnostics(const QString& label, DockPolicy::ActivationPolicy policy);

} // namespace Windows

} // namespace pelimo
