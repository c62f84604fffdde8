/*
 * Builds the shared pieces of the backup sheets: a bold plain-text title, a wrapping secondary
 * note, an accent-filled action button, and the folder the file panels start in. Each widget
 * factory creates the widget under the given parent and returns it, so the parent's lifetime
 * decides the widget's.
 */
#include "app/backup/BackupSheetStyle.h"

#include "app/inbox/InboxPainting.h"
#include "app/style/Palette.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

namespace pelimo::BackupSheetStyle {

QLabel* title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text makes markup in `text` show literally instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setFont(InboxPainting::font(15, QFont::Bold));
    return label;
}

QLabel* note(const QString& text, QWidget* parent, qreal size)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(InboxPainting::font(size));
    InboxPainting::makeSecondary(label);
    return label;
}

QPushButton* prominentButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Without this the button could become the dialog's default while focused and take the Enter
    // key.
    button->setAutoDefault(false);
    // Enabled: accent fill with ink text. Disabled: accent lightened to 140% with the same ink
    // text, so the label stays readable.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                         " padding: 5px 14px; font-weight: 600; }"
                                         "QPushButton:disabled { background: %3; color: %2; }")
                              .arg(Palette::accent().name(), Palette::ink().name(),
                                   Palette::accent().lighter(140).name()));
    return button;
}

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents path does not exist on disk.
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace pelimo::BackupSheetStyle
