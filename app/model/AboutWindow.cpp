#include "app/model/AboutWindow.h"

#include "app/shell/UpdateChecker.h"
#include "app/style/SymbolIcons.h"
#include "core/calendar/Localized.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace pelimo {

namespace {

QLabel* line(const QString& text, int pointSize, QFont::Weight weight, QPalette::ColorRole role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text so no label is read as rich text; the foreground role picks the palette colour,
    // which lets secondary lines use PlaceholderText.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setForegroundRole(role);
    return label;
}

} // namespace

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QString::fromStdString(localized("Pelimo에 관하여")));
    setFixedWidth(420);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(26, 24, 26, 24);
    row->setSpacing(22);

    auto* icon = new QLabel(this);
    // Without an application window icon, the bell symbol's resource stands in.
    const QIcon appIcon = QApplication::windowIcon().isNull() ? QIcon(SymbolIcons::resourcePath("bell.fill"))
                                                              : QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(128, 128));
    icon->setFixedSize(128, 128);
    row->addWidget(icon, 0, Qt::AlignTop);

    // A build of zero or less becomes an empty string, which versionText turns into a dash.
    const QString build = UpdateChecker::currentBuild() > 0 ? QString::number(UpdateChecker::currentBuild()) : QString();
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(line(appName(), 26, QFont::DemiBold, QPalette::WindowText, this));
    column->addSpacing(4);
    column->addWidget(line(versionText(QApplication::applicationVersion(), build), 11, QFont::Normal,
                           QPalette::PlaceholderText, this));
    column->addSpacing(14);
    column->addWidget(line(QStringLiteral("가람누리"), 13, QFont::Medium, QPalette::WindowText, this));
    column->addSpacing(2);
    column->addWidget(line(QString::fromStdString(localized("보내고, 묻고, 확인합니다")), 11, QFont::Normal,
                           QPalette::PlaceholderText, this));
    column->addSpacing(16);
    column->addWidget(line(copyrightText(), 10, QFont::Normal, QPalette::PlaceholderText, this));
    column->addStretch(1);
    row->addLayout(column, 1);
}

QString AboutWindow::appName()
{
    const QString name = QApplication::applicationDisplayName();
    // An empty display name falls back to the fixed name.
    return name.isEmpty() ? QStringLiteral("Pelimo") : name;
}

QString AboutWindow::versionText(const QString& version, const QString& build)
{
    const QString dash = QStringLiteral("\u2014");
    const QString format = QString::fromStdString(localized("버전 %@ (빌드 %@)"));
    QString text = format;
    // Each replace fills the first remaining "%@", so version takes the first slot and build the
    // second: with the untranslated format, version "1.0.0" and an empty build give "버전 1.0.0 (빌드
    // —)".
    text.replace(text.indexOf(QStringLiteral("%@")), 2, version.isEmpty() ? dash : version);
    text.replace(text.indexOf(QStringLiteral("%@")), 2, build.isEmpty() ? dash : build);
    return text;
}

QString AboutWindow::copyrightText()
{
    return QStringLiteral("© 2026 가람누리");
}

} // namespace pelimo
