#pragma once

#include "core/inbox/MenubarRules.h"
#include "core/model/Timestamp.h"

#include <QColor>
#include <QIcon>
#include <QImage>

namespace pelimo {
class InboxOverview;
}

namespace pelimo::MenubarBell {

// The colours of the bell: white, the peach of "today has something" (sRGB 1.0, 0.72, 0.6) and
// the accent of the unread dot.
QColor colour(MenubarBellLabel::Colour colour);

// The bell drawn at 15 points and scale 2: "bell.fill" in the bell colour, and for unread the dot
// of "bell.badge.fill" in accent. Never a template (mask) image: it keeps its colours.
QImage renderImage(const MenubarBellLabel& label);

// The bell's state from the inbox: unread messages or unseen operator replies, a D-Day today or an
// overdue to-do, as of `now` in the system calendar.
MenubarBellLabel labelFor(const InboxOverview& overview, Timestamp now);

// The tray icon for the label (drawn at the tray's 16, 22 and 24 pixels, and 32 for scale 2): with
// neither flag the plain bell in `plainColour` (the colour the desktop's panel text has), otherwise
// the bell in its label's colours with the unread dot in the accent; either way outlined in the
// opposite lightness, so that it reads on light and dark panels alike.
QIcon icon(const MenubarBellLabel& label, const QColor& plainColour);
// The outline drawn around a bell of `colour`: light around a dark bell, dark around a light one.
QColor outlineFor(const QColor& colour);

} // namespace pelimo::MenubarBell
