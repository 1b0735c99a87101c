/*
 * Keeps the settings and data folders in two file-scope strings that ComputeFolders fills; until
 * it runs, every getter and file-name function returns an empty string. The data folder starts out
 * equal to the settings folder. It is replaced only by the DatabasePath setting read from the
 * settings file in that folder.
 */
#include "core/Folders.h"

#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::Literals::StringLiterals;

namespace {

QString FSettingsFolder;
QString FDataFolder;

QString WithoutTrailingDelimiter(QString Path)
{
    // The size check keeps the root "/" intact.
    if (Path.size() > 1 && Path.endsWith(u'/'))
        Path.chop(1);
    return Path;
}

QString ReadDatabasePath(const QString &IniFileName)
{
    try {
        return TIniFile(IniFileName).ReadString(SettingsKeys::SectionSettings, SettingsKeys::DatabasePath);
    } catch (const EInOutError &) {
        // An unreadable settings file is reported when the settings are loaded; here it only means that no
        // other database folder was chosen.
        return QString();
    }
}

} // namespace

const QString &SettingsFolder()
{
    return FSettingsFolder;
}

const QString &DataFolder()
{
    return FDataFolder;
}

void ComputeFolders()
{
    const QString Base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // This must be set before GetIniFileName is called below, because that name is built from it.
    FSettingsFolder = Base.isEmpty() ? QString() : WithoutTrailingDelimiter(Base) + u"/Pelicast"_s;
    FDataFolder = FSettingsFolder;
    if (FSettingsFolder.isEmpty())
        return;
    const QString DatabasePath = WithoutTrailingDelimiter(ReadDatabasePath(GetIniFileName()));
    // A DatabasePath that names no existing folder is ignored, which leaves the data in the
    // settings folder.
    if (!DatabasePath.isEmpty() && QFileInfo(DatabasePath).isDir())
        FDataFolder = DatabasePath;
}

QString GetIniFileName()
{
    return FSettingsFolder.isEmpty() ? QString() : FSettingsFolder + u"/Pelicast.ini"_s;
}

QString GetDatabaseFileName()
{
    return GetDataFilePath(u"Pelicast.db"_s);
}

QString GetDataFilePath(const QString &Name)
{
    return FDataFolder.isEmpty() ? QString() : FDataFolder + u'/' + Name;
}

QString GetTempFolder()
{
    return WithoutTrailingDelimiter(QDir::tempPath());
}

QString GetTempFileName(const QString &Folder)
{
    const QString Base = Folder.isEmpty() ? GetTempFolder() : WithoutTrailingDelimiter(Folder);
    QTemporaryFile File(Base + u"/tmpXXXXXX"_s);
    // The file must outlive the QTemporaryFile object, which would otherwise delete it on
    // destruction.
    File.setAutoRemove(false);
    if (!File.open())
        return QString();
    return QFileInfo(File.fileName()).absoluteFilePath();
}
