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

TEST(DetectSeparatorTest, RecordOverManyLinesIsCountedWhole)
{
    // The quote of the first line closes on the line given by Closing (0-based), followed by ",w".
    const auto Text = [](int Closing) -> QString {
        QString Result = u"\"open;a;b"_s;
        for (int I = 1; I < Closing; ++I)
            Result += u"\nx;y"_s;
        return Result + u"\nz\",w"_s;
    };
    for (const int Closing : {1, 9, 10, 40})
        EXPECT_EQ(DetectSeparator(TTextLines(Text(Closing)), 0), u',') << Closing;
    // Never closed, or closed by a quote that a letter follows: the quote is an ordinary character and the
    // record its first line, which has no separator to count.
    EXPECT_EQ(DetectSeparator(TTextLines(u"\"open\nx,y\nz,w"_s), 0), u';');
    EXPECT_EQ(DetectSeparator(TTextLines(u"\"open\nx,y\nz\"w,v"_s), 0), u';');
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

TEST(ParseRecordTest, QuotedFieldIsReadWholeHoweverManyLinesItSpans)
{
    // A note of Count lines in the middle field of a contact, two more contacts after it.
    const auto Note = [](int Count, const QString &Break) {
        QStringList Lines;
        for (int I = 1; I <= Count; ++I)
            Lines.append(u"строка "_s + QString::number(I) + u"; \"ок\""_s);
        return std::make_pair(Lines.join(Break), Lines.join(u' '));
    };
    for (const int Count : {2, 10, 11, 15, 400}) {
        for (const QString &Break : {u"\n"_s, u"\r\n"_s}) {
            const auto [Written, Joined] = Note(Count, Break);
            QString Quoted = Written;
            Quoted.replace(u"\""_s, u"\"\""_s);
            const QList<QStringList> Read = Records(u"79000000001;\""_s + Quoted + u"\";Иван"_s + Break +
                                                        u"79000000002;;Пётр"_s + Break + u"79000000003;\"\";Лев"_s,
                                                    u';');
            ASSERT_EQ(Read.size(), 3) << Count;
            EXPECT_EQ(Read[0], (QStringList{u"79000000001"_s, Joined, u"Иван"_s})) << Count;
            EXPECT_EQ(Read[1], (QStringList{u"79000000002"_s, QString(), u"Пётр"_s}));
            EXPECT_EQ(Read[2], (QStringList{u"79000000003"_s, QString(), u"Лев"_s}));
        }
    }

    // Two such fields in one record, the second opened on the line that closes the first; a field closed at the
    // end of a line; empty lines and lines of quotes inside.
    const QList<QStringList> Read = Records(u"1;\"a\n\n\"\"\nb\";\"c\nd\nе\";2\n3;\"x\ny\"\n4;5"_s, u';');
    ASSERT_EQ(Read.size(), 3);
    EXPECT_EQ(Read[0], (QStringList{u"1"_s, u"a \" b"_s, u"c d е"_s, u"2"_s}));
    EXPECT_EQ(Read[1], (QStringList{u"3"_s, u"x y"_s}));
    EXPECT_EQ(Read[2], (QStringList{u"4"_s, u"5"_s}));
}

TEST(ParseRecordTest, StrayQuoteSwallowsNothing)
{
    // Stray quotes of a contact's name: never closed, closed by a quote that text follows, or far above a quoted
    // field. Each line is a record of its own, with the stray quote as a character.
    const auto Contacts = [](int Count) {
        QString Text;
        for (int I = 1; I <= Count; ++I)
            Text += u"7900000000"_s + QString::number(I % 10) + u";Имя "_s + QString::number(I) + u'\n';
        return Text;
    };
    const struct
    {
        QString Text;
        QStringList First;
        QStringList Last;
    } Cases[] = {
        {u"79000000000;\"ООО Рога и копыта\n"_s + Contacts(12),
         {u"79000000000"_s, u"\"ООО Рога и копыта"_s},
         {u"79000000002"_s, u"Имя 12"_s}},
        {u"79000000000;\"ООО Рога\n"_s + Contacts(3) + u"79000000009;\"ООО\" Копыта\n"_s,
         {u"79000000000"_s, u"\"ООО Рога"_s},
         {u"79000000009"_s, u"\"ООО\" Копыта"_s}},
        {u"79000000000;\"ООО Рога\n"_s + Contacts(30) + u"79000000009;\"ООО \"\"Копыта\"\"\"\n"_s,
         {u"79000000000"_s, u"\"ООО Рога"_s},
         {u"79000000009"_s, u"ООО \"Копыта\""_s}},
    };
    for (const auto &Case : Cases) {
        const QList<QStringList> Read = Records(Case.Text, u';');
        ASSERT_EQ(Read.size(), TTextLines(Case.Text).Count()) << Case.Text.toStdString();
        EXPECT_EQ(Read.front(), Case.First);
        EXPECT_EQ(Read.back(), Case.Last);
        for (qsizetype I = 1; I + 1 < Read.size(); ++I)
            EXPECT_EQ(Read[I][1], u"Имя "_s + QString::number(I));
    }

    // A quoted field over several lines, then a quote never closed on the line that closes it: the record ends
    // there, with that quote as a character.
    const QList<QStringList> Read = Records(u"1;\"a\nb\";\"c\n2;d"_s, u';');
    ASSERT_EQ(Read.size(), 2);
    EXPECT_EQ(Read[0], (QStringList{u"1"_s, u"a b"_s, u"\"c"_s}));
    EXPECT_EQ(Read[1], (QStringList{u"2"_s, u"d"_s}));
}

TEST(ParseRecordTest, QuotedFieldClosingBeyondTheSizeLimitIsAnImportError)
{
    // The quoted field of the second record: Lines times 98 characters and a line break.
    const auto Text = [](qsizetype Lines, bool Closed) -> QString {
        QString Result = u"79000000000;Иван\n79000000001;\""_s;
        const QString Line = QString(98, u'x') + u'\n';
        for (qsizetype I = 0; I < Lines; ++I)
            Result += Line;
        return Result + (Closed ? u"конец\";Пётр\n79000000002;Лев\n"_s : u"79000000002;Лев\n"_s);
    };
    const qsizetype Within = MaxRecordSize / 99 - 1;
    EXPECT_EQ(Records(Text(Within, true), u';').size(), 3);
    EXPECT_EQ(DetectSeparator(TTextLines(Text(Within, true)), 1), u';');
    try {
        Records(Text(Within + 2, true), u';');
        ADD_FAILURE() << "no error";
    } catch (const EImportError &Error) {
        EXPECT_EQ(Error.Message(), EImportError::LongRecordMessage(2));
    }
    EXPECT_EQ(EImportError::LongRecordMessage(2),
              u"Файл имеет неправильный формат: поле в кавычках, которое начинается в строке 2, длиннее 1048576 "
              u"символов.\r\nПроверьте, закрыта ли кавычка в этой строке."_s);
    EXPECT_THROW(DetectSeparator(TTextLines(Text(Within + 2, true)), 1), EImportError);
    // A quote that is never closed is a character of its line, however long the file.
    const QList<QStringList> Stray = Records(Text(Within + 2, false), u';');
    ASSERT_EQ(Stray.size(), Within + 4);
    EXPECT_EQ(Stray[1], (QStringList{u"79000000001"_s, u"\""_s + QString(98, u'x')}));
    EXPECT_EQ(Stray.back(), (QStringList{u"79000000002"_s, u"Лев"_s}));
}

TEST(JoinFieldsTest, WhatTheSpreadsheetConversionWritesIsReadBack)
{
    QStringList Note;
    for (int I = 1; I <= 15; ++I)
        Note.append(u"строка "_s + QString::number(I));
    const QStringList Fields = {u"+79001234567"_s,
                                u"Иванов, Пётр"_s,
                                u"a;b"_s,
                                u"say \"hi\""_s,
                                u"two\nlines"_s,
                                QString(),
                                u"3,5"_s,
                                u"a\tb\tc\td"_s,
                                Note.join(u"\r\n"_s),
                                u"\n"_s + Note.join(u"\n\n"_s) + u"\r"_s};
    QStringList Expected = Fields;
    Expected[4] = u"two lines"_s;
    Expected[8] = Note.join(u' ');
    Expected[9] = u" "_s + Note.join(u' ') + u' ';
    // Twice on its own and once next to the record after it.
    for (const QString &Text : QStringList{JoinFields(Fields, u';'), JoinFields(Fields, u';') + u"\r\n1;2"_s}) {
        const TTextLines Lines(Text);
        EXPECT_EQ(DetectSeparator(Lines, 0), u';');
        QStringList Read;
        qsizetype Index = 0;
        ParseRecord(Lines, Index, u';', Read);
        EXPECT_EQ(Read, Expected);
        EXPECT_EQ(Index, 1 + 14 + 30);
    }

    // Tabs are quoted too, or the separator of a record with more tabs than fields would be the tab.
    EXPECT_EQ(DetectSeparator(TTextLines(JoinFields({u"a\tb\tc"_s, u"d"_s}, u';')), 0), u';');

    // A record too long to be read over several lines is written on one, its line breaks joined as they are
    // read.
    QStringList Long = Fields;
    Long.append(QString(MaxRecordSize, u'x'));
    const QString Line = JoinFields(Long, u';');
    const TTextLines Lines(Line);
    ASSERT_EQ(Lines.Count(), 1);
    QStringList Read;
    qsizetype Index = 0;
    ParseRecord(Lines, Index, u';', Read);
    EXPECT_EQ(Read, Expected + QStringList{Long.back()});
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
        // A data record longer than the names: its extra fields are no column of the lists (found by fuzzing).
        {"Телефон;Имя\n+79001234567;Иван;02.03.1990\n", 0, 0, true},
        {"Имя;Фамилия\nИван;Петров;+79001234567\n", 0, 0, true},
    };
    for (const auto &Case : Cases) {
        TPhoneList List;
        List.Load(File(u"g.csv"_s, QByteArray(Case.Text)));
        EXPECT_EQ(List.PhoneItemIndex(), Case.Phone) << Case.Text;
        EXPECT_EQ(List.BirthdayItemIndex(), Case.Birthday) << Case.Text;
        EXPECT_EQ(List.HeaderGuess(), Case.Header) << Case.Text;
    }
}

