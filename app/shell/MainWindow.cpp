#include "app/shell/MainWindow.h"

#include <QLabel>

namespace pelimo {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Pelimo"));
    setObjectName(QStringLiteral("inbox"));
    auto* placeholder = new QLabel(QStringLiteral("받은 알림이 여기에 표시됩니다."), this);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setTextFormat(Qt::PlainText);
    setCentralWidget(placeholder);
    resize(960, 640);
}

} // namespace pelimo
