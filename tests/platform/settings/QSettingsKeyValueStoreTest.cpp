/*
 * Tests the QSettings-backed key-value store on a settings file in a temporary folder. Most tests
 * write through one store and read back through a second opened on the same path, so each value
 * must come back from the file as the kind it was set as.
 */
#include "core/settings/DefaultsDictionary.h"
#include "platform/settings/QSettingsKeyValueStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using pelimo::KeyValue;
using pelimo::KeyValueData;
using pelimo::QSettingsKeyValueStore;

class QSettingsStore : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("Pelimo.conf")); }
    QTemporaryDir dir_;
};

// What one run writes, the next run (a new QSettings reading the file) must read back as the same
// kind of value.
TEST_F(QSettingsStore, ValuesSurviveARestartWithTheirKind)
{
    // The length 12 is needed because the bytes begin with a NUL; without it the string would stop
    // at that first byte and be empty.
    const std::string binary("\x00\x01{\"a\":\"b\"}\xff", 12);
    {
        QSettingsKeyValueStore store(path());
        store.setInteger("updateBannerDismissedBuild", 1234567890123);
        store.setBoolean("flag", true);
        store.setString("themeMode", "dark");
        store.setString("myExternalID", "학번 2024-01, 3반");
        // A string written in QSettings' own byte-array notation must still read back as that
        // string, never as data.
        store.setString("atSign", "@ByteArray(not data)");
        store.setData("pel.ddays.v2", binary);
        store.setString("pel.mychannel.lastseen.ab/c d", "2026-01-01T00:00:00Z");
    }
    // The first store has gone out of scope before this one opens the file.
    QSettingsKeyValueStore reread(path());
    EXPECT_EQ(reread.integer("updateBannerDismissedBuild"), 1234567890123);
    EXPECT_TRUE(reread.boolean("flag"));
    EXPECT_EQ(reread.string("themeMode"), "dark");
    EXPECT_EQ(reread.string("myExternalID"), "학번 2024-01, 3반");
    EXPECT_EQ(reread.string("atSign"), "@ByteArray(not data)");
    EXPECT_FALSE(reread.data("atSign").has_value());
    EXPECT_EQ(reread.data("pel.ddays.v2"), binary);
    EXPECT_FALSE(reread.string("pel.ddays.v2").has_value());
    EXPECT_EQ(reread.string("pel.mychannel.lastseen.ab/c d"), "2026-01-01T00:00:00Z");
    EXPECT_FALSE(reread.contains("never"));
}

TEST_F(QSettingsStore, DictionaryStaysDataAcrossRestart)
{
    const pelimo::TextDictionary names{{"app-1", "우리 반"}, {"app=2", "a;b,c"}};
    {
        QSettingsKeyValueStore store(path());
        pelimo::saveDefaultsDictionary(store, names, "knownSubscriptions");
    }
    QSettingsKeyValueStore reread(path());
    EXPECT_EQ(pelimo::loadDefaultsDictionary(reread, "knownSubscriptions"), names);
}

TEST_F(QSettingsStore, RemoveTakesOneKeyAndEmptyKeyNothing)
{
    QSettingsKeyValueStore store(path());
    store.setString("a", "1");
    store.setString("b", "2");
    // An empty key must remove nothing, whereas QSettings::remove with an empty key clears every
    // key in the group.
    store.remove("");
    store.remove("a");
    QSettingsKeyValueStore reread(path());
    EXPECT_FALSE(reread.contains("a"));
    EXPECT_EQ(reread.string("b"), "2");
}

TEST_F(QSettingsStore, DefaultStoreUsesThePelimoOrganisation)
{
    // Pointing the user configuration folder at the temporary folder keeps the default store's
    // file out of the real settings.
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    {
        QSettingsKeyValueStore store;
        store.setString("themeMode", "light");
    }
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("Pelimo/Pelimo.conf"))));
    qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
