#include "store/PhoneList.h"

#include "core/Phone.h"
#include "core/Platform.h"
#include "core/Validation.h"
#include "store/GridColumns.h"
#include "store/GridEditing.h"
#include "store/ImportError.h"
#include "store/ImportValues.h"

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

} // namespace

void TPhoneList::Guess()
{
    if (FLines.IsEmpty())
        throw EImportError(EImportError::NoDataMessage());
    try {
        // The first record is the first line that is not blank, for the guesses as for the import.
        qsizetype Index = 0;
        while (Index < FLines.Count() && IsBlankLine(FLines.Line(Index)))
            ++Index;
        if (Index >= FLines.Count())
            throw EImportError(EImportError::NoDataMessage());
        FFirstLine = Index;
        FDelimiter = DetectSeparator(FLines, Index);
        int PhoneColumn = -1;
        int BirthdayColumn = -1;
        QStringList Fields;
        ParseRecord(FLines, Index, FDelimiter, Fields);
        FFirstRecord = Fields;
        FHeaderEnd = Index + 1;
        for (int Record = 0; Record < 2; ++Record) {
            for (qsizetype I = 0; I < Fields.size() && (PhoneColumn < 0 || BirthdayColumn < 0); ++I) {
                const QString &Field = Fields[I];
                if (PhoneColumn < 0 && Field.size() > 4 && LooksLikePhone(Field))
                    PhoneColumn = int(I);
                else if (BirthdayColumn < 0 && IsValidDate(Field))
                    BirthdayColumn = int(I);
            }
            if (Record == 0) {
                FHeaderGuess = PhoneColumn < 0 && BirthdayColumn < 0;
                if (!FHeaderGuess || FHeaderEnd >= FLines.Count())
                    break;
                Index = FHeaderEnd;
                ParseRecord(FLines, Index, FDelimiter, Fields);
            }
        }
        FPhoneItemIndex = std::max(PhoneColumn, 0);
        FBirthdayItemIndex = BirthdayColumn + 1;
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
