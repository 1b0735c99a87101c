#pragma once

#include "store/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

// The column list of the contact grid: which table column each grid column shows, under which title (a
// column code such as "A" or "B1", " - " and a name), how wide, and whether it is shown and editable. The
// codes name contact columns in message templates as "((code))".

struct TGridColumn
{
    QString FieldName;
    QString Title;
    int Width = 80;
    bool Visible = true;
    bool ReadOnly = false;

    bool operator==(const TGridColumn &) const = default;
};

using TGridColumns = QList<TGridColumn>;

// The code of a position: 'A' + Index mod 26, followed by Index div 26 when it is above 0 (0 → A, 25 → Z,
// 26 → A1, 27 → B1, 52 → A2).
QString ColumnCodeOf(int Index);
// The code of the position, " - " and the name without leading blanks; the code alone for an empty name.
QString ColumnTitle(int Index, const QString &Name);
// The part of a title before the first " - ", or the whole title.
QString ColumnCode(const QString &Title);
// False for the status columns (ToSend, MessageIds, ComPort, Sent, Delivered, ID, SentDate, SentTime,
// DeliveredString, SendError), true for every other column.
bool IsContactColumn(const QString &FieldName);

// The default columns of a table with the given fields (those of its view, calculated ones included):
// the black list's three, or a group's contact columns (Phone, Birthday, the LName to Rest columns when
// LName exists, the Field columns), each titled by its position and 80 wide, followed by the status
// columns and the hidden ID column "Код" in front.
TGridColumns BuildDefaultColumns(const QString &TableName, const QStringList &FieldNames);
// Appends the status columns (not for the black list) titled by their positions and puts the hidden ID
// column "Код" first.
void AddStatusColumns(TGridColumns &Columns, const QString &TableName);

// True when the columns are worth keeping: at least two, or one bound to an existing field.
bool IsUsableLayout(const TGridColumns &Columns, const QStringList &FieldNames);
// Reads the layout file of the table (beside the database) and drops, from the last column down to the
// second, the columns whose field the view lacks. False, with Columns emptied, when there is no file, it
// cannot be read, or too little remains: the caller then builds the default columns.
bool LoadColumnLayout(const TDatabase &Database, const QString &TableName, const QStringList &FieldNames,
                      TGridColumns &Columns);
// Writes the columns to the layout file of the table (replacing it) when they are usable; false when
// nothing was written. Errors writing the file raise EInOutError.
bool SaveColumnLayout(const TDatabase &Database, const QString &TableName, const QStringList &FieldNames,
                      const TGridColumns &Columns);
