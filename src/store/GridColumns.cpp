/*
 * Builds, titles, saves and reloads the column lists of the contact grid. BuildDefaultColumns adds
 * the contact columns through AddColumn, which titles each one by its position, then calls
 * AddStatusColumns, which appends the status columns and puts the ID column in front. A layout is
 * kept per table as a JSON file at ColumnLayoutFileName. LoadColumnLayout drops stored columns
 * that the current view lacks, and both loading and saving refuse any list that IsUsableLayout
 * rejects. ColumnCode gets a code back out of a title that ColumnTitle built.
 */
#include "store/GridColumns.h"

#include "core/Exception.h"
#include "core/Platform.h"
#include "core/StringUtils.h"
#include "store/Schema.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// The layout file is JSON: {"format": "PelicastColumns", "version": 1, "columns": [{...}, ...]}.
const QString LayoutFormat = u"PelicastColumns"_s;
// LoadColumnLayout accepts only this exact version, so changing it sends every existing layout
// file back to the defaults.
constexpr int LayoutVersion = 1;

// The match ignores letter case, so "phone" in the view still matches "Phone" here.
bool HasFieldNamed(const QStringList &FieldNames, const QString &Name)
{
    return FieldNames.contains(Name, Qt::CaseInsensitive);
}

// The code in the title is taken from the list size before the append, so the first column added
// gets "A". AddStatusColumns later puts ID in front, so each coded column ends one index above its
// code.
void AddColumn(TGridColumns &Columns, const QString &FieldName, const QString &Name, int Width, bool ReadOnly = false)
{
    TGridColumn Column;
    Column.FieldName = FieldName;
    Column.Title = ColumnTitle(int(Columns.size()), Name);
    Column.Width = Width;
    Column.ReadOnly = ReadOnly;
    Columns.append(Column);
}

} // namespace

// Example: Index 53 gives 'A' + 1 = 'B', and 53 / 26 = 2, so the result is "B2".
QString ColumnCodeOf(int Index)
{
    QString Code(QChar(u'A' + Index % 26));
    if (Index / 26 > 0)
        Code += QString::number(Index / 26);
    return Code;
}

QString ColumnTitle(int Index, const QString &Name)
{
    qsizetype Start = 0;
    // Only leading blanks are skipped; trailing ones stay, so Index 2 with "  Name " gives "C -
    // Name ".
    while (Start < Name.size() && Name[Start].isSpace())
        ++Start;
    const QString Trimmed = Name.mid(Start);
    if (Trimmed.isEmpty())
        return ColumnCodeOf(Index);
    return ColumnCodeOf(Index) + u" - "_s + Trimmed;
}

QString ColumnCode(const QString &Title)
{
    // For a title ColumnTitle built, this gives back its code: "B1 - Name" yields "B1".
    return TextBefore(Title, u" - "_s);
}

bool IsContactColumn(const QString &FieldName)
{
    // Built once on first use; the test ignores case, so "id" or "sent" also count as status
    // columns.
    static const QStringList StatusColumns = {u"ToSend"_s,          u"MessageIds"_s, u"ComPort"_s,  u"Sent"_s,
                                              u"Delivered"_s,       u"ID"_s,         u"SentDate"_s, u"SentTime"_s,
                                              u"DeliveredString"_s, u"SendError"_s};
    return !StatusColumns.contains(FieldName, Qt::CaseInsensitive);
}

TGridColumns BuildDefaultColumns(const QString &TableName, const QStringList &FieldNames)
{
    TGridColumns Columns;
    // The black list gets a fixed three columns and ignores FieldNames; every other table is
    // shaped by the fields it has.
    if (TableName.compare(StoreTables::BlackList, Qt::CaseInsensitive) == 0) {
        AddColumn(Columns, u"Phone"_s, Translate("Телефон"), 80);
        AddColumn(Columns, u"CreatedDate"_s, Translate("Дата добавления"), 80, true);
        AddColumn(Columns, u"Reason"_s, Translate("Причина"), 80);
    } else {
        AddColumn(Columns, u"Phone"_s, Translate("Телефон"), 80);
        AddColumn(Columns, u"Birthday"_s, Translate("День рождения"), 80);
        // Only LName is checked; FName, MName and Notes are added with it whether or not the view
        // has them.
        if (HasFieldNamed(FieldNames, u"LName"_s)) {
            AddColumn(Columns, u"LName"_s, Translate("Фамилия"), 80);
            AddColumn(Columns, u"FName"_s, Translate("Имя"), 80);
            AddColumn(Columns, u"MName"_s, Translate("Отчество"), 80);
            AddColumn(Columns, u"Notes"_s, Translate("Комментарий"), 80);
            // The loop stops at the first missing number: with Rest0, Rest1 and Rest3, only Rest0
            // and Rest1 are added, titled with K + 1 (1 and 2).
            for (int K = 0; HasFieldNamed(FieldNames, u"Rest"_s + QString::number(K)); ++K)
                AddColumn(Columns, u"Rest"_s + QString::number(K), Translate("Прочее %1").arg(K + 1), 80);
        }
        // The FieldN columns are added whether or not LName exists, using the same first-gap rule.
        for (int K = 0; HasFieldNamed(FieldNames, u"Field"_s + QString::number(K)); ++K)
            AddColumn(Columns, u"Field"_s + QString::number(K), Translate("Поле %1").arg(K + 1), 80);
    }
    AddStatusColumns(Columns, TableName);
    return Columns;
}

