#pragma once

#include <QObject>

namespace pelimo {

// Tells when the Secret Service reports a change of its collections or items on the session
// bus: a collection unlocked or locked (by the user's prompt, a screen unlock, another program),
// created or removed. Whoever waits for a locked keyring reads the token again then, instead of
// polling. It says nothing about what changed; no signal comes where no Secret Service runs.
//
// Lives on the thread it was made on (the GUI thread); it only listens.
class KeyringWatch : public QObject {
    Q_OBJECT
public:
    explicit KeyringWatch(QObject* parent = nullptr);

    // Whether the session bus took the subscriptions.
    bool isListening() const { return listening_; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void onBusSignal();

private:
    bool listening_ = false;
};

} // namespace pelimo
