#pragma once

#include <QObject>

#include <functional>
#include <vector>

namespace pelimo {

// The application's badge number, shown wherever this desktop can show one: the tray bell and the
// launcher entry's count (the Unity LauncherEntry signal that docks and panels listen to). The
// number is pushed to every display only when it changes; 0 removes it.
class DockBadge : public QObject {
    Q_OBJECT
public:
    using Display = std::function<void(qint64 count)>;

    explicit DockBadge(QObject* parent = nullptr);

    // A new display is brought up to date at once.
    void addDisplay(Display display);
    void setCount(qint64 count);
    qint64 count() const { return count_; }

Q_SIGNALS:
    void countChanged(qint64 count);

private:
    std::vector<Display> displays_;
    qint64 count_ = 0;
};

} // namespace pelimo
