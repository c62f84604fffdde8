// The floor of a start: a Qt Widgets program that shows one empty window of the application's
// size and nothing else. The start benchmark measures it beside Pelimo; with PELIMO_MARK_FIRST_FRAME
// set it prints when its first frame is painted, as Pelimo does for its first frame with cards.

#include "app/shell/FirstFrameMark.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pelimo"));
    window.setCentralWidget(new QWidget(&window));
    window.resize(960, 640);
    if (qEnvironmentVariableIsSet(pelimo::FirstFrameMark::variable))
        pelimo::FirstFrameMark::install([](QWidget*) { return true; });
    window.show();
    return app.exec();
}
