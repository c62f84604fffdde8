#pragma once

class QAction;
class QWidget;

namespace pelimo {

// The desktop's keys of a top-level window of ours: Ctrl+W ("창 닫기") closes that window, which
// leaves the application running in the tray, and Ctrl+Q ("끝내기") quits it from whichever window
// the user is in. Sheets (dialogs) close with Escape instead and need none of this.
struct WindowKeys {
    QAction* close; // owned by the window
    QAction* quit;  // owned by the window

    static WindowKeys install(QWidget* window);
};

} // namespace pelimo
