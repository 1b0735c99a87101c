// Delimited text of the contact import: any bytes decode, split into records and load into the import
// dialog's data (preview, column lists, the check of "ОК") without a crash; a record joined by JoinFields is
// split back into the same fields, and its separator is detected.

#include "store/DelimitedText.h"
#include "store/ImportError.h"
#include "store/PhoneList.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// For each of the three separators, joining the fields and splitting them back must give the same
// list. Detection is checked only for two or more fields on one physical line, since a lone field
// has no separator to find.
void CheckJoinedRecord(const QStringList &Fields)
{
    for (const QChar Separator : {QChar(u';'), QChar(u','), QChar(u'\t')}) {
        const QString Line = JoinFields(Fields, Separator);
        QStringList Split;
        FUZZ_CHECK(SplitFields(Line, Separator, Split) && Split == Fields,
                   u"a joined record splits differently: "_s + Visible(Line));
        if (Fields.size() > 1 && !Line.contains(u'\r') && !Line.contains(u'\n'))
            FUZZ_CHECK(DetectSeparator(TTextLines(Line), 0) == Separator,
                       u"the separator of a joined record is not detected: "_s + Visible(Line));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput Input(Data, Size);
    // The first byte steers the dialog checks below. Bit 0 selects a header row, Choice>>1 modulo
    // the column count gives the phone column, and Choice>>4 gives the birthday item. Bit 7
    // decides whether "7" is passed to PreviewRows.
    const uint8_t Choice = Input.Byte();
    const QByteArray Bytes = Input.Rest();

    const TTextLines Lines(DecodeText(Bytes));
    try {
        if (!Lines.IsEmpty()) {
            const QChar Separator = DetectSeparator(Lines, 0);
            FUZZ_CHECK(Separator == u';' || Separator == u',' || Separator == u'\t', u"an unknown separator"_s);
            QStringList Fields;
            for (qsizetype Index = 0; Index < Lines.Count() && Index < 64; ++Index) {
                const qsizetype Start = Index;
                const qsizetype End = RecordEnd(Lines, Start, Separator);
                // ParseRecord advances Index to the last line of the record, which must equal
                // RecordEnd's answer; the loop's ++Index then moves on to the next record.
                ParseRecord(Lines, Index, Separator, Fields);
                FUZZ_CHECK(Index == End && Index >= Start && Index < Lines.Count(),
                           u"a record ends outside its lines"_s);
                if (!Fields.isEmpty())
                    CheckJoinedRecord(Fields);
                std::vector<QStringView> Quick;
                // When the quick split accepts the record's first line, it must cut exactly the
                // fields the full split cuts from that same line.
                if (SplitUnquotedFields(Lines.Line(Start), Separator, Quick)) {
                    QStringList Split;
                    FUZZ_CHECK(SplitFields(Lines.Line(Start), Separator, Split) &&
                                   qsizetype(Quick.size()) == Split.size(),
                               u"the quick split differs from the full one"_s);
                    for (qsizetype I = 0; I < Split.size(); ++I)
                        FUZZ_CHECK(Quick[size_t(I)] == Split[I], u"the quick split differs from the full one"_s);
                }
            }
        }
    } catch (const EImportError &) {
        // A record too long to be one: the import says so.
    }

    TPhoneList List;
    try {
        List.Load(WriteFuzzFile(u"contacts.csv"_s, Bytes));
    } catch (const EImportError &) {
        return 0; // no lines, or nothing that can be understood: the dialog says so
    }
    const bool Header = Choice & 1;
    const int Columns = int(List.FirstRecord().size());
    // Both item indexes may range from 0 to Columns, matching the Columns + 1 entries of
    // ColumnItemsWithNone.
    FUZZ_CHECK(List.PhoneItemIndex() >= 0 && List.PhoneItemIndex() <= Columns, u"phone column out of range"_s);
    FUZZ_CHECK(List.BirthdayItemIndex() >= 0 && List.BirthdayItemIndex() <= Columns, u"birthday item out of range"_s);
    FUZZ_CHECK(List.PreviewColumns(Header).size() == Columns && List.ColumnItems(Header).size() == Columns &&
                   List.ColumnItemsWithNone(Header).size() == Columns + 1,
               u"preview columns differ from the first record"_s);
    const int PhoneColumn = Columns > 0 ? (Choice >> 1) % Columns : 0;
    const QList<QStringList> Rows = List.PreviewRows(Header, PhoneColumn, (Choice & 0x80) ? u"7"_s : QString());
    FUZZ_CHECK(Rows.size() <= TPhoneList::PreviewRowCount, u"too many preview rows"_s);
    // ValidateChoice runs with the fuzzed choice and with the list's own suggestion; its result is
    // ignored, so only a crash or an escaping exception fails.
    List.ValidateChoice(Header, PhoneColumn, (Choice >> 4) % (Columns + 1));
    List.ValidateChoice(Header, List.PhoneItemIndex(), List.BirthdayItemIndex());
    return 0;
}
