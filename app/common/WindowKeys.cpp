/*
 * Gives a top-level window its close and quit shortcuts as QActions parented to and added to it,
 * so each key works while any widget inside that window has focus, and returns both actions.
 */
#include "app/common/WindowKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QWidget>

namespace pelimo {

WindowKeys WindowKeys::install(QWidget* window)
{
    auto* close = new QAction(QStringLiteral("창 닫기"), window);
    close->setObjectName(QStringLiteral("closeWindow"));
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    // QWidget::close goes through the window's close event, so the window can still refuse to
    // close.
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);

    auto* quit = new QAction(QStringLiteral("끝내기"), window);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // QuitRole lets a platform menu bar such as the one on macOS move the action into its
    // application menu.
    quit->setMenuRole(QAction::QuitRole);
    // Queued: the window's own key handling ends before the application winds down.
    QObject::connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);
    window->addAction(quit);
    return {close, quit};
}

} // namespace pelimo
