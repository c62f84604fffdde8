/*
 * Holds the badge count and pushes it to each registered display callback.
 */
#include "app/shell/DockBadge.h"

namespace pelimo {

DockBadge::DockBadge(QObject* parent)
    : QObject(parent)
{
}

void DockBadge::addDisplay(Display display)
{
    display(count_);
    displays_.push_back(std::move(display));
}

void DockBadge::setCount(qint64 count)
{
    count = std::max<qint64>(count, 0);
    // Negatives clamp to 0 first, so -3 after 0 stops here and notifies nobody.
    if (count == count_)
        return;
    count_ = count;
    for (const auto& display : displays_)
        display(count_);
    Q_EMIT countChanged(count_);
}

} // namespace pelimo
