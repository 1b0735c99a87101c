/*
 * Reads and writes saved contact filters in the Filters table through TDatabase, binding names as
 * parameters and quoting the table name. Every lookup by name goes through FindRowId or the same
 * "ORDER BY rowid LIMIT 1" query, so when several rows share a name, the oldest one is read,
 * overwritten, renamed or deleted. SaveFilter and RenameSavedFilter pass names through CleanName
 * before comparing or storing them, and write the stored name back to the caller only after the
 * statement succeeds. Errors of the writes become NotSaved or false, but the lookups in
 * RenameSavedFilter and DeleteSavedFilter run outside the try, so their errors go up.
 */
#include "store/SavedFilters.h"

#include "core/Platform.h"
#include "store/DatabaseError.h"
#include "store/Schema.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// "&" is removed before the cut, so the 500-character limit counts what remains: a 502-character
// answer with two "&" keeps all of its other 500 characters. Leading and trailing blanks are kept.
QString CleanName(QString Name)
{
    Name.remove(u'&');
    return Name.left(SavedFilterNameSize);
}

// QueryValue gives null when no row has this exact name; with duplicates, the lowest rowid is
// returned.
std::optional<qint64> FindRowId(TDatabase &Database, const QString &Name)
{
    const TDbValue Id = Database.QueryValue(u"SELECT rowid FROM "_s + QuoteIdentifier(StoreTables::Filters) +
                                                u" WHERE Name = :Name ORDER BY rowid LIMIT 1"_s,
                                            {{u":Name"_s, Name}});
    if (Id.IsNull())
        return std::nullopt;
    return Id.ToInt64();
}

} // namespace

QList<TSavedFilter> LoadSavedFilters(TDatabase &Database)
{
    // Sorting by rowid after Name lists rows with the same name in the order they were added.
    const TDbRows Rows = Database.Query(u"SELECT Name, Expression, HumanExpression FROM "_s +
                                        QuoteIdentifier(StoreTables::Filters) + u" ORDER BY Name, rowid"_s);
    QList<TSavedFilter> Filters;
    for (qsizetype I = 0; I < Rows.Count(); ++I)
        Filters.append({Rows.Value(I, u"Name"_s).ToString(), Rows.Value(I, u"Expression"_s).ToString(),
                        Rows.Value(I, u"HumanExpression"_s).ToString()});
    return Filters;
}

std::optional<TSavedFilter> FindSavedFilter(TDatabase &Database, const QString &Name)
{
    // The same row choice as FindRowId, so this returns the row that saving, renaming or deleting
    // would act on.
    const TDbRows Rows =
        Database.Query(u"SELECT Name, Expression, HumanExpression FROM "_s + QuoteIdentifier(StoreTables::Filters) +
                           u" WHERE Name = :Name ORDER BY rowid LIMIT 1"_s,
                       {{u":Name"_s, Name}});
    if (Rows.Count() == 0)
        return std::nullopt;
    return TSavedFilter{Rows.Value(0, u"Name"_s).ToString(), Rows.Value(0, u"Expression"_s).ToString(),
                        Rows.Value(0, u"HumanExpression"_s).ToString()};
}

QString OverwriteFilterQuestion()
{
    return Translate("Фильтр с таким названием уже существует. Переписать существующий фильтр?");
}

TSaveFilterResult SaveFilter(TDatabase &Database, QString &Name, const QString &Expression, const QString &Words,
                             const TAskFilterName &AskName, const TConfirmOverwrite &ConfirmOverwrite)
{
    // Checked before AskName, so an empty expression never shows the dialog.
    if (Expression.isEmpty())
        return TSaveFilterResult::NotSaved;
    // The proposal is Words when Name is blank after trimming (for example "  "); otherwise it is
    // Name untrimmed.
    const std::optional<QString> Answer = AskName(Name.trimmed().isEmpty() ? Words : Name);
    if (!Answer)
        return TSaveFilterResult::NotSaved;
    const QString NewName = CleanName(*Answer);
    // Only the blank check trims; the name is stored with any surrounding blanks.
    if (NewName.trimmed().isEmpty())
        return TSaveFilterResult::NotSaved;

    const TDbParams Params = {{u":Name"_s, NewName}, {u":Expression"_s, Expression}, {u":Words"_s, Words}};
    const QString Table = QuoteIdentifier(StoreTables::Filters);
    TSaveFilterResult Result = TSaveFilterResult::Added;
    try {
        // The lookup runs inside the try, so its errors also give NotSaved. A refusal from
        // ConfirmOverwrite returns before any write and leaves Name unchanged.
        if (const std::optional<qint64> RowId = FindRowId(Database, NewName)) {
            if (!ConfirmOverwrite(NewName))
                return TSaveFilterResult::NotSaved;
            TDbParams UpdateParams = Params;
            // The update targets the found rowid, so among duplicate names only the oldest row
            // changes.
            UpdateParams.emplace_back(u":RowId"_s, *RowId);
            Database.Execute(u"UPDATE "_s + Table +
                                 u" SET Name = :Name, Expression = :Expression, HumanExpression = :Words"
                                 u" WHERE rowid = :RowId"_s,
                             UpdateParams);
            Result = TSaveFilterResult::Replaced;
        } else {
            Database.Execute(u"INSERT INTO "_s + Table +
                                 u" (Name, Expression, HumanExpression) VALUES (:Name, :Expression, :Words)"_s,
                             Params);
        }
    } catch (const EDatabaseError &) {
        // A single statement: when it fails, nothing of it was written.
        return TSaveFilterResult::NotSaved;
    }
    // Name is set only after the write succeeded.
    Name = NewName;
    return Result;
}

QString DuplicateFilterNameMessage()
{
    return Translate("Все фильтры должны иметь разные имена.");
}

bool RenameSavedFilter(TDatabase &Database, const QString &OldName, QString &NewName,
                       const std::function<void(const QString &Message)> &ShowError)
{
    // The old filter must exist before the new name is looked at; a missing one gives false
    // without calling ShowError.
    const std::optional<qint64> RowId = FindRowId(Database, OldName);
    if (!RowId)
        return false;
    const QString Cleaned = CleanName(NewName);
    if (Cleaned.trimmed().isEmpty() || Cleaned == OldName)
        return false;
    // Cleaned differs from OldName here, so any row found belongs to another filter. Without
    // ShowError the rename still fails, only silently.
    if (FindRowId(Database, Cleaned)) {
        if (ShowError)
            ShowError(DuplicateFilterNameMessage());
        return false;
    }
    try {
        Database.Execute(u"UPDATE "_s + QuoteIdentifier(StoreTables::Filters) +
                             u" SET Name = :Name WHERE rowid = :RowId"_s,
                         {{u":Name"_s, Cleaned}, {u":RowId"_s, *RowId}});
    } catch (const EDatabaseError &) {
        // NewName keeps the caller's text when the write fails.
        return false;
    }
    NewName = Cleaned;
    return true;
}

bool DeleteSavedFilter(TDatabase &Database, const QString &Name)
{
    const std::optional<qint64> RowId = FindRowId(Database, Name);
    if (!RowId)
        return false;
    try {
        // Only the oldest row of that name is deleted; any later duplicates remain.
        Database.Execute(u"DELETE FROM "_s + QuoteIdentifier(StoreTables::Filters) + u" WHERE rowid = :RowId"_s,
                         {{u":RowId"_s, *RowId}});
    } catch (const EDatabaseError &) {
        return false;
    }
    return true;
}
