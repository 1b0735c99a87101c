#pragma once

#include "core/Folders.h"
#include "core/IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <vector>

// A throw-away XDG_DATA_HOME, so that the settings file and the data folder of a test are its own; the
// old value and the folders are restored afterwards.
class TTemporaryDataHome
{
public:
    TTemporaryDataHome()
        : FHadOld(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
        , FOld(qgetenv("XDG_DATA_HOME"))
    {
        EXPECT_TRUE(FHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(FHome.path()));
        ComputeFolders();
    }
    ~TTemporaryDataHome()
    {
        if (FHadOld)
            qputenv("XDG_DATA_HOME", FOld);
        else
            qunsetenv("XDG_DATA_HOME");
        ComputeFolders();
    }
    TTemporaryDataHome(const TTemporaryDataHome &) = delete;
    TTemporaryDataHome &operator=(const TTemporaryDataHome &) = delete;

    QString Path() const { return FHome.path(); }
    // A folder inside the temporary home, created.
    QString Folder(const QString &Name) const
    {
        const QString Path = FHome.filePath(Name);
        QDir().mkpath(Path);
        return Path;
    }

private:
    QTemporaryDir FHome;
    bool FHadOld;
    QByteArray FOld;
};

struct TSettingValue
{
    QString Section;
    QString Key;
    QString Value;
};

// Writes the values into the settings file of the current folders.
inline void WriteSettings(const std::vector<TSettingValue> &Values)
{
    TIniFile Ini(GetIniFileName());
    for (const TSettingValue &Value : Values)
        Ini.WriteString(Value.Section, Value.Key, Value.Value);
    Ini.UpdateFile();
}