TEST_F(PhoneListTest, ColumnTitledAsAPhoneBeatsOtherNumbers)
{
    const struct
    {
        const char *Text;
        int Phone;
    } Cases[] = {
        {"Номер клиента;Имя;Телефон\n12345;Иван;89001234567\n", 2},
        {"Код,Тел.,Имя\n100234,8 900 123-45-67,Иван\n", 1},
        {"ID;Name;Mobile phone\n55501;Ann;+7 900 1234567\n", 2},
        // Of two phone columns the one with a phone in the first data record.
        {"Клиент;Моб.;Дом. телефон\n12345;;+7 (812) 123-45-67\n", 2},
        // A titled column without a value still names the phone column.
        {"Номер карты;Имя;Телефон\n12345;Иван;\n", 2},
        // Titles that name no phone leave the guess to the values.
        {"Номер клиента;Телеграм;Имя\n12345;@ivan;Иван\n", 0},
        // Without a header the titles are data.
        {"12345;Телефон;89001234567\n", 0},
    };
    for (const auto &Case : Cases) {
        TPhoneList List;
        List.Load(File(u"t.csv"_s, QByteArray(Case.Text)));
        EXPECT_EQ(List.PhoneItemIndex(), Case.Phone) << Case.Text;
    }
    for (const QString &Title : {u"Телефон"_s, u"ТЕЛ"_s, u"Тел."_s, u"Моб"_s, u"Мобильный"_s, u"Номер телефона"_s,
                                 u"Контактный телефон 2"_s, u"Сотовый"_s, u"Мобільний"_s, u"Phone"_s, u"phone1"_s,
                                 u"Mobile"_s, u"Cell"_s, u"Tel:"_s, u"Telephone"_s, u"MSISDN"_s})
        EXPECT_TRUE(TPhoneList::IsPhoneTitle(Title)) << Title.toStdString();
    for (const QString &Title : {u"Номер клиента"_s, u"Телеграм"_s, u"Телевизор"_s, u"Имя"_s, u"Сотрудник"_s,
                                 u"Cellar"_s, u"Hotel"_s, u"Дата"_s, QString()})
        EXPECT_FALSE(TPhoneList::IsPhoneTitle(Title)) << Title.toStdString();
}

