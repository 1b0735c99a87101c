#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TInteraction;

// The rules of the list dialog ("Список") that renames and deletes saved names (filters, templates):
// which name is current, when the two buttons work, the questions asked, and what the list shows after the
// owner's callback agreed. The owner does the real work in its callbacks and says whether it was done.
//
// Threads: user-interface thread only (the questions go to the person).
class TNameListEditor
{
public:
    // Renames the name at Position (OldName) to NewName; true when done. NewName may be changed to the name
    // actually stored (without "&", cut to the column's size), which the list then shows.
    using TOnRename = std::function<bool(int Position, const QString &OldName, QString &NewName)>;
    // Deletes the name at Position; true when done.
    using TOnDelete = std::function<bool(int Position, const QString &Name)>;

    TNameListEditor(TInteraction &Interaction, QStringList Names, TOnRename OnRename, TOnDelete OnDelete);

    const QStringList &Names() const { return FNames; }
    // The current name's position, -1 when the list is empty. The first name is current at first.
    int Current() const { return FCurrent; }
    // Positions outside the list are ignored.
    void SetCurrent(int Position);
    // "Удалить" and "Переименовать..." work only while the list has names.
    bool CanEdit() const { return !FNames.isEmpty(); }

    // "Переименовать..." (or a double click): the name dialog labelled NewNameLabel() holding the current
    // name; on OK the callback, and when it agrees the list shows the new name. True when the list changed.
    bool RenameCurrent();
    // "Удалить": DeleteQuestion() answered Yes, then the callback; when it agrees the name leaves the list
    // and the name now at the same position (or the last one) becomes current. True when the list changed.
    bool DeleteCurrent();

    static QString NewNameLabel(); // "Новое название:"
    // "Удалить \"<name>\"?"
    static QString DeleteQuestion(const QString &Name);

private:
    TInteraction &FInteraction;
    QStringList FNames;
    TOnRename FOnRename;
    TOnDelete FOnDelete;
    int FCurrent = -1;
};
