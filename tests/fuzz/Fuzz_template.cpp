// Message templates: any template over any contact values gives the message that replacing the placeholders
// column after column (in the order of the column list, on the text already substituted) gives, through the
// view and through the one-pass walk that reads the values with its own query; the fixed text is the template
// without its placeholders.

#include "compose/TemplateExpander.h"
#include "compose/Transliteration.h"
#include "store/ContactGroups.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString TextColumns[] = {u"Phone"_s, u"LName"_s, u"FName"_s, u"MName"_s, u"Notes"_s,
                               u"Rest0"_s, u"Rest1"_s, u"Rest2"_s, u"Rest3"_s};

class TTemplateStore
{
public:
    TTemplateStore()
    {
        Database.Create(FuzzFolder() + u"/Pelicast.db"_s);
        WriteSchemaVersion(Database);
        EnsureTables(Database);
        Database.Execute(u"INSERT INTO Customers (Phone, Sent) VALUES ('+79001234567', 0)"_s);
        Id = Database.LastInsertId();
        Groups.LoadGroupTabs();
    }

    TDatabase Database;
    TContactGroups Groups{Database};
    qint64 Id = 0;
};

TTemplateStore &Store()
{
    static TTemplateStore Instance;
    return Instance;
}

// Replaces every occurrence of Placeholder, in any letter case, as the expander documents.
QString Replaced(const QString &Text, const QString &Placeholder, const QString &Value)
{
    QString Result = Text;
    return Result.replace(Placeholder, Value, Qt::CaseInsensitive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput Input(Data, Size);
    const uint8_t Choice = Input.Byte();
    const bool Transliterate = Choice & 1;

    // The column codes: each contact column keeps its code or takes one the input names (so two columns
    // may share a code).
    TGridColumns Columns = Store().Groups.Columns();
    for (qsizetype I = 0; I < 20; ++I) {
        const uint8_t Code = Input.Byte();
        if (Code < 78 && I < Columns.size())
            Columns[I].Title = ColumnTitle(Code, Columns[I].FieldName);
    }

    // The contact: texts, a birthday, the number of parts sent.
    TDbParams Values;
    QString Sets;
    for (const QString &Name : TextColumns) {
        QString Value = QString::fromUtf8(Input.Until('\x01'))
                            .left(Name == u"Notes"_s   ? 500
                                  : Name == u"Phone"_s ? 20
                                                       : 50);
        Sets += (Sets.isEmpty() ? u""_s : u", "_s) + Name + u" = :"_s + Name;
        Values.emplace_back(u':' + Name, Value.isEmpty() && (Choice & 2) ? TDbValue::Null() : TDbValue(Value));
    }
    const int Days = int(Input.Word() % 100000);
    Values.emplace_back(u":Birthday"_s, (Choice & 4) ? TDbValue::Null() : TDbValue(QDate(1900, 1, 1).addDays(Days)));
    Values.emplace_back(u":Id"_s, Store().Id);
    Store().Database.Execute(u"UPDATE Customers SET "_s + Sets + u", Birthday = :Birthday WHERE ID = :Id"_s, Values);
    const QString Template = QString::fromUtf8(Input.Rest());

    TTableView &View = Store().Groups.tblCustomers();
    View.Refresh();
    View.First();
    const TTemplateExpander Expander(Columns, View, Template, Transliterate);
    FUZZ_CHECK(Expander.HasCurrentRow(), u"the contact is not the view's current row"_s);

    // Column after column, as documented.
    QString Expected = Template;
    QString Fixed = Template;
    for (const TGridColumn &Column : Columns) {
        const QString Code = ColumnCode(Column.Title);
        if (!IsContactColumn(Column.FieldName) || Code.isEmpty() || !View.HasField(Column.FieldName))
            continue;
        const QString Placeholder = u"(("_s + Code + u"))"_s;
        const std::optional<TColumnDef> Definition = View.Column(Column.FieldName);
        const bool IsDate = Definition && Definition->Type == TColumnType::Date;
        Expected =
            Replaced(Expected, Placeholder, ContactValueText(View.ValueAt(View.FieldIndex(Column.FieldName)), IsDate));
        Fixed = Replaced(Fixed, Placeholder, QString());
    }
    FUZZ_CHECK(Expander.HasFields() == (Fixed != Template), u"HasFields is wrong for '"_s + Visible(Template) + u'\'');
    if (Transliterate) {
        Expected = ::Transliterate(Expected);
        Fixed = ::Transliterate(Fixed);
    }
    const QString Message = Expander.Message();
    FUZZ_CHECK(Message == Expected, u"template '"_s + Visible(Template) + u"' gave '"_s + Visible(Message) +
                                        u"', column after column gives '"_s + Visible(Expected) + u'\'');
    FUZZ_CHECK(Expander.FixedText() == Fixed, u"the fixed text of '"_s + Visible(Template) + u"' is '"_s +
                                                  Visible(Expander.FixedText()) + u"', expected '"_s + Visible(Fixed) +
                                                  u'\'');
    FUZZ_CHECK(Expander.MessageOf(Expander.ReadRow()) == Message, u"ReadRow and MessageOf differ from Message"_s);

    // The walk that reads the placeholders' values with a query of its own.
    if (Expander.FillsInOnePass()) {
        const QStringList Names = Expander.PlaceholderColumns();
        TTemplateExpander::TRowValues Row;
        if (!Names.isEmpty()) {
            const TDbRows Rows = Store().Database.Query(
                u"SELECT "_s + Names.join(u", "_s) + u" FROM Customers WHERE ID = :Id"_s, {{u":Id"_s, Store().Id}});
            for (qsizetype I = 0; I < Names.size(); ++I)
                Row.Values.append(ContactValueText(Rows.Rows.at(0).at(size_t(I)), Expander.PlaceholderIsDate(I)));
        }
        if (TTemplateExpander::ValuesComplete(Row))
            FUZZ_CHECK(Expander.MessageOf(Row) == Message,
                       u"the one-pass walk gave '"_s + Visible(Expander.MessageOf(Row)) + u"' for '"_s +
                           Visible(Template) + u"', the view '"_s + Visible(Message) + u'\'');
    }
    return 0;
}
