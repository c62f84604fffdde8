#pragma once

#include "core/composer/EmojiPalette.h"

#include <QFrame>
#include <QToolButton>

class QScrollArea;

#include <string>
#include <vector>

namespace pelimo {

class KeyValueStore;

// A small button that opens the recently used emoji and the bundled palette, beside it on the
// screen (above it where there is no room below; scrolling where neither has room); a click on an
// emoji hands it to the host (picked) and keeps the popover open as it is. The recent list is
// shared through the settings store, read when the button is made.
class EmojiPickerButton : public QToolButton
{
    Q_OBJECT
public:
    explicit EmojiPickerButton(KeyValueStore* defaults, QWidget* parent = nullptr);

    const std::vector<std::string>& recents() const { return recents_; }
    const EmojiPalette& palette() const { return palette_; }
    QFrame* popover() const { return popover_; }
    // The palette's grid inside the popover.
    QWidget* grid() const { return grid_; }

    void pick(const std::string& emoji);
    void openPopover();

Q_SIGNALS:
    void picked(const QString& emoji);

private:
    void rebuild();

    KeyValueStore* defaults_;
    EmojiPalette palette_;
    std::vector<std::string> recents_;
    QFrame* popover_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* grid_ = nullptr;
};

} // namespace pelimo
