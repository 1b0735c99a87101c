#include "store/GridEditing.h"

#include "core/Platform.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

QString DateFormatMessage()
{
    return Translate("Неправильный формат даты. Дата должна быть в формате") + u" dd.MM.yyyy"_s;
}

TDbValue BirthdayFromText(const QString &Text)
{
    const QString Trimmed = Text.trimmed();
    if (Trimmed.isEmpty())
        return {};
    const QDate Date = QDate::fromString(Trimmed, u"dd.MM.yyyy"_s);
    if (!Date.isValid())
        throw EDataEditError(DateFormatMessage());
    return Date;
}

void SetBirthdayText(TTableView &View, const QString &Text)
{
    View.SetValue(u"Birthday"_s, BirthdayFromText(Text));
}

QString PostErrorMessage(const EDatabaseError &Error)
{
    if (Error.IsDateFormatError())
        return DateFormatMessage();
    if (Error.IsUniqueViolation())
        return Translate("Повторный номер телефона");
    return Translate("Ошибка") + u": "_s + Error.Message();
}

void InitNewRow(TTableView &View)
{
    if (View.State() == TTableView::TState::Insert && View.HasField(u"CreatedDate"_s))
        View.SetValue(u"CreatedDate"_s, QDate::currentDate());
}

bool CancelEmptyNewRow(TTableView &View)
{
    if (View.State() != TTableView::TState::Insert || !View.Value(u"Phone"_s).ToString().isEmpty())
        return false;
    View.Cancel();
    return true;
}

int DeleteVisibleRows(TTableView &View)
{
    if (View.IsEditing())
        View.Post();
    QString Sql = u"DELETE FROM "_s + QuoteIdentifier(View.TableName());
    if (View.IsFiltered())
        Sql += u" WHERE ("_s + View.FilterCondition() + u")"_s;
    const int Deleted = View.Database().Execute(Sql, View.FilterParams());
    View.Refresh();
    return Deleted;
}

QString ContactCountText(std::optional<qint64> RecordCount, bool Inserting)
{
    if (!RecordCount)
        return {};
    const qint64 Count = *RecordCount + (Inserting ? 1 : 0);
    if (Count > 999999)
        return u" ("_s + Translate("много") + u")"_s;
    return u" ("_s + QString::number(Count) + u")"_s;
}

QString ContactCountText(const TTableView &View)
{
    if (!View.IsOpen())
        return {};
    return ContactCountText(View.RecordCount(), View.State() == TTableView::TState::Insert);
}
