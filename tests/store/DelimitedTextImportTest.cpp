#include "ImportExportSupport.h"
#include "store/DelimitedText.h"
#include "store/GridEditing.h"
#include "store/ImportError.h"
#include "store/ImportValues.h"
#include "store/PhoneList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList Split(const QString &Line, QChar Separator, bool *Complete = nullptr)
{
    QStringList Fields;
    const bool Done = SplitFields(Line, Separator, Fields);
    if (Complete)
        *Complete = Done;
    return Fields;
}

// Every record of a text, as ImportFile walks them (blank lines skipped).
QList<QStringList> Records(const QString &Text, QChar Separator)
{
    const TTextLines Lines(Text);
    QList<QStringList> Result;
    QStringList Fields;
    for (qsizetype Index = 0; Index < Lines.Count(); ++Index) {
        if (IsBlankLine(Lines.Line(Index)))
            continue;
        ParseRecord(Lines, Index, Separator, Fields);
        Result.append(Fields);
    }
    return Result;
}

TEST(DecodeTextTest, ByteOrderMarksThenUtf8ThenWindows1251)
{
    const QString Expected = u"Иванов;Ёжик №1"_s;
    const QByteArray Utf8 = Expected.toUtf8();
    QByteArray Utf16Le("\xFF\xFE");
    QByteArray Utf16Be("\xFE\xFF");
    for (const QChar Ch : Expected) {
        Utf16Le.append(char(Ch.unicode() & 0xFF)).append(char(Ch.unicode() >> 8));
        Utf16Be.append(char(Ch.unicode() >> 8)).append(char(Ch.unicode() & 0xFF));
    }
    // The same text in Windows-1251: И в а н о в ; Ё ж и к space № 1.
    const QByteArray Cp1251("\xC8\xE2\xE0\xED\xEE\xE2;\xA8\xE6\xE8\xEA \xB9\x31");
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF" + Utf8), Expected);
    EXPECT_EQ(DecodeText(Utf8), Expected);
    EXPECT_EQ(DecodeText(Utf16Le), Expected);
    EXPECT_EQ(DecodeText(Utf16Be), Expected);
    EXPECT_EQ(DecodeText(Cp1251), Expected);
    // Every byte of Windows-1251 is a character of its own; 0x98 has none and is kept as U+0098.
    QByteArray All;
    for (int Byte = 0x80; Byte <= 0xFF; ++Byte)
        All.append(char(Byte));
    const QString Decoded = DecodeWindows1251(All);
    ASSERT_EQ(Decoded.size(), 128);
    EXPECT_EQ(Decoded[0x88 - 0x80], QChar(0x20AC));
    EXPECT_EQ(Decoded[0xB9 - 0x80], QChar(0x2116));
    EXPECT_EQ(Decoded[0xFF - 0x80], QChar(0x044F));
}

TEST(TextLinesTest, LinesEndAtCrLfLfOrCrAndAFinalBreakAddsNoLine)
{
    const TTextLines Lines(u"a\r\nb\nc\rd\r\n\r\ne\r\n"_s);
    QStringList Read;
    for (qsizetype I = 0; I < Lines.Count(); ++I)
        Read.append(Lines.Line(I).toString());
    EXPECT_EQ(Read, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, QString(), u"e"_s}));
    EXPECT_EQ(TTextLines(QString()).Count(), 0);
    EXPECT_FALSE(TTextLines().LoadFromFile(u"/nonexistent/file.csv"_s));
}