void AddStatusColumns(TGridColumns &Columns, const QString &TableName)
{
    // Width 40 for the delivery text and 0 for the other status columns; the black list gets none
    // of them.
    if (TableName.compare(StoreTables::BlackList, Qt::CaseInsensitive) != 0) {
        AddColumn(Columns, u"DeliveredString"_s, Translate("Доставлено"), 40, true);
        AddColumn(Columns, u"SentDate"_s, Translate("Дата отправки"), 0);
        AddColumn(Columns, u"SentTime"_s, Translate("Время отправки"), 0);
        AddColumn(Columns, u"Sent"_s, Translate("Отправлено частей"), 0);
        AddColumn(Columns, u"SendError"_s, Translate("Ошибка отправки"), 0);
    }
    // The ID column is titled without a code, so it does not take up a letter. It is prepended
    // last, after the other titles have been numbered.
    TGridColumn Id;
    Id.FieldName = u"ID"_s;
    Id.Title = Translate("Код");
    Id.Width = 0;
    Columns.prepend(Id);
}

bool IsUsableLayout(const TGridColumns &Columns, const QStringList &FieldNames)
{
    // An empty list is never usable. Two or more columns pass even when their fields are gone; a
    // single column must name a field the view has.
    return Columns.size() >= 2 || (Columns.size() == 1 && HasFieldNamed(FieldNames, Columns.front().FieldName));
}

bool LoadColumnLayout(const TDatabase &Database, const QString &TableName, const QStringList &FieldNames,
                      TGridColumns &Columns)
{
    // Emptied first, so every false return below leaves Columns empty.
    Columns.clear();
    QFile File(ColumnLayoutFileName(Database, TableName));
    if (!File.open(QIODevice::ReadOnly))
        return false;
    // A layout file is tiny; anything big or malformed is not ours and falls back to the defaults.
    const QByteArray Data = File.read(1024 * 1024);
    // Invalid JSON, including a file cut off by the 1 MB read, gives a null document. Its object()
    // is empty, so the format test below fails.
    const QJsonDocument Document = QJsonDocument::fromJson(Data);
    const QJsonObject Root = Document.object();
    if (Root.value(u"format"_s).toString() != LayoutFormat || Root.value(u"version"_s).toInt() != LayoutVersion)
        return false;
    // A missing or non-array "columns" gives an empty loop. A non-object item gives an empty
    // object, and the item is skipped because its field is empty.
    for (const QJsonValue &Item : Root.value(u"columns"_s).toArray()) {
        const QJsonObject Object = Item.toObject();
        TGridColumn Column;
        Column.FieldName = Object.value(u"field"_s).toString();
        Column.Title = Object.value(u"title"_s).toString();
        // A width that is missing or not a number becomes 80; a negative width is raised to 0.
        Column.Width = std::max(0, Object.value(u"width"_s).toInt(80));
        Column.Visible = Object.value(u"visible"_s).toBool(true);
        Column.ReadOnly = Object.value(u"readOnly"_s).toBool(false);
        if (Column.FieldName.isEmpty())
            continue;
        Columns.append(Column);
    }
    // The loop runs backwards so removeAt does not skip the next item. It stops at index 1, so the
    // first column stays even without its field. Example: fields {Phone} and [ID, Phone, Old] give
    // [ID, Phone].
    for (qsizetype I = Columns.size() - 1; I >= 1; --I)
        if (!HasFieldNamed(FieldNames, Columns[I].FieldName))
            Columns.removeAt(I);
    if (IsUsableLayout(Columns, FieldNames))
        return true;
    Columns.clear();
    return false;
}

bool SaveColumnLayout(const TDatabase &Database, const QString &TableName, const QStringList &FieldNames,
                      const TGridColumns &Columns)
{
    // An unusable list writes nothing, and any existing file is left as it was.
    if (!IsUsableLayout(Columns, FieldNames))
        return false;
    QJsonArray Items;
    for (const TGridColumn &Column : Columns)
        Items.append(QJsonObject{{u"field"_s, Column.FieldName},
                                 {u"title"_s, Column.Title},
                                 {u"width"_s, Column.Width},
                                 {u"visible"_s, Column.Visible},
                                 {u"readOnly"_s, Column.ReadOnly}});
    const QJsonObject Root{{u"format"_s, LayoutFormat}, {u"version"_s, LayoutVersion}, {u"columns"_s, Items}};
    const QString FileName = ColumnLayoutFileName(Database, TableName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write keeps the previous layout.
    QSaveFile File(FileName);
    // Open, write and commit are tried in that order, and the first failure stops the rest. Its
    // errorString goes into the EInOutError message.
    if (!File.open(QIODevice::WriteOnly) || File.write(QJsonDocument(Root).toJson()) < 0 || !File.commit())
        throw EInOutError(Translate("Не удалось сохранить файл \"%1\": %2").arg(FileName, File.errorString()));
    return true;
}
