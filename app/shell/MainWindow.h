#pragma once

#include <QMainWindow>

namespace pelimo {

// The main window ("inbox"). The inbox screens fill its central area.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace pelimo
