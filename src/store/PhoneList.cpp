#include "store/PhoneList.h"

#include "core/Phone.h"
#include "core/Platform.h"
#include "core/StringUtils.h"
#include "core/Validation.h"
#include "store/GridColumns.h"
#include "store/GridEditing.h"
#include "store/ImportError.h"
#include "store/ImportValues.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

const QString TPhoneList::PhonePattern =
    uR"((\+?\d+)([ -]*(\d+))*|((\+?\d+)([ -]*(\d+))*[ ]*)?\((\d+)([ -]*(\d+))*\)[ ]*(\d+)([ -]*(\d+))*)"_s;

QString EImportError::FileBusyMessage()
{
    return Translate(
        "Файл занят другой программой!\r\nЕсли файл открыт в Excel, то закройте его и попробуйте еще раз.");
}

QString EImportError::NoDataMessage()
{
    return Translate("Файл не содержит данных!");
}

QString EImportError::BadFormatMessage()
{
    return Translate("Файл имеет неправильный формат!");
}

QString EImportError::LongRecordMessage(qsizetype Line)
{
    return FormatText(Translate("Файл имеет неправильный формат: поле в кавычках, которое начинается в строке %s, "
                                "длиннее %s символов.\r\nПроверьте, закрыта ли кавычка в этой строке."),
                      {QString::number(Line), QString::number(MaxRecordSize)});
}

QString EImportError::NoSpreadsheetSupportMessage()
{
    return Translate("Импорт из Excel невозможен, так как программа Microsoft Excel не установлена. Если вы "
                     "используете пакет OpenOffice, можно сохранить данные из программы OpenOffice Calc в CSV файл и "
                     "выполнить импорт из CSV.");
}

void TPhoneList::Load(const QString &FileName)
{
    TTextLines Lines;
    if (!Lines.LoadFromFile(FileName))
        throw EImportError(EImportError::FileBusyMessage());
    FLines = std::move(Lines);
    Guess();
}

void TPhoneList::LoadText(const QString &Text)
{
    FLines.SetText(Text);
    Guess();
}

namespace {

// A phone as typed, or a number a spreadsheet saved in its own form ("7.9001234570E10").
bool LooksLikePhone(const QString &Field)
{
    if (MatchesWhole(Field, TPhoneList::PhonePattern))
        return true;
    const std::optional<QString> Integer = SpreadsheetIntegerText(Field);
    return Integer && Integer->size() > 4;
}

// A field that makes its column the guessed phone column.
bool IsPhoneField(const QString &Field)
{
    return Field.size() > 4 && LooksLikePhone(Field);
}

bool HoldsPhoneOrDate(const QStringList &Fields)
{
    return std::any_of(Fields.cbegin(), Fields.cend(),
                       [](const QString &Field) { return IsPhoneField(Field) || IsValidDate(Field); });
}

qsizetype NonEmptyFields(const QStringList &Fields)
{
    return std::count_if(Fields.cbegin(), Fields.cend(), [](const QString &Field) { return !IsBlankLine(Field); });
}

bool IsTitleRecord(const QStringList &Fields)
{
    return NonEmptyFields(Fields) <= 1 && !HoldsPhoneOrDate(Fields);
}

// The line of the first record at or after Index: blank lines are no records for the import.
qsizetype SkipBlankLines(const TTextLines &Lines, qsizetype Index)
{
    while (Index < Lines.Count() && IsBlankLine(Lines.Line(Index)))
        ++Index;
    return Index;
}

// Whether the records from First, read with Separator, are titles up to the line Header.
bool TitlesUpTo(const TTextLines &Lines, qsizetype First, qsizetype Header, QChar Separator)
{
    QStringList Fields;
    qsizetype Line = First;
    while (Line < Header) {
        ParseRecord(Lines, Line, Separator, Fields);
        if (!IsTitleRecord(Fields))
            return false;
        Line = SkipBlankLines(Lines, Line + 1);
    }
    return Line == Header;
}

// The column a header names as the phone column, -1 for none: of those titled as a phone, the first whose
// value in the record Data looks like a phone, else the first.
int PhoneTitledColumn(const QStringList &Header, const QStringList &Data)
{
    int Titled = -1;
    for (qsizetype K = 0; K < Header.size(); ++K) {
        if (!TPhoneList::IsPhoneTitle(Header[K]))
            continue;
        if (K < Data.size() && IsPhoneField(Data[K]))
            return int(K);
        if (Titled < 0)
            Titled = int(K);
    }
    return Titled;
}

} // namespace

