/*
 * Checks two small mappings of the model types: the id each BackupRoute builds from its kind and
 * optional file, and the label themeTitle gives each ThemeMode.
 */
#include "app/model/AppTypes.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(BackupRoute, IdNamesTheSheetAndTheFile)
{
    EXPECT_EQ(BackupRoute::exportBackup().id(), QStringLiteral("export"));
    // An import with no file keeps the "import:" prefix with nothing after it, so its id still
    // differs from the export route's.
    EXPECT_EQ(BackupRoute::importFile().id(), QStringLiteral("import:"));
    // The local path follows the prefix as given, with its non-ASCII characters left unescaped.
    EXPECT_EQ(BackupRoute::importFile(QUrl::fromLocalFile(QStringLiteral("/home/u/백업.pelimo"))).id(),
              QStringLiteral("import:/home/u/백업.pelimo"));
}

TEST(ThemeTitle, EachChoiceHasItsLabel)
{
    EXPECT_EQ(themeTitle(ThemeMode::system), QStringLiteral("시스템"));
    EXPECT_EQ(themeTitle(ThemeMode::light), QStringLiteral("라이트"));
    EXPECT_EQ(themeTitle(ThemeMode::dark), QStringLiteral("어둡게"));
}

} // namespace
} // namespace pelimo
