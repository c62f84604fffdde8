#include "app/style/SymbolIcons.h"
#include "app/style/Theme.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pelimo {
namespace {

// The most opaque pixel of a rendered symbol: its ink.
QColor ink(const QImage& image)
{
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > best.alpha())
                best = c;
    return best;
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

TEST(SymbolIcons, EveryNameInTheTableHasArtworkThatDraws)
{
    const auto names = SymbolIcons::names();
    ASSERT_FALSE(names.empty());
    for (std::string_view name : names) {
        SCOPED_TRACE(std::string(name));
        const QString path = SymbolIcons::resourcePath(name);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        QSvgRenderer renderer(path);
        EXPECT_TRUE(renderer.isValid());
        const QPixmap art = SymbolIcons::pixmap(name, 24, Qt::red);
        ASSERT_FALSE(art.isNull());
        const QColor c = ink(art.toImage());
        EXPECT_GT(c.alpha(), 200); // something is drawn, and in the colour asked for
        EXPECT_TRUE(near(c, Qt::red));
    }
    // A sheet of every symbol, large, for looking at them together.
    if (const QByteArray folder = qgetenv("PELIMO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        const int cell = 56, perRow = 12;
        const int rows = static_cast<int>((names.size() + perRow - 1) / perRow);
        QImage sheet(cell * perRow, cell * rows, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (std::size_t i = 0; i < names.size(); ++i)
            SymbolIcons::paint(painter, QRectF((i % perRow) * cell + 8, (i / perRow) * cell + 8, 40, 40), names[i],
                               QColor(0x1d, 0x1d, 0x1f));
        painter.end();
        sheet.save(QDir(QString::fromUtf8(folder)).filePath(QStringLiteral("symbols.png")));
    }
    EXPECT_TRUE(SymbolIcons::resourcePath("no.such.symbol").isEmpty());
    EXPECT_TRUE(SymbolIcons::pixmap("no.such.symbol", 16, Qt::red).isNull());
}

// The symbol names written in a folder's calls to SymbolIcons (every literal among a call's
// arguments that has the shape of a name, so both sides of a choice count). The screens write a
// symbol's name in the call itself, not in a helper's argument, so that this finds them all.
std::set<std::string> namesUsedIn(const QString& folder)
{
    static const QRegularExpression call(QStringLiteral(R"(SymbolIcons::(?:icon|pixmap|paint|bind)\()"));
    static const QRegularExpression literal(QStringLiteral(R"re("([a-z0-9]+(?:\.[a-z0-9]+)*)")re"));
    std::set<std::string> found;
    QDirIterator files(QStringLiteral(PELIMO_SOURCE_DIR "/") + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = call.globalMatch(text); m.hasNext();) {
            // The arguments: up to the parenthesis that closes the call.
            qsizetype i = m.next().capturedEnd();
            int depth = 1;
            const qsizetype start = i;
            for (; i < text.size() && depth > 0; ++i)
                depth += text[i] == u'(' ? 1 : text[i] == u')' ? -1 : 0;
            const QString arguments = text.mid(start, i - start);
            for (auto l = literal.globalMatch(arguments); l.hasNext();)
                found.insert(l.next().captured(1).toStdString());
        }
    }
    return found;
}

TEST(SymbolIcons, EverySymbolTheOperatorScreensNameIsBundled)
{
    struct Case {
        const char* folder;
        std::set<std::string> expected; // a few the scan must see, so a broken scan cannot pass
    };
    const Case cases[] = {
        {"app/composer", {"photo", "link", "face.smiling", "minus.circle", "bell", "bubble.left", "plus"}},
        {"app/responses", {"square.and.arrow.down", "doc.on.doc", "checkmark", "bubble.left.and.bubble.right"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::set<std::string> used = namesUsedIn(QString::fromLatin1(c.folder));
        for (const std::string& name : c.expected)
            EXPECT_TRUE(used.contains(name)) << name;
        for (const std::string& name : used)
            EXPECT_FALSE(SymbolIcons::resourcePath(name).isEmpty()) << name << " has no bundled artwork";
    }
}

// Controls show drawn symbols, not pictographs typed into their texts (which the desktop's fonts
// draw in their own colours and sizes, whatever the theme).
TEST(SymbolIcons, OperatorScreensTypeNoPictographs)
{
    // The all-answered heading's party popper is part of its text.
    const std::set<char32_t> allowed = {U'\U0001F389'};
    for (const char* folder : {"app/composer", "app/responses"}) {
        QDirIterator files(QStringLiteral(PELIMO_SOURCE_DIR "/") + QString::fromLatin1(folder),
                           {QStringLiteral("*.cpp")}, QDir::Files);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            int lineNumber = 0;
            for (const QByteArray& line : file.readAll().split('\n')) {
                ++lineNumber;
                const QString text = QString::fromUtf8(line);
                if (text.trimmed().startsWith(QStringLiteral("//")))
                    continue;
                for (char32_t c : text.toUcs4()) {
                    const bool pictograph = (c >= 0x2190 && c <= 0x2BFF) || (c >= 0x1F000 && c <= 0x1FAFF) ||
                                            c == 0xFF0B || c == 0xFF0D;
                    EXPECT_FALSE(pictograph && !allowed.contains(c))
                        << path.toStdString() << ":" << lineNumber << " U+" << std::hex << unsigned(c);
                }
            }
        }
    }
}

TEST(SymbolIcons, BoundSymbolsFollowTheTheme)
{
    Theme::apply(ThemeMode::light);
    QCoreApplication::processEvents();
    QWidget window;
    auto& button = *new QToolButton(&window);
    button.setCheckable(true);
    SymbolIcons::bind(&button, "photo", SymbolIcons::role(QPalette::ButtonText), SymbolIcons::role(QPalette::Window));
    EXPECT_EQ(SymbolIcons::boundSymbol(&button), "photo");
    int followed = 0;
    QColor secondText;
    Theme::follow(&button, [&] {
        ++followed;
        secondText = button.palette().color(QPalette::PlaceholderText);
    });
    EXPECT_EQ(followed, 1);
    const auto shown = [&](QIcon::State state) {
        return ink(button.icon().pixmap(QSize(16, 16), QIcon::Normal, state).toImage());
    };
    const QPalette light = QApplication::palette();
    EXPECT_TRUE(near(shown(QIcon::Off), light.color(QPalette::ButtonText)));
    EXPECT_TRUE(near(shown(QIcon::On), light.color(QPalette::Window)));

    Theme::apply(ThemeMode::dark);
    QCoreApplication::processEvents(); // the new palette reaches the widgets by posted events
    const QPalette dark = QApplication::palette();
    ASSERT_FALSE(near(light.color(QPalette::ButtonText), dark.color(QPalette::ButtonText)));
    EXPECT_TRUE(near(shown(QIcon::Off), dark.color(QPalette::ButtonText)));
    EXPECT_TRUE(near(shown(QIcon::On), dark.color(QPalette::Window)));
    EXPECT_GE(followed, 2);
    EXPECT_EQ(secondText, dark.color(QPalette::PlaceholderText));

    // Binding again replaces the symbol, keeping one binding.
    SymbolIcons::bind(&button, "link", SymbolIcons::role(QPalette::ButtonText));
    EXPECT_EQ(SymbolIcons::boundSymbol(&button), "link");
    Theme::apply(ThemeMode::light);
    QCoreApplication::processEvents();
    EXPECT_TRUE(near(shown(QIcon::Off), light.color(QPalette::ButtonText)));
    EXPECT_EQ(SymbolIcons::boundSymbol(nullptr), "");
}

} // namespace
} // namespace pelimo
