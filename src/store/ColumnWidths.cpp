/*
 * Keeps a hidden grid column's width in the settings file and restores it when the column is shown
 * again, both for the column chooser and for revealing named status columns. Hiding stores the
 * width and sets it to 0; showing reads it back, with the default when none was kept.
 */
#include "store/ColumnWidths.h"

#include "core/IniFile.h"
#include "core/SettingsKeys.h"
#include "store/ContactGroups.h"

using namespace Qt::Literals::StringLiterals;

int ReadHiddenColumnWidth(const TIniFile &Ini, const QString &TableName, int Position)
{
    // A width the grid cannot use (negative) is no width kept.
    const int Width = Ini.ReadInteger(TableName, SettingsKeys::ColumnWidth(Position), SettingsKeys::DefaultColumnWidth);
    return Width >= 0 ? Width : SettingsKeys::DefaultColumnWidth;
}

void WriteHiddenColumnWidth(TIniFile &Ini, const QString &TableName, int Position, int Width)
{
    Ini.WriteInteger(TableName, SettingsKeys::ColumnWidth(Position), Width);
}

bool ApplyColumnChoice(TGridColumns &Columns, const QList<int> &Ticked, TIniFile &Ini, const QString &TableName)
{
    bool Changed = false;
    bool Written = false;
    for (int Position = 0; Position < Columns.size(); ++Position) {
        TGridColumn &Column = Columns[Position];
        const bool Tick = Ticked.contains(Position);
        // A column already in the state its tick asks for is left alone.
        if (Tick && !Column.Visible) {
            Column.Width = ReadHiddenColumnWidth(Ini, TableName, Position);
            Column.Visible = true;
            Changed = true;
        } else if (!Tick && Column.Visible) {
            WriteHiddenColumnWidth(Ini, TableName, Position, Column.Width);
            Column.Width = 0;
            Column.Visible = false;
            Changed = Written = true;
        }
    }
    // The file is written once after the loop, and only when a width was stored; showing a column
    // only reads.
    if (Written)
        Ini.UpdateFile();
    return Changed;
}

bool ShowStatusColumns(TGridColumns &Columns, const QString &Names, const TIniFile &Ini, const QString &TableName)
{
    // The list is lower-cased and both ends get ';' so that a field matches only as a whole entry
    // without regard to case: "phone" matches in ";phone;" but not inside ";phonenotes;".
    const QString List = u';' + Names.toLower() + u';';
    bool Changed = false;
    for (qsizetype Position = Columns.size() - 1; Position >= 1; --Position) {
        TGridColumn &Column = Columns[Position];
        if (!List.contains(u';' + Column.FieldName.toLower() + u';'))
            continue;
        // A column shown with width 0 counts as hidden and gets its kept width back.
        if (Column.Visible && Column.Width > 0)
            continue;
        Column.Width = ReadHiddenColumnWidth(Ini, TableName, int(Position));
        Column.Visible = true;
        Changed = true;
    }
    return Changed;
}

bool ShowStatusColumns(TContactGroups &Groups, const QString &Names, const TIniFile &Ini)
{
    if (!ShowStatusColumns(Groups.Columns(), Names, Ini, Groups.CurrentTableName()))
        return false;
    Groups.SaveColumnLayout();
    return true;
}
