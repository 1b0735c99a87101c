/*
 * Keeps the Templates table and the in-memory menu list FItems in step. LoadTemplatesMenu reads
 * all names once. Save, rename and delete each run one statement and touch FItems and
 * FTemplateName only after it succeeded, so the menu keeps mirroring the table. Every lookup by
 * name takes the lowest rowid among exact matches, so rows with a repeated name resolve to the
 * oldest. Database errors are caught, shown through the interaction object and turned into a false
 * result.
 */
#include "compose/SavedTemplates.h"

#include "core/Platform.h"
#include "store/DatabaseError.h"
#include "store/Schema.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString TableName()
{
    return QuoteIdentifier(StoreTables::Templates);
}

} // namespace

TSavedTemplates::TSavedTemplates(TDatabase &Database, TInteraction &Interaction)
    : FDatabase(Database)
    , FInteraction(Interaction)
{
}

QString TSavedTemplates::CleanName(const QString &Name)
{
    QString Result = Name;
    Result.remove(u'&');
    // Example: a 51-character name whose 50th character is a high surrogate is cut to 49
    // characters, so the pair stays whole. Otherwise it is cut to 50. The "&" is removed first
    // because miTemplateClick strips it from captions before looking the name up, and a stored "&"
    // would then never match.
    if (Result.size() > TemplateNameSize)
        Result.truncate(Result.at(TemplateNameSize - 1).isHighSurrogate() ? TemplateNameSize - 1 : TemplateNameSize);
    return Result;
}

std::optional<qint64> TSavedTemplates::FindRowId(const QString &Name)
{
    // Gives no value when no row has the name; with duplicates, the ORDER BY picks the oldest row.
    const TDbValue Id = FDatabase.QueryValue(
        u"SELECT rowid FROM "_s + TableName() + u" WHERE Name = :Name ORDER BY rowid LIMIT 1"_s, {{u":Name"_s, Name}});
    if (Id.IsNull())
        return std::nullopt;
    return Id.ToInt64();
}

void TSavedTemplates::ShowDatabaseError(const QString &Message)
{
    FInteraction.ShowError(Translate("Ошибка: %1").arg(Message));
}

void TSavedTemplates::LoadTemplatesMenu()
{
    // Sorting by rowid after Name keeps rows with equal names in insertion order.
    const TDbRows Rows = FDatabase.Query(u"SELECT Name FROM "_s + TableName() + u" ORDER BY Name, rowid"_s);
    QStringList Items;
    for (qsizetype I = 0; I < Rows.Count(); ++I)
        Items.append(Rows.Value(I, u"Name"_s).ToString());
    FItems = std::move(Items);
}

TTemplatesMenu TSavedTemplates::pmTemplatesPopup() const
{
    TTemplatesMenu Menu;
    Menu.Items = FItems;
    // The separator and "Редактировать список..." appear only when at least one template exists.
    Menu.SeparatorVisible = !FItems.isEmpty();
    Menu.EditListVisible = Menu.SeparatorVisible;
    return Menu;
}

QString TSavedTemplates::SaveTemplateCaption()
{
    return Translate("Сохранить...");
}

QString TSavedTemplates::EditTemplateListCaption()
{
    return Translate("Редактировать список...");
}

QString TSavedTemplates::miTemplateClick(const QString &Caption)
{
    QString Name = Caption;
    Name.remove(u'&');
    // The name is set before the lookup and cleared again below when the row was deleted since the
    // menu was loaded.
    FTemplateName = Name;
    const TDbRows Rows =
        FDatabase.Query(u"SELECT Template FROM "_s + TableName() + u" WHERE Name = :Name ORDER BY rowid LIMIT 1"_s,
                        {{u":Name"_s, Name}});
    if (Rows.Count() == 0) {
        FTemplateName.clear();
        return {};
    }
    return Rows.Value(0, u"Template"_s).ToString();
}