TEST(DetectSeparatorTest, CountsSeparatorsOutsideQuotedFields)
{
    const struct
    {
        const char16_t *Text;
        char16_t Separator;
    } Cases[] = {
        {u"a;b;c", u';'},
        {u"a,b,c", u','},
        {u"\"x;y;z\",b,c", u','},         // the semicolons are inside quotes
        {u"\"a;\"\"b\"\";c\",d", u','},   // doubled quotes inside a quoted field
        {u"a,b;c", u';'},                 // the ";" put at the end wins the tie
        {u"a,b,c;d", u','},               // two commas against two semicolons: the earlier leader stays
        {u"\"ab\"c,d;e", u';'},           // a quote closed by a letter is an ordinary character
        {u"\"a;b;c\"x,d", u';'},          // ... so the semicolons after it count
        {u"a\"b;c\",d,e", u','},          // a quote inside a field is ordinary
        {u"\"Иванов,\nПетр\",x,y", u','}, // a quoted field over two lines
        {u"\"never closed,a,b", u';'},    // still open at the end of the file
        {u"", u';'},
        {u"\n\na,b", u';'}, // the line asked for is the blank first one
        // Text with tabs, as spreadsheets save it: the tab wins over the commas of a name.
        {u"79001234567\tИванов, Пётр\tзаметка", u'\t'},
        {u"\"a\tb\",c,d", u','},
    };
    for (const auto &Case : Cases) {
        const TTextLines Lines(QString::fromUtf16(Case.Text));
        EXPECT_EQ(DetectSeparator(Lines, 0), QChar(Case.Separator)) << QString::fromUtf16(Case.Text).toStdString();
    }
    EXPECT_EQ(DetectSeparator(TTextLines(u"x\na,b"_s), 1), u',');
    EXPECT_EQ(DetectSeparator(TTextLines(u"a,b"_s), 5), u';');
}

TEST(DetectSeparatorTest, GivesUpAfterTenPhysicalLines)
{
    // The quote of the first line closes on the line given by Closing (0-based), followed by ",w".
    const auto Text = [](int Closing) -> QString {
        QString Result = u"\"open,a,b"_s;
        for (int I = 1; I < Closing; ++I)
            Result += u"\nx,y"_s;
        return Result + u"\nz\",w"_s;
    };
    EXPECT_EQ(DetectSeparator(TTextLines(Text(9)), 0), u',');  // ten lines in all
    EXPECT_EQ(DetectSeparator(TTextLines(Text(10)), 0), u';'); // eleven: given up
}

TEST(SplitFieldsTest, QuotesOnlyAtFieldStarts)
{
    const struct
    {
        const char16_t *Line;
        QStringList Fields;
    } Cases[] = {
        {u"a;b;;c", {u"a"_s, u"b"_s, QString(), u"c"_s}},
        {u"\"a;b\";c", {u"a;b"_s, u"c"_s}},
        {u"\"a\"\"b\";c", {u"a\"b"_s, u"c"_s}},
        {u"\"ab\"c;d", {u"\"ab\"c"_s, u"d"_s}},
        {u"\"a;b\"c;d", {u"\"a"_s, u"b\"c"_s, u"d"_s}},
        {u" a ; b ", {u" a "_s, u" b "_s}},
        {u"a\"b;c", {u"a\"b"_s, u"c"_s}},
        {u"", {QString()}},
        {u";", {QString(), QString()}},
        {u"\"\";x", {QString(), u"x"_s}},
    };
    for (const auto &Case : Cases) {
        bool Complete = false;
        EXPECT_EQ(Split(QString::fromUtf16(Case.Line), u';', &Complete), Case.Fields)
            << QString::fromUtf16(Case.Line).toStdString();
        EXPECT_TRUE(Complete);
    }
    bool Complete = true;
    Split(u"a;\"b;c"_s, u';', &Complete);
    EXPECT_FALSE(Complete);
    // The separator chosen decides: a comma file's semicolons are data.
    EXPECT_EQ(Split(u"\"x\",a;b"_s, u','), (QStringList{u"x"_s, u"a;b"_s}));
}

TEST(ParseRecordTest, QuotedFieldOverLineBreaksIsJoinedWithOneSpace)
{
    const QList<QStringList> Read =
        Records(u"1;\"first\nsecond\";3\n4;\"ends \nwith space\";6\n7;\"a\n b\";9\n10;11\n"_s, u';');
    ASSERT_EQ(Read.size(), 4);
    EXPECT_EQ(Read[0], (QStringList{u"1"_s, u"first second"_s, u"3"_s}));
    EXPECT_EQ(Read[1], (QStringList{u"4"_s, u"ends with space"_s, u"6"_s}));
    EXPECT_EQ(Read[2], (QStringList{u"7"_s, u"a b"_s, u"9"_s}));
    EXPECT_EQ(Read[3], (QStringList{u"10"_s, u"11"_s}));
}

