#pragma once

#include <QString>

// Where the program keeps its files. Both folders are worked out once by InitializeHelpers() and do not
// change during a run; neither is created here (the database start-up creates the data folder).

// The per-user folder of the settings file: the user's data location (XDG_DATA_HOME, usually
// ~/.local/share) followed by "/Pelicast". Empty when the system reports no such location.
const QString &SettingsFolder();

// The folder of the database, the column-layout files and the default logs: the folder named by the key
// DatabasePath in section Settings of the settings file, if it exists, otherwise SettingsFolder().
const QString &DataFolder();

// Works out both folders anew. Called by InitializeHelpers().
void ComputeFolders();

// SettingsFolder()/Pelicast.ini, empty when there is no settings folder.
QString GetIniFileName();
// DataFolder()/Pelicast.db, empty when there is no data folder.
QString GetDatabaseFileName();
// DataFolder()/Name, empty when there is no data folder.
QString GetDataFilePath(const QString &Name);

// The system's folder for temporary files, without a trailing "/".
QString GetTempFolder();
// Creates an empty file with a unique name starting with "tmp" in Folder (in GetTempFolder() when Folder is
// empty) and returns its absolute name; empty when the file cannot be created. The caller deletes it.
QString GetTempFileName(const QString &Folder = QString());
