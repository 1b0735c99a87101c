#pragma once

#include "store/Database.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Saved contact filters: rows of the table Filters (Name, Expression, HumanExpression), shared by all
// groups. Names are compared exactly; the table does not forbid duplicates, the rules below avoid them.

struct TSavedFilter
{
    QString Name;
    QString Expression;
    QString HumanExpression;

    bool operator==(const TSavedFilter &) const = default;
};

// The longest name the table holds.
inline constexpr int SavedFilterNameSize = 500;

// All saved filters in Name order (the order of the filter menu at start-up).
QList<TSavedFilter> LoadSavedFilters(TDatabase &Database);
std::optional<TSavedFilter> FindSavedFilter(TDatabase &Database, const QString &Name);

// Asks for the name with a proposal ("Название фильтра:"); nullopt when the user cancels.
using TAskFilterName = std::function<std::optional<QString>(const QString &Proposed)>;
// Asks whether the filter of that name may be overwritten.
using TConfirmOverwrite = std::function<bool(const QString &Name)>;

enum class TSaveFilterResult
{
    NotSaved,
    Added,   // a new row: the menu gets a new item
    Replaced // the row of that name was overwritten: the menu keeps its item
};

// The question asked before overwriting, "Фильтр с таким названием уже существует. Переписать
// существующий фильтр?".
QString OverwriteFilterQuestion();

// Saves the filter under a name the user chooses (proposed: Name, or the words when Name is blank). "&"
// are removed from the answer, a blank answer saves nothing, a long one is cut to 500 characters; an
// existing name is overwritten only when ConfirmOverwrite agrees. On success Name becomes the saved name.
// An empty expression saves nothing; a failing write saves nothing and leaves the table as it was.
TSaveFilterResult SaveFilter(TDatabase &Database, QString &Name, const QString &Expression, const QString &Words,
                             const TAskFilterName &AskName, const TConfirmOverwrite &ConfirmOverwrite);

// The error shown when a rename would give two filters one name, "Все фильтры должны иметь разные имена.".
QString DuplicateFilterNameMessage();

// Renames the saved filter OldName. False when there is none, when the new name (without "&", cut to 500
// characters) is blank or equals the old one, when the write fails, or when another filter has the new
// name: then ShowError gets DuplicateFilterNameMessage(). NewName becomes the name actually stored.
bool RenameSavedFilter(TDatabase &Database, const QString &OldName, QString &NewName,
                       const std::function<void(const QString &Message)> &ShowError);

// Deletes the saved filter of that name; false when there is none or the delete fails.
bool DeleteSavedFilter(TDatabase &Database, const QString &Name);