TEST(ParseRecordTest, QuoteStillOpenAfterTenLinesSwallowsNothing)
{
    // A stray quote: the record is its own line with the quote as a character, and the twelve contacts after
    // it are read as they are, none of them lost and none repeating the fields of another.
    QString Text = u"79000000000;\"ООО Рога и копыта\n"_s;
    for (int I = 1; I <= 12; ++I)
        Text += u"7900000000"_s + QString::number(I % 10) + u";Имя "_s + QString::number(I) + u'\n';
    const QList<QStringList> Read = Records(Text, u';');
    ASSERT_EQ(Read.size(), 13);
    EXPECT_EQ(Read[0], (QStringList{u"79000000000"_s, u"\"ООО Рога и копыта"_s}));
    for (int I = 1; I <= 12; ++I)
        EXPECT_EQ(Read[I][1], u"Имя "_s + QString::number(I));

    // Within ten lines the quote closes, and the record spans them.
    QString Short = u"1;\"a\n"_s;
    for (int I = 0; I < 8; ++I)
        Short += u"x\n"_s;
    Short += u"b\";2\n3;4"_s;
    const QList<QStringList> Joined = Records(Short, u';');
    ASSERT_EQ(Joined.size(), 2);
    EXPECT_EQ(Joined[0], (QStringList{u"1"_s, u"a x x x x x x x x b"_s, u"2"_s}));
    EXPECT_EQ(Joined[1], (QStringList{u"3"_s, u"4"_s}));
}

TEST(JoinFieldsTest, WhatTheSpreadsheetConversionWritesIsReadBack)
{
    const QStringList Fields = {u"+79001234567"_s, u"Иванов, Пётр"_s, u"a;b"_s, u"say \"hi\""_s,
                                u"two\nlines"_s,   QString(),         u"3,5"_s};
    const QString Line = JoinFields(Fields, u';');
    const TTextLines Lines(Line);
    EXPECT_EQ(DetectSeparator(Lines, 0), u';');
    QStringList Read;
    qsizetype Index = 0;
    ParseRecord(Lines, Index, u';', Read);
    QStringList Expected = Fields;
    Expected[4] = u"two lines"_s;
    EXPECT_EQ(Read, Expected);
}

