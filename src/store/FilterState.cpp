/*
 * Holds the group's applied filter. Apply compiles the expression before storing anything, and the
 * saved-filter notifications keep the name in step.
 */
#include "store/FilterState.h"

#include "core/Platform.h"

using namespace Qt::Literals::StringLiterals;

void TFilterState::Apply(const QString &Name, const QString &Expression, const QString &Words,
                         const QList<TColumnDef> &Columns)
{
    if (Expression.isEmpty()) {
        Reset();
        return;
    }
    // Compiled into a local first, so the four fields change together and only after CompileFilter
    // has returned.
    TCompiledFilter Compiled;
    try {
        Compiled = CompileFilter(Expression, Columns);
    } catch (const EFilterError &) {
        Reset(); // no filter is left on after a rejected one
        throw;
    }
    FName = Name;
    FExpression = Expression;
    FWords = Words;
    FCompiled = std::move(Compiled);
}

void TFilterState::Reset()
{
    FName.clear();
    FExpression.clear();
    FWords.clear();
    FCompiled = {};
}

QString TFilterState::StatusText() const
{
    if (!IsOn())
        return Translate("Все контакты");
    if (!FName.isEmpty())
        return Translate("Фильтр: %1").arg(FName);
    // An unnamed filter shows its words.
    return FWords;
}

void TFilterState::SavedFilterRenamed(const QString &OldName, const QString &NewName)
{
    // With no filter on, or one under another name, nothing changes.
    if (IsOn() && FName == OldName)
        FName = NewName;
}

void TFilterState::SavedFilterDeleted(const QString &Name)
{
    if (IsOn() && FName == Name)
        FName.clear();
}