TEST_F(PhoneListTest, TitleRowsAboveTheColumnNamesAreSkipped)
{
    const struct
    {
        const char *Text;
        char16_t Separator;
        qsizetype HeaderLine; // FindRecordLayout's
    } Cases[] = {
        {"Клиенты магазина\nИмя;Фамилия;Телефон\nИван;Петров;89001234567\n", u';', 1},
        {"Список;;\nИмя;Фамилия;Телефон\nИван;Петров;89001234567\n", u';', 1},
        // The title has no separator of its own, or one that is not the file's: the header's is taken.
        {"Клиенты магазина\nИмя,Фамилия,Телефон\nИван,Петров,89001234567\n", u',', 1},
        {"\nКлиенты магазина, январь\n\nИмя;Фамилия;Телефон\nИван;Петров;89001234567\n", u';', 3},
        {"Отчёт\n\"Клиенты\nмагазина\";;\nИмя;Фамилия;Телефон\nИван;Петров;89001234567\n", u';', 3},
    };
    for (const auto &Case : Cases) {
        TPhoneList List;
        List.Load(File(u"t.csv"_s, QByteArray(Case.Text)));
        const TRecordLayout Layout = FindRecordLayout(List.Lines());
        EXPECT_EQ(Layout.HeaderLine, Case.HeaderLine) << Case.Text;
        EXPECT_EQ(List.Delimiter(), QChar(Case.Separator)) << Case.Text;
        EXPECT_TRUE(List.HeaderGuess()) << Case.Text;
        EXPECT_EQ(List.PhoneItemIndex(), 2) << Case.Text;
        EXPECT_EQ(List.ColumnItems(true), (QStringList{u"A - Имя"_s, u"B - Фамилия"_s, u"C - Телефон"_s})) << Case.Text;
        EXPECT_EQ(List.FirstDataLine(true), Case.HeaderLine + 1);
        EXPECT_EQ(List.PreviewRows(true, 2, u"7"_s), (QList<QStringList>{{u"Иван"_s, u"Петров"_s, u"+79001234567"_s}}))
            << Case.Text;
    }

    // No title: a one-field first record above data, above a single column, or above more records of one field
    // than titles go.
    const struct
    {
        const char *Text;
        QStringList FirstRecord;
        bool Header;
    } Others[] = {
        {"Клиенты магазина\n89001234567;Иван\n", {u"Клиенты магазина"_s}, true},
        {"Телефон\n89001234567\n", {u"Телефон"_s}, true},
        {"89001234567\nИмя;Фамилия\n", {u"89001234567"_s}, false},
        {"а\nб\nв\nг\nИмя;Телефон\nИван;89001234567\n", {u"а"_s}, true},
    };
    for (const auto &Case : Others) {
        TPhoneList List;
        List.Load(File(u"o.csv"_s, QByteArray(Case.Text)));
        EXPECT_EQ(FindRecordLayout(List.Lines()).HeaderLine, 0) << Case.Text;
        EXPECT_EQ(List.FirstRecord(), Case.FirstRecord) << Case.Text;
        EXPECT_EQ(List.HeaderGuess(), Case.Header) << Case.Text;
        EXPECT_EQ(List.FirstDataLine(true), 1) << Case.Text;
    }
}

TEST_F(PhoneListTest, RecordThatCannotBeReadIsReportedOnLoad)
{
    // The record is far below the rows the preview shows.
    QByteArray Text = "Телефон;Заметка\n";
    for (int I = 0; I < 20; ++I)
        Text += "8900123456" + QByteArray::number(I % 10) + ";x\n";
    Text += "89001234560;\"" + QByteArray(MaxRecordSize, '\n') + "\"\n";
    TPhoneList List;
    try {
        List.Load(File(u"l.csv"_s, Text));
        ADD_FAILURE() << "no error";
    } catch (const EImportError &Error) {
        EXPECT_EQ(Error.Message(), EImportError::LongRecordMessage(22));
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
