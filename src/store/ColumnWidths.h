#pragma once

#include "store/GridColumns.h"

#include <QList>
#include <QString>

class TIniFile;

// The width a hidden grid column had, kept in the settings file so that showing the column again brings it
// back: section = the table's name, key "ColumnWidth" + the column's position, 75 when none was kept.
int ReadHiddenColumnWidth(const TIniFile &Ini, const QString &TableName, int Position);
void WriteHiddenColumnWidth(TIniFile &Ini, const QString &TableName, int Position, int Width);

// The column chooser's "ОК": every ticked column that is hidden gets its kept width back and is shown; every
// unticked column that is shown has its width kept, width 0 and is hidden. Ticked holds grid positions. The
// settings file is written (UpdateFile) when a width was kept. True when any column changed; saving the
// layout is the caller's business (it does so also after "Отмена").
bool ApplyColumnChoice(TGridColumns &Columns, const QList<int> &Ticked, TIniFile &Ini, const QString &TableName);

// Makes the columns bound to the named fields (";"-separated, e.g. "DeliveredString;SendError") visible
// again with their kept width, from the last column down to the second (the first is never touched), unless
// a column is shown and wider than 0 already. True when any column changed (the caller then saves the
// layout).
bool ShowStatusColumns(TGridColumns &Columns, const QString &Names, const TIniFile &Ini, const QString &TableName);

class TContactGroups;
// The same over the current group's grid columns, whose layout is saved when any column changed.
bool ShowStatusColumns(TContactGroups &Groups, const QString &Names, const TIniFile &Ini);
