/*
 * Builds the two pieces the editor sheets share. One is a header: a secondary-coloured caption
 * above a large, frameless, transparent title field. The other is a source note: a tray symbol
 * followed by a line naming the app the item came from. Both functions create their widgets under
 * the given parent and return pointers to them, so the caller places them and fills in the title.
 */
#include "app/sheets/EditorSheetParts.h"

#include "app/common/QtText.h"
#include "app/inbox/InboxPainting.h"
#include "app/sheets/SheetParts.h"
#include "app/style/SymbolIcons.h"
#include "app/style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pelimo::EditorSheetParts {

Header header(const QString& caption, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(20, 16, 20, 18);
    layout->setSpacing(16);
    QLabel* captionLabel = SheetParts::label(caption, 11, QFont::DemiBold, widget);
    InboxPainting::makeSecondary(captionLabel);
    auto* title = new QLineEdit(widget);
    title->setFrame(false);
    title->setFont(InboxPainting::font(21, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    layout->addWidget(captionLabel);
    layout->addWidget(title);
    // The title field starts empty, and the caller sets its text through the returned pointer.
    return {widget, captionLabel, title};
}

QLabel* addSourceNote(QHBoxLayout* row, const QString& appName, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    // The tint is read from the label's palette, and the scale from its pixel ratio, each time
    // this callback runs. That is why the pixmap is set through Theme::follow rather than once.
    Theme::follow(icon, [icon] {
        icon->setPixmap(
            SymbolIcons::pixmap("tray.full", 13, InboxPainting::secondary(icon->palette()), icon->devicePixelRatioF()));
    });
    QLabel* note = SheetParts::label(appName + localizedText(" 메시지에서 저장됨"), 11.5, QFont::Normal, parent);
    InboxPainting::makeSecondary(note);
    row->addWidget(icon);
    // A stretch factor of 1 gives the note the row's spare width, while the icon keeps its pixmap
    // size.
    row->addWidget(note, 1);
    return note;
}

} // namespace pelimo::EditorSheetParts
