#pragma once

#include "store/DelimitedText.h"

#include <QList>
#include <QString>
#include <QStringList>

// Where the records of a contact file begin, the same for the preview and the import.
struct TRecordLayout
{
    QChar Separator = u';';
    // The first record: the first line that is not blank; the number of lines when every line is blank.
    qsizetype FirstLine = 0;
    // The record that holds the column names when the file is read with a header: FirstLine, or the record
    // below the title records above it.
    qsizetype HeaderLine = 0;
};

// Title records a file may have above its column names.
inline constexpr int MaxTitleRecords = 3;

// Finds the first record and its separator (DetectSeparator), and title records above the column names: up
// to MaxTitleRecords records with at most one non-empty field and no phone nor date ("Клиенты магазина",
// "Список;;;"), followed by a record of two or more non-empty fields with neither. The separator is then the one
// detected on that record, and the titles must be such records when read with it too (a title without a separator,
// or with a comma in a file of ";", says nothing about the file's separator). EImportError as for ParseRecord.
TRecordLayout FindRecordLayout(const TTextLines &Lines);

// What the import dialog knows about the chosen file: its lines, the separator, the guessed phone and
// birthday columns and whether the first record holds column names; and the preview and lists it shows,
// as data.
class TPhoneList
{
public:
    // A column of the preview: its caption (a column code, with the header's name when a header is used)
    // and its width in pixels.
    struct TPreviewColumn
    {
        QString Caption;
        int Width = 0;
    };

    // The phone pattern a field must match as a whole (and be longer than 4 characters) to be guessed as
    // the phone column: digits in groups separated by blanks or "-", an optional "+", an optional area code
    // in parentheses. A header's column titled as a phone (IsPhoneTitle) is preferred to such a field.
    static const QString PhonePattern;
    // Preview rows without and with a header record.
    static constexpr int PreviewRowCount = 11;

    // Reads the file and guesses its layout (LoadPhoneList). EImportError with FileBusyMessage() when the
    // file cannot be read, NoDataMessage() when it has no lines, LongRecordMessage() when a record of it
    // cannot be read (so the preview and the check of "ОК" can always read theirs), BadFormatMessage() when it
    // cannot be understood otherwise.
    void Load(const QString &FileName);
    // The same for a text already read (the tests and the spreadsheet conversion).
    void LoadText(const QString &Text);

    const TTextLines &Lines() const { return FLines; }
    QChar Delimiter() const { return FDelimiter; }
    // The guessed phone column, 0 when none was found.
    int PhoneItemIndex() const { return FPhoneItemIndex; }
    // The guessed birthday item: 0 for none ("(Нет)"), k + 1 for the file column k.
    int BirthdayItemIndex() const { return FBirthdayItemIndex; }
    // The first record gave neither a phone nor a date, or title records stand above the column names
    // (FindRecordLayout), so a header is guessed.
    bool HeaderGuess() const { return FHeaderGuess; }

    // The line where the data start: the first record, or the line after the header record (below any
    // title records). Blank lines before the first record are skipped, as the import skips them.
    qsizetype FirstDataLine(bool Header) const { return Header ? FHeaderEnd : FFirstLine; }
    // The record the columns are made from, split into fields: the first one, or the header record below the
    // title records.
    const QStringList &FirstRecord() const { return FFirstRecord; }

    // The preview's columns, one per field of FirstRecord: the code alone, or the code and the header's name
    // when Header; 10 pixels per character of that field plus 50.
    QList<TPreviewColumn> PreviewColumns(bool Header) const;
    // The preview's captions, which the phone column list shows.
    QStringList ColumnItems(bool Header) const;
    // "(Нет)" and the captions: the birthday and reason lists.
    QStringList ColumnItemsWithNone(bool Header) const;
    // The records shown in the preview, from FirstDataLine on, at most 11 (10 with a header); the phone field
    // normalised with PhoneCode (empty: without a country code). Blank lines are shown as they are.
    QList<QStringList> PreviewRows(bool Header, int PhoneColumn, const QString &PhoneCode) const;

    // The check of "ОК": the message to show (title "Ошибка"), empty when the choice may be imported. No
    // phone column gives "Пожалуйста, выберите колонку с номером телефона"; a birthday column whose first
    // non-empty value from FirstDataLine on is no day.month.year date gives the date format message. A
    // birthday column without any value passes: there is nothing wrong to import.
    QString ValidateChoice(bool Header, int PhoneColumn, int BirthdayItem) const;

    // A column title that names a phone: a word of it (letters only, any case) starting with "телефон",
    // "мобил", "мобіл", "сотов", "phone", "telephone", "mobil", "cellphone", "cellular" or "msisdn", or
    // being the abbreviation "тел", "тлф", "моб", "сот", "tel", "mob" or "cell". "Номер клиента" or
    // "Телеграм" are none.
    static bool IsPhoneTitle(const QString &Title);

private:
    void Guess();

    TTextLines FLines;
    QChar FDelimiter = u';';
    int FPhoneItemIndex = 0;
    int FBirthdayItemIndex = 0;
    bool FHeaderGuess = false;
    qsizetype FFirstLine = 0;
    qsizetype FHeaderEnd = 0;
    QStringList FFirstRecord;
};
