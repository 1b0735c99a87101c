/*
 * Holds its own copy of the names, the current position and two owner callbacks. RenameCurrent and
 * DeleteCurrent ask through TInteraction, then call the callback, and change the local list only
 * when it returns true, so the list follows what the owner actually did. FCurrent is -1 exactly
 * when the list is empty.
 */
#include "app/NameListEditor.h"

#include "core/Interaction.h"
#include "core/Platform.h"
#include "core/StringUtils.h"

#include <optional>

TNameListEditor::TNameListEditor(TInteraction &Interaction, QStringList Names, TOnRename OnRename, TOnDelete OnDelete)
    : FInteraction(Interaction)
    , FNames(std::move(Names))
    , FOnRename(std::move(OnRename))
    , FOnDelete(std::move(OnDelete))
    , FCurrent(FNames.isEmpty() ? -1 : 0)
{
}

void TNameListEditor::SetCurrent(int Position)
{
    if (Position >= 0 && Position < FNames.size())
        FCurrent = Position;
}

bool TNameListEditor::RenameCurrent()
{
    if (FCurrent < 0)
        return false;
    const QString OldName = FNames[FCurrent];
    const std::optional<QString> Answer = FInteraction.AskName(NewNameLabel(), OldName);
    if (!Answer || !FOnRename)
        return false;
    // NewName is a copy passed by reference so the callback can replace it with the stored form,
    // which is what the list then shows.
    QString NewName = *Answer;
    if (!FOnRename(FCurrent, OldName, NewName))
        return false;
    FNames[FCurrent] = NewName;
    return true;
}

bool TNameListEditor::DeleteCurrent()
{
    if (FCurrent < 0)
        return false;
    const QString Name = FNames[FCurrent];
    // The question comes first, so the callback never runs after a No; a missing callback also
    // leaves the list unchanged.
    if (!FInteraction.Confirm(DeleteQuestion(Name)) || !FOnDelete || !FOnDelete(FCurrent, Name))
        return false;
    FNames.removeAt(FCurrent);
    // The same position now holds the next name. With 3 names, deleting position 2 leaves 2 names
    // and current 1; deleting the only name gives -1.
    FCurrent = std::min(FCurrent, int(FNames.size()) - 1);
    return true;
}

QString TNameListEditor::NewNameLabel()
{
    return Translate("Новое название:");
}

QString TNameListEditor::DeleteQuestion(const QString &Name)
{
    return FormatText(Translate("Удалить \"%s\"?"), {Name});
}
