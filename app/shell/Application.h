#pragma once

class QApplication;

namespace pelimo {

// Sets the process-wide look every window shares: organisation names for settings, the Korean UI
// font. Call once, right after the QApplication is created.
void configureApplication(QApplication& app);

// The process entry: creates the application, shows the main window and runs the event loop.
int runApplication(int argc, char* argv[]);

} // namespace pelimo
