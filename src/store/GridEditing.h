#pragma once

#include "store/DatabaseError.h"
#include "store/TableView.h"

#include <QString>

#include <optional>

// The editing rules of the contact grid that do not depend on the widget.

// A value typed into the grid that cannot be stored (an unreadable birthday).
class EDataEditError : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// "Неправильный формат даты. Дата должна быть в формате dd.MM.yyyy".
QString DateFormatMessage();
// The birthday typed into the grid: Null for an empty (or blank) text, the date for a text in the user's
// short date format dd.MM.yyyy; EDataEditError with DateFormatMessage() otherwise.
TDbValue BirthdayFromText(const QString &Text);
// Sets the current row's Birthday from typed text (see BirthdayFromText).
void SetBirthdayText(TTableView &View, const QString &Text);
// The text the grid shows for a stored value of a column of that type: empty for Null, dates dd.MM.yyyy,
// times hh:mm:ss, floats with the locale's decimal separator, booleans "Да"/"Нет", anything else as stored
// (a value the type does not fit is shown as it is). The CSV export writes the same texts.
QString CellDisplayText(const TDbValue &Value, TColumnType Type);
// "Значение должно быть числом."
QString NumberFormatMessage();
// Sets a column of the row being edited from the text typed into the grid: a blank text gives Null; a date is
// read as dd.MM.yyyy (EDataEditError with DateFormatMessage() otherwise), a time as hh:mm or hh:mm:ss, whole
// numbers and floats (with "," or ".") must be numbers (EDataEditError with NumberFormatMessage()), a boolean
// is "Да" or "Нет" (any letter case); texts are kept as typed.
void SetCellText(TTableView &View, const QString &Field, const QString &Text);
// The message shown for a failed post of the grid: the date-format message when the engine's text
// contains "date format", "Повторный номер телефона" when it contains "uniq", else "Ошибка: " and the
// engine's text.
QString PostErrorMessage(const EDatabaseError &Error);
// What a new row gets at once: today's CreatedDate in the black list.
void InitNewRow(TTableView &View);
// Up in the black list: a new, not yet posted row whose Phone is still empty is cancelled. True when it was.
bool CancelEmptyNewRow(TTableView &View);
// Deletes every row that passes the view's filter (all rows without one) in one statement and refreshes
// the view. Returns the number of rows deleted. A pending edit is posted first.
int DeleteVisibleRows(TTableView &View);
// The text after the Contacts caption: " (n)" with n the visible rows plus one while a row is being
// inserted, " (много)" beyond 999999, empty when the count is unknown.
QString ContactCountText(std::optional<qint64> RecordCount, bool Inserting);
// The same for an open view (empty when it is closed).
QString ContactCountText(const TTableView &View);