TRecordLayout FindRecordLayout(const TTextLines &Lines)
{
    TRecordLayout Layout;
    Layout.FirstLine = SkipBlankLines(Lines, 0);
    Layout.HeaderLine = Layout.FirstLine;
    if (Layout.FirstLine >= Lines.Count())
        return Layout;
    Layout.Separator = DetectSeparator(Lines, Layout.FirstLine);
    // Each record is read with its own separator while they look like titles; the first that holds more
    // fields is the header when the records above it are titles read with its separator. The first record is
    // passed over even when its own separator splits it ("Клиенты магазина, январь" above "Имя;Телефон").
    QStringList Fields;
    qsizetype Line = Layout.FirstLine;
    for (int Titles = 0; Titles <= MaxTitleRecords && Line < Lines.Count(); ++Titles) {
        const QChar Separator = Titles == 0 ? Layout.Separator : DetectSeparator(Lines, Line);
        qsizetype End = Line;
        ParseRecord(Lines, End, Separator, Fields);
        if (HoldsPhoneOrDate(Fields))
            break;
        if (Titles > 0 && NonEmptyFields(Fields) > 1) {
            if (TitlesUpTo(Lines, Layout.FirstLine, Line, Separator)) {
                Layout.Separator = Separator;
                Layout.HeaderLine = Line;
            }
            break;
        }
        Line = SkipBlankLines(Lines, End + 1);
    }
    return Layout;
}

bool TPhoneList::IsPhoneTitle(const QString &Title)
{
    static const QStringList Stems = {u"телефон"_s,   u"мобил"_s, u"мобіл"_s,     u"сотов"_s,    u"phone"_s,
                                      u"telephone"_s, u"mobil"_s, u"cellphone"_s, u"cellular"_s, u"msisdn"_s};
    static const QStringList Abbreviations = {u"тел"_s, u"тлф"_s, u"моб"_s, u"сот"_s, u"tel"_s, u"mob"_s, u"cell"_s};
    const QString Lower = Title.toLower();
    for (qsizetype I = 0; I < Lower.size();) {
        if (!Lower[I].isLetter()) {
            ++I;
            continue;
        }
        qsizetype End = I;
        while (End < Lower.size() && Lower[End].isLetter())
            ++End;
        const QStringView Word = QStringView(Lower).mid(I, End - I);
        if (Abbreviations.contains(Word) ||
            std::any_of(Stems.cbegin(), Stems.cend(), [&](const QString &Stem) { return Word.startsWith(Stem); }))
            return true;
        I = End;
    }
    return false;
}

