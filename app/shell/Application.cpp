#include "app/shell/Application.h"

#include "app/shell/MainWindow.h"

#include <QApplication>
#include <QFont>

namespace pelimo {

void configureApplication(QApplication& app)
{
    QApplication::setOrganizationName(QStringLiteral("Pelimo"));
    QApplication::setApplicationName(QStringLiteral("Pelimo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pelimo"));
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
}

int runApplication(int argc, char* argv[])
{
    QApplication app(argc, argv);
    configureApplication(app);
    MainWindow window;
    window.show();
    return app.exec();
}

} // namespace pelimo
