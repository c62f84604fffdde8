/*
 * Checks how desktop-entry Exec values are written and read, and the autostart item that keeps one
 * .desktop file in an autostart folder. The quoting tests round-trip each path through execValue
 * and parseExecValue. The folder tests give each item a fresh temporary directory and drive it
 * through status, registerItem and unregisterItem. They then check LoginItemController moving an
 * older entry that ran the app itself over to one that runs the launcher. Last, they check where
 * the user's autostart folder is found.
 */
#include "core/launch/XdgAutostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace Entry = pelimo::DesktopEntry;
using pelimo::LoginItemStatus;
using pelimo::XdgAutostartItem;

struct QuoteCase {
    const char* name;
    std::string argument;
    // The exact text after "Exec=", including the file's own string escapes.
    std::string execValue; // as it stands in the file
};

class ExecQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ExecQuoting, FollowsTheDesktopEntryRules)
{
    const auto& c = GetParam();
    EXPECT_EQ(Entry::execValue({c.argument}), c.execValue);
    // Reading the line back gives the program path unchanged.
    EXPECT_EQ(Entry::parseExecValue(c.execValue), std::vector<std::string>{c.argument});
}

// An argument with no reserved character stays bare, non-ASCII included; a space or any other
// reserved character puts the whole argument in double quotes. A percent sign is always doubled,
// quoted or not, because it starts a field code. Tab and newline are written inside quotes as the
// file's \t and \n escapes.
INSTANTIATE_TEST_SUITE_P(
    Paths, ExecQuoting,
    ::testing::Values(
        QuoteCase{"plain", "/usr/bin/pelimo-launcher", "/usr/bin/pelimo-launcher"},
        QuoteCase{"space", "/home/u/My Apps/pelimo-launcher", R"("/home/u/My Apps/pelimo-launcher")"},
        QuoteCase{"korean", "/home/사용자/pelimo-launcher", "/home/사용자/pelimo-launcher"},
        QuoteCase{"percent", "/opt/100%/pelimo-launcher", "/opt/100%%/pelimo-launcher"},
        QuoteCase{"percentQuoted", "/opt/a b%f/x", R"("/opt/a b%%f/x")"},
        // Inside quotes ", `, $ and \ take a backslash, and every backslash is then doubled by the
        // string escapes of the file.
        QuoteCase{"doubleQuote", R"(/opt/a"b/x)", R"("/opt/a\\"b/x")"},
        QuoteCase{"dollarBacktick", "/opt/$HOME`id`/x", R"("/opt/\\$HOME\\`id\\`/x")"},
        QuoteCase{"backslash", R"(/opt/a\b/x)", R"("/opt/a\\\\b/x")"},
        QuoteCase{"shellCharacters", "/opt/a;b&c|d>e<f~g*h?i#j(k)l'm/x", R"("/opt/a;b&c|d>e<f~g*h?i#j(k)l'm/x")"},
        QuoteCase{"tab", "/opt/a\tb", "\"/opt/a\\tb\""},
        QuoteCase{"newline", "/opt/a\nb", "\"/opt/a\\nb\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExecParsing, SplitsArgumentsAndRefusesBrokenQuotes)
{
    EXPECT_EQ(Entry::parseExecValue(R"(pelimo --quiet-start "a b")"),
              (std::vector<std::string>{"pelimo", "--quiet-start", "a b"}));
    // An opening quote with no closing one gives nullopt instead of a partial list.
    EXPECT_EQ(Entry::parseExecValue(R"("unbalanced)"), std::nullopt);
}

class AutostartFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, which is why the pattern is a mutable string and
        // its data() is passed.
        std::string pattern = (fs::temp_directory_path() / "pelimo-autostart-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        dir_ = root_ / "autostart"; // not there yet: registering creates it
    }
    void TearDown() override { fs::remove_all(root_); }

    // The first name in the list is the file the item writes. The program is the path put in Exec,
    // and nullopt gives status notFound.
    XdgAutostartItem launcher(std::optional<fs::path> program = fs::path("/opt/Pelimo Apps/pelimo-launcher"))
    {
        return XdgAutostartItem(dir_, {"com.pelimo.mac.Launcher.desktop"}, std::move(program),
                                {"Pelimo", "로그인할 때 Pelimo를 시작합니다", "com.pelimo.mac.Launcher"});
    }
    XdgAutostartItem mainApp()
    {
        // Lists two file names, so an entry under the older "pelimo.desktop" is recognised as this
        // item's, as the migration test relies on.
        return XdgAutostartItem(dir_, {"com.pelimo.mac.desktop", "pelimo.desktop"}, fs::path("/usr/bin/pelimo"),
                                {"Pelimo", "", "com.pelimo.mac"});
    }
    void write(const std::string& name, const std::string& text)
    {
        fs::create_directories(dir_);
        // Creates the folder first, because SetUp leaves it absent.
        std::ofstream(dir_ / name) << text;
    }
    std::string read(const std::string& name)
    {
        std::ifstream in(dir_ / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root_;
    fs::path dir_;
};

TEST_F(AutostartFolder, RegisterWritesAnEntryThatRunsTheLauncher)
{
    auto item = launcher();
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    item.registerItem();
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);

    const auto text = read("com.pelimo.mac.Launcher.desktop");
    // rfind at position 0 tests that the text begins with the group header.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    std::optional<std::string> exec;
    // mainGroup yields the key-value pairs of the [Desktop Entry] group.
    for (const auto& [key, value] : Entry::mainGroup(text)) {
        if (key == "Exec")
            exec = value;
        if (key == "Type") {
            EXPECT_EQ(value, "Application");
        }
    }
    ASSERT_TRUE(exec);
    // The path contains a space, so it is written in double quotes.
    EXPECT_NE(text.find("Exec=\"/opt/Pelimo Apps/pelimo-launcher\"\n"), std::string::npos) << text;
    EXPECT_EQ(Entry::parseExecValue(*exec), std::vector<std::string>{"/opt/Pelimo Apps/pelimo-launcher"});

    // Nothing half-written is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // Unregistering deletes the file, and a second call on the missing file must not throw.
    item.unregisterItem();
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    item.unregisterItem(); // already gone: no error
}

TEST_F(AutostartFolder, EntrySwitchedOffByTheUserAwaitsApproval)
{
    // Either switch-off key makes an existing entry report requiresApproval instead of enabled;
    // registering over it writes a fresh entry without the key.
    for (const std::string off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        write("com.pelimo.mac.Launcher.desktop", "[Desktop Entry]\nType=Application\nExec=x\n" + off + "\n");
        auto item = launcher();
        EXPECT_EQ(item.status(), LoginItemStatus::requiresApproval) << off;
        item.registerItem(); // switching it on in the settings window writes a running entry
        EXPECT_EQ(item.status(), LoginItemStatus::enabled) << off;
    }
    // Keys of another group do not count.
    write("com.pelimo.mac.Launcher.desktop", "[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n");
    // Hidden=true sits under a [Desktop Action] group, outside the main group, so the entry stays
    // enabled.
    EXPECT_EQ(launcher().status(), LoginItemStatus::enabled);
}

TEST_F(AutostartFolder, WithoutTheLauncherProgramNothingIsRegistered)
{
    auto missing = launcher(std::nullopt);
    EXPECT_EQ(missing.status(), LoginItemStatus::notFound);
    EXPECT_THROW(missing.registerItem(), pelimo::LoginItemError);
    EXPECT_FALSE(fs::exists(dir_ / "com.pelimo.mac.Launcher.desktop"));

    // A path with a control character, or a relative path, is refused at registration, and no
    // entry is left in the folder.
    auto controlCharacter = launcher(fs::path("/opt/a\x01/pelimo-launcher"));
    EXPECT_THROW(controlCharacter.registerItem(), pelimo::LoginItemError);
    auto relative = launcher(fs::path("bin/pelimo-launcher"));
    EXPECT_THROW(relative.registerItem(), pelimo::LoginItemError);
    EXPECT_FALSE(fs::exists(dir_ / "com.pelimo.mac.Launcher.desktop"));
}

TEST_F(AutostartFolder, OlderEntryThatRunsTheAppMigratesToTheLauncher)
{
    write("pelimo.desktop", "[Desktop Entry]\nType=Application\nName=Pelimo\nExec=/usr/bin/pelimo\n");
    auto launcherItem = launcher();
    auto legacy = mainApp();
    // The controller reads both items. Its state is off because the launcher entry does not exist
    // yet, even though the legacy one does.
    pelimo::LoginItemController controller(launcherItem, legacy);

    EXPECT_EQ(controller.state(), pelimo::LoginItemController::State::off);
    // Returns true when it moved something: the launcher entry is written and the legacy file
    // removed.
    EXPECT_TRUE(controller.migrate());
    EXPECT_EQ(controller.state(), pelimo::LoginItemController::State::on);
    EXPECT_FALSE(fs::exists(dir_ / "pelimo.desktop"));
    EXPECT_TRUE(fs::exists(dir_ / "com.pelimo.mac.Launcher.desktop"));

    EXPECT_FALSE(controller.migrate()); // nothing left to move
}

TEST_F(AutostartFolder, DirectoryFollowsXdgConfigHome)
{
    // XDG_CONFIG_HOME is saved so it can be put back at the end.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    EXPECT_EQ(pelimo::userAutostartDirectory(), root_ / "autostart");
    setenv("XDG_CONFIG_HOME", "relative/path", 1); // not absolute: ignored
    setenv("HOME", "/home/someone", 1);
    // With the relative value ignored, the folder falls back to HOME followed by
    // .config/autostart.
    EXPECT_EQ(pelimo::userAutostartDirectory(), fs::path("/home/someone/.config/autostart"));
    if (saved)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