bool TSavedTemplates::SaveTemplate(QString &Name, const QString &Text)
{
    // A blank current name, such as an unsaved text, proposes the default new-template name
    // instead.
    const QString Proposal = Name.trimmed().isEmpty() ? NewTemplateName() : Name;
    const std::optional<QString> Answer = FInteraction.AskName(NameLabel(), Proposal);
    if (!Answer)
        return false;
    const QString NewName = CleanName(*Answer);
    // An answer such as "&&" is blank once cleaned, so nothing is saved.
    if (NewName.trimmed().isEmpty())
        return false;

    try {
        // When the name exists, that row is updated in place and the menu keeps its item; the
        // UPDATE also writes the cleaned name.
        if (const std::optional<qint64> RowId = FindRowId(NewName)) {
            if (FInteraction.ShowMessageBox(OverwriteQuestion(), Translate("Подтверждение"), TMsgButtons::YesNo,
                                            TMsgIcon::Question) != TMsgResult::Yes)
                return false;
            FDatabase.Execute(u"UPDATE "_s + TableName() +
                                  u" SET Name = :Name, Template = :Template"
                                  u" WHERE rowid = :RowId"_s,
                              {{u":Name"_s, NewName}, {u":Template"_s, Text}, {u":RowId"_s, *RowId}});
        } else {
            FDatabase.Execute(u"INSERT INTO "_s + TableName() + u" (Name, Template) VALUES (:Name, :Template)"_s,
                              {{u":Name"_s, NewName}, {u":Template"_s, Text}});
            // A new item goes to the end of the list; it stays there until the next
            // LoadTemplatesMenu sorts the menu.
            FItems.append(NewName);
        }
    } catch (const EDatabaseError &Error) {
        // One statement: when it fails, nothing of it was written, and the menu is touched only after it.
        ShowDatabaseError(Error.Message());
        return false;
    }
    // The name is written only after a successful save. miSaveTemplateClick passes FTemplateName,
    // so this makes it the saved name.
    Name = NewName;
    return true;
}

bool TSavedTemplates::miSaveTemplateClick(const QString &Text)
{
    return SaveTemplate(FTemplateName, Text);
}

QString TSavedTemplates::EditListLabel()
{
    return Translate("Список шаблонов:");
}

QStringList TSavedTemplates::EditListItems() const
{
    QStringList Items = FItems;
    for (QString &Item : Items)
        Item.remove(u'&');
    return Items;
}

bool TSavedTemplates::RenameTemplate(int Position, const QString &OldName, const QString &NewName)
{
    // Position is checked before any query, so an index outside the list never reaches the
    // database.
    if (Position < 0 || Position >= FItems.size())
        return false;
    try {
        const std::optional<qint64> RowId = FindRowId(OldName);
        if (!RowId)
            return false;
        const QString Cleaned = CleanName(NewName);
        // Renaming to the same cleaned name returns false without a message.
        if (Cleaned.trimmed().isEmpty() || Cleaned == OldName)
            return false;
        // An exact match under any other row is refused, so names stay distinct.
        if (FindRowId(Cleaned)) {
            FInteraction.ShowError(DuplicateNameMessage());
            return false;
        }
        FDatabase.Execute(u"UPDATE "_s + TableName() + u" SET Name = :Name WHERE rowid = :RowId"_s,
                          {{u":Name"_s, Cleaned}, {u":RowId"_s, *RowId}});
        // The menu item is replaced only after the UPDATE succeeded.
        FItems[Position] = Cleaned;
        if (FTemplateName == OldName)
            FTemplateName = Cleaned;
    } catch (const EDatabaseError &Error) {
        ShowDatabaseError(Error.Message());
        return false;
    }
    return true;
}

bool TSavedTemplates::DeleteTemplate(int Position, const QString &Name)
{
    if (Position < 0 || Position >= FItems.size())
        return false;
    try {
        const std::optional<qint64> RowId = FindRowId(Name);
        if (!RowId)
            return false;
        FDatabase.Execute(u"DELETE FROM "_s + TableName() + u" WHERE rowid = :RowId"_s, {{u":RowId"_s, *RowId}});
    } catch (const EDatabaseError &Error) {
        ShowDatabaseError(Error.Message());
        return false;
    }
    // The item is removed only after the DELETE succeeded; a failed delete leaves the menu as it
    // was.
    FItems.removeAt(Position);
    if (FTemplateName == Name)
        FTemplateName.clear();
    return true;
}

QString TSavedTemplates::NameLabel()
{
    return Translate("Название шаблона:");
}

QString TSavedTemplates::NewTemplateName()
{
    return Translate("Новый шаблон");
}

QString TSavedTemplates::OverwriteQuestion()
{
    return Translate("Шаблон с таким названием уже существует. Переписать существующий шаблон?");
}

QString TSavedTemplates::DuplicateNameMessage()
{
    return Translate("Все шаблоны должны иметь разные имена.");
}
