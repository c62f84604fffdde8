#pragma once

#include <QWidget>

class QLabel;

namespace pelimo {

class ConsoleHub;
class InboxFeedController;

// The detail area while one of the operator's own channels is selected: the channel's name and
// the state of its console (loading, or why it could not load). The console's screens (dashboard,
// members, history, settings, responses, threads) take this place.
class ChannelConsolePane : public QWidget {
    Q_OBJECT
public:
    ChannelConsolePane(ConsoleHub* hub, InboxFeedController* feed, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* statusLabel() const { return status_; }

private:
    void update();

    ConsoleHub* hub_;
    InboxFeedController* feed_;
    QLabel* title_;
    QLabel* status_;
};

} // namespace pelimo
