#pragma once

#include "app/consolescreens/ConsoleActions.h"
#include "app/consolescreens/ConsoleViewState.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace pelimo {

class AvatarImages;
class DashboardView;
class HistoryView;
class ImageLoader;
class MembersView;
class SettingsView;
class ThumbnailCache;
class ToastLabel;

// The detail area of an operated channel: a toolbar row (back navigation, the screen switches and
// "새 메시지", or the thread's navigation on a thread screen), the screen the store names, and the
// store's toast near the bottom edge.
class ConsolePane : public QWidget {
    Q_OBJECT
public:
    // Without `actions` the pane keeps its own, for its owner to fill in (actions()).
    ConsolePane(ConsoleActions* actions, AvatarImages* avatars, ImageLoader* images, QWidget* parent = nullptr);
    ~ConsolePane() override;

    void setState(const ConsoleViewState& state);
    const ConsoleViewState& state() const { return state_; }
    ConsoleActions* actions() const { return actions_; }

    // Makes the response screen or the thread view for the screen the store names. Each entry to
    // such a screen gets a new view (a view loads what it shows when it is made); leaving it
    // drops the view. Without a factory the screen stays blank.
    using ScreenFactory = std::function<QWidget*(const ConsoleScreen& screen, QWidget* parent)>;
    void setScreenFactories(ScreenFactory response, ScreenFactory thread);
    QWidget* responseScreen() const { return response_; }
    QWidget* threadScreen() const { return thread_; }

    QLabel* titleLabel() const { return title_; }
    DashboardView* dashboard() const { return dashboard_; }
    MembersView* members() const { return members_; }
    HistoryView* history() const { return history_; }
    SettingsView* settings() const { return settings_; }
    ToastLabel* toast() const { return toast_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* toolbarButton(const QString& objectName) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildToolbar();
    void fitToolbarLabels();
    void showScreen();
    void replaceScreen(QWidget*& slot, QWidget* screen);

    ConsoleActions ownActions_;
    ConsoleActions* actions_;
    ConsoleViewState state_;
    bool firstState_ = true;
    ThumbnailCache* thumbnails_;
    QWidget* toolbar_;
    QHBoxLayout* toolbarLayout_;
    QLabel* title_;
    QPushButton* back_ = nullptr;
    struct LabelledButton {
        QPointer<QPushButton> button;
        QString label;
    };
    std::vector<LabelledButton> labelledButtons_; // toolbar buttons that lose their words when narrow
    QStackedWidget* stack_;
    DashboardView* dashboard_;
    MembersView* members_;
    HistoryView* history_;
    SettingsView* settings_;
    QWidget* response_;
    QWidget* thread_;
    ScreenFactory responseFactory_;
    ScreenFactory threadFactory_;
    std::optional<ConsoleScreen> responseMade_; // the screen the response view was made for
    std::optional<ConsoleScreen> threadMade_;
    ToastLabel* toast_;
    ConsoleScreen::Kind shownKind_ = ConsoleScreen::Kind::dashboard;
    bool toolbarForThread_ = false;
    bool toolbarBuilt_ = false;
};

} // namespace pelimo