TEST(DetectValueTypeTest, NumbersDatesAndTextWithTheDecimalComma)
{
    ASSERT_EQ(LocaleDecimalSeparator(), u',');
    const struct
    {
        const char16_t *Text;
        TImportValueType Type;
    } Cases[] = {
        {u"7", TImportValueType::BigInt},          {u"0", TImportValueType::BigInt},
        {u"12", TImportValueType::BigInt},         {u"-12", TImportValueType::BigInt},
        {u"-5", TImportValueType::Text},           {u"3,5", TImportValueType::Float},
        {u"0,5", TImportValueType::Float},         {u"-0,5", TImportValueType::Float},
        {u"05", TImportValueType::Text},           {u",5", TImportValueType::Text},
        {u"1,", TImportValueType::Text},           {u"1,2,3", TImportValueType::Text},
        {u"3.5", TImportValueType::Text},          {u"1234567890", TImportValueType::BigInt},
        {u"12345678901", TImportValueType::Text},  {u"-12345678901", TImportValueType::BigInt},
        {u"01.02.1990", TImportValueType::Date},   {u"29.02.2013", TImportValueType::Text},
        {u"1.02.1990", TImportValueType::Text},    {u"abc", TImportValueType::Text},
        {u" 12", TImportValueType::Text},          {u"-", TImportValueType::Text},
        {u"+79001234567", TImportValueType::Text}, {u"12a4", TImportValueType::Text},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(DetectValueType(QString::fromUtf16(Case.Text)), Case.Type)
            << QString::fromUtf16(Case.Text).toStdString();
}

TEST(DetectValueTypeTest, ColumnTypeFromAllValues)
{
    const auto ColumnType = [](const QStringList &Values) {
        TImportValueType Type = TImportValueType::Undetermined;
        for (const QString &Value : Values)
            if (!Value.isEmpty())
                Type = MergeValueType(Type, DetectValueType(Value));
        return ImportColumnDef(u"Field0"_s, Type);
    };
    const TColumnDef Text500{u"Field0"_s, TColumnType::Text, 500};
    EXPECT_EQ(ColumnType({u"12"_s, u"3,5"_s, u"7"_s}).Type, TColumnType::Float);
    EXPECT_EQ(ColumnType({u"3,5"_s, u"12"_s}).Type, TColumnType::Float);
    EXPECT_EQ(ColumnType({u"12"_s, u"abc"_s}), Text500);
    EXPECT_EQ(ColumnType({u"12"_s, u"01.02.1990"_s}), Text500);
    EXPECT_EQ(ColumnType({u"abc"_s, u"12"_s, u"3,5"_s}), Text500); // a text column stays text
    EXPECT_EQ(ColumnType({u"79001234567"_s, u"79001234568"_s}), Text500);
    EXPECT_EQ(ColumnType({u"9001234567"_s, QString(), u"9001234568"_s}).Type, TColumnType::BigInt);
    EXPECT_EQ(ColumnType({u"01.02.1990"_s, u"31.12.2001"_s}).Type, TColumnType::Date);
    EXPECT_EQ(ColumnType({QString(), QString()}), Text500);
}

TEST(ConvertImportValueTest, FieldsIntoTypedColumns)
{
    const TColumnDef Date{u"F"_s, TColumnType::Date};
    const TColumnDef Big{u"F"_s, TColumnType::BigInt};
    const TColumnDef Float{u"F"_s, TColumnType::Float};
    const TColumnDef Text{u"F"_s, TColumnType::Text, 5};
    EXPECT_EQ(ConvertImportValue(u" 01.02.1990 "_s, Date), TDbValue(u"1990-02-01"_s));
    EXPECT_EQ(ConvertImportValue(u"1.2.1990"_s, Date), TDbValue(u"1990-02-01"_s));
    EXPECT_EQ(ConvertImportValue(u"31.12.0800"_s, Date), TDbValue(u"0800-12-31"_s));
    EXPECT_FALSE(ConvertImportValue(u"01.02.90"_s, Date));
    EXPECT_FALSE(ConvertImportValue(u"001.02.1990"_s, Date));
    EXPECT_FALSE(ConvertImportValue(u"31.02.1990"_s, Date));
    EXPECT_FALSE(ConvertImportValue(u"1990-02-01"_s, Date));
    EXPECT_EQ(ConvertImportValue(u"-12345678901"_s, Big), TDbValue(qint64(-12345678901)));
    EXPECT_FALSE(ConvertImportValue(u"1e5"_s, Big));
    EXPECT_FALSE(ConvertImportValue(u"3,5"_s, Big));
    EXPECT_EQ(ConvertImportValue(u"3,5"_s, Float), TDbValue(3.5));
    EXPECT_FALSE(ConvertImportValue(u"3.5"_s, Float)); // not the locale's separator
    EXPECT_FALSE(ConvertImportValue(u"1e5"_s, Float));
    EXPECT_EQ(ConvertImportValue(u" ab "_s, Text), TDbValue(u" ab "_s)); // text as it is
    EXPECT_FALSE(ConvertImportValue(u"abcdef"_s, Text));                 // longer than the column
}

class PhoneListTest : public ::testing::Test
{
protected:
    QString File(const QString &Name, const QByteArray &Data)
    {
        const QString FileName = FFolder.filePath(Name);
        WriteBytes(FileName, Data);
        return FileName;
    }

    QTemporaryDir FFolder;
};

TEST_F(PhoneListTest, HeaderGuessedWhenTheFirstRecordHasNoPhoneNorDate)
{
    TPhoneList List;
    List.Load(File(u"a.csv"_s, u"Телефон;Имя\r\n89001234567;Иван\r\n89001234568;Пётр\r\n"_s.toUtf8()));
    EXPECT_EQ(List.Delimiter(), u';');
    EXPECT_TRUE(List.HeaderGuess());
    EXPECT_EQ(List.PhoneItemIndex(), 0);
    EXPECT_EQ(List.BirthdayItemIndex(), 0);
    EXPECT_EQ(List.FirstDataLine(true), 1);
    EXPECT_EQ(List.FirstDataLine(false), 0);
    EXPECT_EQ(List.ColumnItems(true), (QStringList{u"A - Телефон"_s, u"B - Имя"_s}));
    EXPECT_EQ(List.ColumnItems(false), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(List.ColumnItemsWithNone(true), (QStringList{u"(Нет)"_s, u"A - Телефон"_s, u"B - Имя"_s}));
    const QList<TPhoneList::TPreviewColumn> Columns = List.PreviewColumns(false);
    ASSERT_EQ(Columns.size(), 2);
    EXPECT_EQ(Columns[0].Width, 10 * 7 + 50);
    EXPECT_EQ(Columns[1].Width, 10 * 3 + 50);
    EXPECT_EQ(List.PreviewRows(true, 0, u"7"_s),
              (QList<QStringList>{{u"+79001234567"_s, u"Иван"_s}, {u"+79001234568"_s, u"Пётр"_s}}));
    // Without a country code a leading 8 stays.
    EXPECT_EQ(List.PreviewRows(true, 0, QString()).front().front(), u"89001234567"_s);
    // Unticked, the names are a row like the others, and the phone column shows them normalised too.
    EXPECT_EQ(List.PreviewRows(false, 0, u"7"_s).front(), (QStringList{QString(), u"Имя"_s}));
}

TEST_F(PhoneListTest, PhoneAndBirthdayColumnsGuessedFromTheFirstRecords)
{
    const struct
    {
        const char *Text;
        int Phone;
        int Birthday;
        bool Header;
    } Cases[] = {
        {"Иван;01.02.1990;+7 (900) 123-45-67\n", 2, 2, false},
        {"Иван,8 900 123-45-67,x\n", 1, 0, false},
        {"1234;01.02.1990\n", 0, 2, false}, // four digits are no phone
        {"Имя;Телефон\nИван;(812) 123-45-67\n", 1, 0, true},
        {"Имя;Дата\nИван;x\nПётр;79001234567\n", 0, 0, true}, // only the first two records count
        {"a;b\n", 0, 0, true},
    };
    for (const auto &Case : Cases) {
        TPhoneList List;
        List.Load(File(u"g.csv"_s, QByteArray(Case.Text)));
        EXPECT_EQ(List.PhoneItemIndex(), Case.Phone) << Case.Text;
        EXPECT_EQ(List.BirthdayItemIndex(), Case.Birthday) << Case.Text;
        EXPECT_EQ(List.HeaderGuess(), Case.Header) << Case.Text;
    }
}

TEST_F(PhoneListTest, PreviewShowsElevenRowsOrTenAfterAHeaderAndKeepsBlankLines)
{
    QByteArray Text = "Телефон;Имя\n\n";
    for (int I = 0; I < 20; ++I)
        Text += "7900123456" + QByteArray::number(I % 10) + ";x\n";
    TPhoneList List;
    List.Load(File(u"p.csv"_s, Text));
    EXPECT_EQ(List.PreviewRows(false, 0, u"7"_s).size(), 11);
    const QList<QStringList> Rows = List.PreviewRows(true, 0, u"7"_s);
    ASSERT_EQ(Rows.size(), 10);
    EXPECT_EQ(Rows.front(), QStringList{QString()});
}

TEST_F(PhoneListTest, ReadFailuresAndEmptyFilesAreImportErrors)
{
    TPhoneList List;
    const auto Message = [&](const QString &FileName) {
        try {
            List.Load(FileName);
        } catch (const EImportError &Error) {
            return Error.Message();
        }
        return QString();
    };
    EXPECT_EQ(Message(FFolder.filePath(u"missing.csv"_s)), EImportError::FileBusyMessage());
    EXPECT_EQ(Message(File(u"empty.csv"_s, QByteArray())), u"Файл не содержит данных!"_s);
    EXPECT_TRUE(EImportError::FileBusyMessage().startsWith(u"Файл занят другой программой!\r\n"_s));
}

TEST_F(PhoneListTest, OkChecksThePhoneColumnAndTheFirstBirthday)
{
    TPhoneList List;
    List.Load(File(u"v.csv"_s, "Имя;Телефон;ДР\nИван;89001234567;\nПётр;89001234568;1990-02-01\n"));
    EXPECT_EQ(List.ValidateChoice(true, -1, 0), u"Пожалуйста, выберите колонку с номером телефона"_s);
    EXPECT_EQ(List.ValidateChoice(true, 1, 0), QString());
    EXPECT_EQ(List.ValidateChoice(true, 1, 3), DateFormatMessage());
    EXPECT_EQ(DateFormatMessage(), u"Неправильный формат даты. Дата должна быть в формате dd.MM.yyyy"_s);

    List.Load(File(u"w.csv"_s, "Имя;Телефон;ДР\nИван;89001234567;\nПётр;89001234568;01.02.1990\n"));
    EXPECT_EQ(List.ValidateChoice(true, 1, 3), QString());
    // A birthday column without any value has nothing wrong in it.
    List.Load(File(u"x.csv"_s, "Имя;Телефон;ДР\nИван;89001234567;\n"));
    EXPECT_EQ(List.ValidateChoice(true, 1, 3), QString());
}

} // namespace
