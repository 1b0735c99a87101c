/*
 * Checks that a database folder written under the settings key becomes the data folder. Each case
 * writes the key into the settings file inside a temporary data home, recomputes the folders and
 * compares the result. A missing or empty folder falls back to the settings folder.
 */
#include "core/SettingsKeys.h"

#include "core/Folders.h"
#include "core/IniFile.h"
#include "tests/app/TemporaryDataHome.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The start-up folder logic and the settings writers share one spelling of the database folder key.
TEST(SettingsKeysTest, DataFolderFollowsTheDatabasePathKey)
{
    TTemporaryDataHome Home;
    const QString Database = Home.Folder(u"База"_s);
    const QString Settings = SettingsFolder();

    const struct
    {
        const char *Name;
        QString Value;
        QString Expected;
    } Cases[] = {
        {"existing folder", Database, Database},
        {"missing folder", Database + u"/нет"_s, Settings},
        {"empty", QString(), Settings},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TIniFile Ini(GetIniFileName());
        Ini.WriteString(SettingsKeys::SectionSettings, SettingsKeys::DatabasePath, Case.Value);
        Ini.UpdateFile();
        // The folders are recomputed after the file is written, so each case reads its own value.
        ComputeFolders();
        EXPECT_EQ(DataFolder(), Case.Expected);
    }
}
