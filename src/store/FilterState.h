#pragma once

#include "store/FilterCompiler.h"

#include <QList>
#include <QString>

// The filter currently on for the open group: its name (saved or built-in, empty for an unnamed one), the
// applied expression, its words (empty for a built-in filter) and the compiled condition that the views
// of the group take. Lives in memory only.
class TFilterState
{
public:
    // An empty expression resets. Otherwise the expression is compiled for the table's columns; when that
    // fails, the state is reset and the EFilterError goes up for the caller to show.
    void Apply(const QString &Name, const QString &Expression, const QString &Words, const QList<TColumnDef> &Columns);
    void Reset();

    bool IsOn() const { return !FExpression.isEmpty(); }
    const QString &Name() const { return FName; }
    const QString &Expression() const { return FExpression; }
    const QString &Words() const { return FWords; }
    const TCompiledFilter &Compiled() const { return FCompiled; }
    // Only a filter with words can be saved: built-in filters have none.
    bool CanSave() const { return IsOn() && !FWords.isEmpty(); }

    // The status bar text: "Все контакты" with no filter, "Фильтр: <name>" for a named one, else the words.
    QString StatusText() const;

    // A saved filter was saved, renamed or deleted: the current filter follows when it carries that name.
    void SetName(const QString &Name) { FName = Name; }
    void SavedFilterRenamed(const QString &OldName, const QString &NewName);
    void SavedFilterDeleted(const QString &Name);

private:
    QString FName;
    QString FExpression;
    QString FWords;
    TCompiledFilter FCompiled;
};
