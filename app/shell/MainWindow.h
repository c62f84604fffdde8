#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QWidget;

namespace pelimo {

class KeyValueStore;

// The main window ("inbox"). The inbox screens fill its central area; above them a strip can
// carry a notice the user should read once (closed with its button).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Puts the window's content in place of the placeholder; the window takes ownership.
    void setContent(QWidget* content);
    // Shows the notice strip with this text; an empty text hides it.
    void showNotice(const QString& text);
    QString notice() const;
    // "창 닫기" (Ctrl+W: the application stays in the tray) and "끝내기" (Ctrl+Q), for the menus.
    QAction* closeAction() const { return closeWindow_; }
    QAction* quitAction() const { return quit_; }

    // Opens the window where it was last left, with its size, when that still lies on a screen,
    // and keeps its place in `store` from now on (each time it is hidden or the application quits).
    void rememberGeometry(KeyValueStore* store);
    static constexpr const char* geometryKey = "mainWindowGeometry";

Q_SIGNALS:
    // The user closed the notice strip.
    void noticeDismissed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void saveGeometryTo() const;

    KeyValueStore* geometryStore_ = nullptr;
    QWidget* noticeBar_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QAction* closeWindow_;
    QAction* quit_;
};

} // namespace pelimo
