#pragma once

#include "core/Interaction.h"
#include "store/Database.h"

#include <QString>
#include <QStringList>

#include <optional>

// The drop-down menu of the toolbar button "Шаблоны" as pmTemplatesPopup shows it: the saved templates,
// then the separator, "Сохранить..." and "Редактировать список...".
struct TTemplatesMenu
{
    QStringList Items; // captions of the template items, top down
    bool SeparatorVisible = false;
    bool EditListVisible = false; // "Редактировать список...": exactly when the separator is visible
};

// The saved message templates: rows of the table Templates (Name, Template) and the menu that mirrors
// them. The menu is read from the table once (LoadTemplatesMenu) and then follows every save, rename and
// delete; it is the only list of saved templates in memory. Names are compared exactly and kept distinct
// by these operations (the table itself does not forbid duplicates). A database error while saving,
// renaming or deleting leaves the table and the menu as they were and is shown as an error.
class TSavedTemplates
{
public:
    // The longest name the table holds.
    static constexpr int TemplateNameSize = 50;

    TSavedTemplates(TDatabase &Database, TInteraction &Interaction);
    TSavedTemplates(const TSavedTemplates &) = delete;
    TSavedTemplates &operator=(const TSavedTemplates &) = delete;

    // Fills the menu with one item per row of Templates in Name order (replacing any items it had).
    void LoadTemplatesMenu();
    // The captions of the template items in menu order.
    const QStringList &TemplateItems() const { return FItems; }
    // The menu about to open.
    TTemplatesMenu pmTemplatesPopup() const;
    static QString SaveTemplateCaption();     // "Сохранить..."
    static QString EditTemplateListCaption(); // "Редактировать список..."

    // The name of the template last loaded or saved; empty for an unsaved or unnamed text.
    const QString &TemplateName() const { return FTemplateName; }
    void SetTemplateName(const QString &Name) { FTemplateName = Name; }

    // A template item clicked: the name is the caption without "&" and becomes FTemplateName. Returns the
    // template text of the row with exactly that name, which becomes the editor's text (UpdateMessageExample
    // follows); when the row is gone, an empty text and FTemplateName empty.
    QString miTemplateClick(const QString &Caption);

    // Saves Text under a name asked with the name dialog ("Название шаблона:", proposing Name or "Новый
    // шаблон" when it is blank): "&" removed, cut to 50 characters; a blank answer or Cancel saves nothing.
    // An existing name is overwritten only after the question OverwriteQuestion() is answered Yes (the menu
    // keeps its item); a new name gets a new item after the others. True when saved; Name is then the name
    // saved under.
    bool SaveTemplate(QString &Name, const QString &Text);
    // "Сохранить...": SaveTemplate with FTemplateName.
    bool miSaveTemplateClick(const QString &Text);

    // The list dialog of "Редактировать список...": its label and the captions (without "&") of the
    // template items; RenameTemplate and DeleteTemplate are its callbacks, Position the index in this list.
    static QString EditListLabel();
    QStringList EditListItems() const;
    // Renames the template OldName and the menu item at Position. False when Position is no item, no row
    // has OldName, the new name (without "&", cut to 50 characters) is blank or equals OldName, another
    // template has it (DuplicateNameMessage() is shown), or the write fails. FTemplateName follows.
    bool RenameTemplate(int Position, const QString &OldName, const QString &NewName);
    // Deletes the template Name and the menu item at Position. False when Position is no item, no row has
    // Name, or the delete fails. When it was FTemplateName, FTemplateName becomes empty (the editor keeps
    // its text).
    bool DeleteTemplate(int Position, const QString &Name);

    static QString NameLabel();       // "Название шаблона:"
    static QString NewTemplateName(); // "Новый шаблон"
    static QString OverwriteQuestion(); // "Шаблон с таким названием уже существует. Переписать ..."
    static QString DuplicateNameMessage(); // "Все шаблоны должны иметь разные имена."
    // A name as stored: without "&", at most 50 characters (a surrogate pair is never split).
    static QString CleanName(const QString &Name);

private:
    std::optional<qint64> FindRowId(const QString &Name);
    void ShowDatabaseError(const QString &Message);

    TDatabase &FDatabase;
    TInteraction &FInteraction;
    QStringList FItems;
    QString FTemplateName;
};
