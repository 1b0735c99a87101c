/*
 * Converts between the text shown in or typed into the contact grid and the values a TTableView
 * stores, and applies the grid's row rules. CellDisplayText formats stored values; SetCellText,
 * with BirthdayFromText for dates, parses typed text back and throws EDataEditError on bad input.
 * PostErrorMessage turns engine errors into user messages. InitNewRow, CancelEmptyNewRow,
 * DeleteVisibleRows and ContactCountText act on the view's current state.
 */
#include "store/GridEditing.h"

#include "core/Platform.h"
#include "store/ImportValues.h"

#include <QDate>
#include <QTime>

using namespace Qt::Literals::StringLiterals;

QString DateFormatMessage()
{
    return Translate("Неправильный формат даты. Дата должна быть в формате dd.MM.yyyy");
}

TDbValue BirthdayFromText(const QString &Text)
{
    const QString Trimmed = Text.trimmed();
    // Surrounding blanks are trimmed first, so "  " gives Null rather than an error.
    if (Trimmed.isEmpty())
        return {};
    const QDate Date = QDate::fromString(Trimmed, u"dd.MM.yyyy"_s);
    // Text that does not fit the pattern, or a day the calendar lacks such as 31.02.2020, gives an
    // invalid QDate and so the error.
    if (!Date.isValid())
        throw EDataEditError(DateFormatMessage());
    return Date;
}

void SetBirthdayText(TTableView &View, const QString &Text)
{
    View.SetValue(u"Birthday"_s, BirthdayFromText(Text));
}

QString CellDisplayText(const TDbValue &Value, TColumnType Type)
{
    // Null is handled outside the try and shows as empty whatever the type.
    if (Value.IsNull())
        return {};
    // A stored value whose conversion fails is caught below as EDatabaseError and falls through to
    // ToString.
    try {
        switch (Type) {
        case TColumnType::Date:
            return Value.ToDate().toString(u"dd.MM.yyyy"_s);
        case TColumnType::Time:
            return Value.ToTime().toString(u"hh:mm:ss"_s);
        case TColumnType::Float:
            // Fifteen significant digits keep 0.1 as "0.1" rather than its binary tail. Example:
            // 2.5 becomes "2.5", then "2,5" under a comma locale.
            return QString::number(Value.ToDouble(), 'g', 15).replace(u'.', LocaleDecimalSeparator());
        case TColumnType::Boolean:
            return Value.ToBool() ? Translate("Да") : Translate("Нет");
        // Text, whole numbers and the other types show as ToString gives them.
        default:
            break;
        }
    } catch (const EDatabaseError &) {
        // Another program stored something else there: shown as it is.
    }
    return Value.ToString();
}

QString NumberFormatMessage()
{
    return Translate("Значение должно быть числом.");
}

void SetCellText(TTableView &View, const QString &Field, const QString &Text)
{
    const std::optional<TColumnDef> Column = View.Column(Field);
    // An unknown field throws the plain EDatabaseError, not EDataEditError.
    if (!Column)
        throw EDatabaseError(u"Field "_s + Field + u" cannot be modified in "_s + View.TableName());
    const QString Trimmed = Text.trimmed();
    // For Text columns the blank case is decided below on the untrimmed text, so "  " is stored as
    // typed and only "" becomes Null.
    if (Trimmed.isEmpty() && Column->Type != TColumnType::Text) {
        View.SetValue(Field, TDbValue());
        return;
    }
    bool Ok = true;
    TDbValue Value;
    switch (Column->Type) {
    case TColumnType::Date:
        // Any Date column goes through the birthday parser, with the same format and message.
        Value = BirthdayFromText(Trimmed);
        break;
    case TColumnType::Time: {
        // Seconds are optional: "9:05" fails the first pattern and is read by the second as
        // 09:05:00.
        QTime Time = QTime::fromString(Trimmed, u"h:mm:ss"_s);
        if (!Time.isValid())
            Time = QTime::fromString(Trimmed, u"h:mm"_s);
        if (!Time.isValid())
            throw EDataEditError(Translate("Неправильный формат времени. Время должно быть в формате hh:mm:ss"));
        Value = Time;
        break;
    }
    case TColumnType::Integer:
    case TColumnType::BigInt:
    case TColumnType::AutoInc:
        // toLongLong clears Ok for letters and for values beyond 64 bits; the check after the
        // switch raises the number message.
        Value = Trimmed.toLongLong(&Ok);
        break;
    case TColumnType::Float: {
        QString Number = Trimmed;
        Number.replace(u',', u'.');
        Value = Number.toDouble(&Ok);
        break;
    }
    case TColumnType::Boolean:
        // The words are compared after translation, ignoring case.
        if (Trimmed.compare(Translate("Да"), Qt::CaseInsensitive) == 0)
            Value = true;
        else if (Trimmed.compare(Translate("Нет"), Qt::CaseInsensitive) == 0)
            Value = false;
        else
            throw EDataEditError(Translate("Введите \"Да\" или \"Нет\"."));
        break;
    case TColumnType::Text:
        Value = Text.isEmpty() ? TDbValue() : TDbValue(Text);
        break;
    }
    // Only the numeric branches clear Ok; the other branches throw by themselves.
    if (!Ok)
        throw EDataEditError(NumberFormatMessage());
    View.SetValue(Field, Value);
}

QString PostErrorMessage(const EDatabaseError &Error)
{
    // The checks run in this order, so an error that matches both tests gets the date message.
    if (Error.IsDateFormatError())
        return DateFormatMessage();
    if (Error.IsUniqueViolation())
        return Translate("Повторный номер телефона");
    return Translate("Ошибка: %1").arg(Error.Message());
}

void InitNewRow(TTableView &View)
{
    // Tables without CreatedDate, and rows not being inserted, are left unchanged.
    if (View.State() == TTableView::TState::Insert && View.HasField(u"CreatedDate"_s))
        View.SetValue(u"CreatedDate"_s, QDate::currentDate());
}

bool CancelEmptyNewRow(TTableView &View)
{
    // In any other state, or once Phone has text, nothing changes and false is returned.
    if (View.State() != TTableView::TState::Insert || !View.Value(u"Phone"_s).ToString().isEmpty())
        return false;
    View.Cancel();
    return true;
}

int DeleteVisibleRows(TTableView &View)
{
    // A pending edit is posted first so the edited row is already in the table when the DELETE
    // runs.
    if (View.IsEditing())
        View.Post();
    // The filter condition is wrapped in parentheses to keep its own precedence, and its
    // parameters come from FilterParams.
    QString Sql = u"DELETE FROM "_s + QuoteIdentifier(View.TableName());
    if (View.IsFiltered())
        Sql += u" WHERE ("_s + View.FilterCondition() + u")"_s;
    const int Deleted = View.Database().Execute(Sql, View.FilterParams());
    // Refreshed after the statement so the view no longer shows the deleted rows.
    View.Refresh();
    return Deleted;
}

QString ContactCountText(std::optional<qint64> RecordCount, bool Inserting)
{
    if (!RecordCount)
        return {};
    // Example: 41 rows while inserting gives " (42)"; 999999 while inserting gives 1000000, which
    // exceeds the limit and shows the translated "many" text.
    const qint64 Count = *RecordCount + (Inserting ? 1 : 0);
    if (Count > 999999)
        return u" %1"_s.arg(Translate("(много)"));
    return u" ("_s + QString::number(Count) + u")"_s;
}

QString ContactCountText(const TTableView &View)
{
    if (!View.IsOpen())
        return {};
    return ContactCountText(View.RecordCount(), View.State() == TTableView::TState::Insert);
}
