/*
 * Keeps the dialog's filter name bound to the expression it was saved under. Shown and Save set
 * the remembered expression, and Accepted or Rejected drop the name once the rows may no longer
 * give it.
 */
#include "store/FilterDialogState.h"

void TFilterDialogState::Shown(const QString &Expression)
{
    FRemembered = Expression;
    if (Expression.isEmpty())
        FName.clear();
}

bool TFilterDialogState::Save(const QString &Expression, const QString &Words, const TSaveFilter &SaveFilter)
{
    if (Expression.isEmpty() || !SaveFilter)
        return false;
    // The callback's name counts only when it saved.
    QString Name = FName;
    if (!SaveFilter(Name, Expression, Words))
        return false;
    FName = Name;
    FRemembered = Expression;
    return true;
}

void TFilterDialogState::Accepted(const QString &Expression)
{
    // For example, if the name "A" was saved for "X = 1" and the rows now give "X = 2", OK clears
    // "A".
    if (Expression != FRemembered)
        FName.clear();
}

void TFilterDialogState::Rejected()
{
    FName.clear();
}