void TPhoneList::Guess()
{
    if (FLines.IsEmpty())
        throw EImportError(EImportError::NoDataMessage());
    try {
        // The first record is the first line that is not blank, for the guesses as for the import; the columns
        // come from the header record, below any title records.
        const TRecordLayout Layout = FindRecordLayout(FLines);
        if (Layout.FirstLine >= FLines.Count())
            throw EImportError(EImportError::NoDataMessage());
        FFirstLine = Layout.FirstLine;
        FDelimiter = Layout.Separator;
        int PhoneColumn = -1;
        int BirthdayColumn = -1;
        QStringList Fields;
        qsizetype Index = Layout.HeaderLine;
        ParseRecord(FLines, Index, FDelimiter, Fields);
        FFirstRecord = Fields;
        FHeaderEnd = Index + 1;
        QStringList Data;
        for (int Record = 0; Record < 2; ++Record) {
            // Only the columns of the first record are offered, so a longer data record guesses among those.
            const qsizetype Columns = std::min(Fields.size(), FFirstRecord.size());
            for (qsizetype I = 0; I < Columns && (PhoneColumn < 0 || BirthdayColumn < 0); ++I) {
                const QString &Field = Fields[I];
                if (PhoneColumn < 0 && IsPhoneField(Field))
                    PhoneColumn = int(I);
                else if (BirthdayColumn < 0 && IsValidDate(Field))
                    BirthdayColumn = int(I);
            }
            if (Record == 0) {
                FHeaderGuess = Layout.HeaderLine > Layout.FirstLine || (PhoneColumn < 0 && BirthdayColumn < 0);
                // The data below the names: the next record the import reads.
                Index = SkipBlankLines(FLines, FHeaderEnd);
                if (!FHeaderGuess || Index >= FLines.Count())
                    break;
                ParseRecord(FLines, Index, FDelimiter, Fields);
                Data = Fields;
            }
        }
        if (FHeaderGuess) {
            if (const int Titled = PhoneTitledColumn(FFirstRecord, Data); Titled >= 0)
                PhoneColumn = Titled;
        }
        FPhoneItemIndex = std::max(PhoneColumn, 0);
        FBirthdayItemIndex = BirthdayColumn + 1;
        // Every record is read once here, so that one that cannot be read is reported now, not by the preview.
        for (Index = FFirstLine; Index < FLines.Count(); ++Index)
            Index = RecordEnd(FLines, Index, FDelimiter);
    } catch (const EImportError &) {
        throw;
    } catch (const std::exception &) {
        throw EImportError(EImportError::BadFormatMessage());
    }
}

QList<TPhoneList::TPreviewColumn> TPhoneList::PreviewColumns(bool Header) const
{
    QList<TPreviewColumn> Columns;
    for (qsizetype K = 0; K < FFirstRecord.size(); ++K)
        Columns.append(TPreviewColumn{ColumnTitle(int(K), Header ? FFirstRecord[K] : QString()),
                                      int(10 * FFirstRecord[K].size() + 50)});
    return Columns;
}

QStringList TPhoneList::ColumnItems(bool Header) const
{
    QStringList Items;
    for (const TPreviewColumn &Column : PreviewColumns(Header))
        Items.append(Column.Caption);
    return Items;
}

QStringList TPhoneList::ColumnItemsWithNone(bool Header) const
{
    return QStringList{Translate("(Нет)")} + ColumnItems(Header);
}

QList<QStringList> TPhoneList::PreviewRows(bool Header, int PhoneColumn, const QString &PhoneCode) const
{
    QList<QStringList> Rows;
    const int MaxRows = Header ? PreviewRowCount - 1 : PreviewRowCount;
    QStringList Fields;
    for (qsizetype Index = FirstDataLine(Header); Index < FLines.Count() && Rows.size() < MaxRows; ++Index) {
        ParseRecord(FLines, Index, FDelimiter, Fields);
        if (PhoneColumn >= 0 && PhoneColumn < Fields.size())
            Fields[PhoneColumn] = NormalizeImportPhone(Fields[PhoneColumn], PhoneCode);
        Rows.append(Fields);
    }
    return Rows;
}

QString TPhoneList::ValidateChoice(bool Header, int PhoneColumn, int BirthdayItem) const
{
    if (PhoneColumn < 0)
        return Translate("Пожалуйста, выберите колонку с номером телефона");
    const int BirthdayColumn = BirthdayItem - 1;
    if (BirthdayColumn < 0)
        return QString();
    QStringList Fields;
    for (qsizetype Index = FirstDataLine(Header); Index < FLines.Count(); ++Index) {
        ParseRecord(FLines, Index, FDelimiter, Fields);
        if (BirthdayColumn < Fields.size() && !Fields[BirthdayColumn].isEmpty())
            return ParseImportDate(Fields[BirthdayColumn].trimmed()) ? QString() : DateFormatMessage();
    }
    return QString();
}
