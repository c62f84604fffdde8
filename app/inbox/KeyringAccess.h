#pragma once

#include "app/common/Observed.h"

#include <QObject>

namespace pelimo {

// Whether the device token can be read. While the keyring collection holding it is locked
// (common with automatic login), nothing is received: a request without the token would only be
// refused. The model keeps `locked` current; the window's notice shows it and hands on the
// user's wish to unlock, the one keyring prompt the application ever causes.
class KeyringAccess : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool locked() const { return locked_.get(); }
    void setLocked(bool locked) { locked_.set(locked); }
    // True while an unlock the user asked for waits for the prompt's answer.
    bool unlocking() const { return unlocking_.get(); }
    void setUnlocking(bool unlocking) { unlocking_.set(unlocking); }

    // The user asked for the keyring to be unlocked.
    void requestUnlock()
    {
        if (!unlocking())
            Q_EMIT unlockRequested();
    }

Q_SIGNALS:
    void lockedChanged();
    void unlockingChanged();
    void unlockRequested();

private:
    Observed<bool> locked_{this, &KeyringAccess::lockedChanged};
    Observed<bool> unlocking_{this, &KeyringAccess::unlockingChanged};
};

} // namespace pelimo
