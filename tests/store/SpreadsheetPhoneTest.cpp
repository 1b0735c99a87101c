#include "core/Phone.h"
#include "store/ImportValues.h"
#include "store/PhoneList.h"
#include "tests/core/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Spreadsheets save long numbers in their own forms. A phone read from such a value is the number it
// denotes, or none: the digits of an exponent or a fraction never become digits of a phone, which would
// send a paid message to a stranger.
TEST(SpreadsheetPhoneTest, NumbersInASpreadsheetsFormAreTheNumberTheyDenote)
{
    const struct
    {
        QString Field;
        QString Phone; // empty: no phone
    } Cases[] = {
        {u"7.9001234570E10"_s, u"+79001234570"_s},
        {u"7,9001234571E+10"_s, u"+79001234571"_s},
        {u"79001234572.0"_s, u"+79001234572"_s},
        {u"79001234573,00"_s, u"+79001234573"_s},
        {u" 8.9001234574e10 "_s, u"+79001234574"_s},
        {u"+7.9001234575E10"_s, u"+79001234575"_s},
        {u"7.90012345E10"_s, u"+79001234500"_s},
        // Not whole numbers: no phone.
        {u"7.900123457012E10"_s, QString()},
        {u"79001234572.5"_s, QString()},
        {u"7.9E-3"_s, QString()},
        {u"1E30"_s, QString()},
        // Anything else is read as typed.
        {u"8 (900) 123-45-67"_s, u"+79001234567"_s},
        {u"8.900.123.45.67"_s, u"+79001234567"_s},
        {u"89001234568"_s, u"+79001234568"_s},
        {u"tel. E10"_s, NormalizePhone(u"tel. E10"_s, u"7"_s)},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Field.toStdString());
        EXPECT_EQ(NormalizeImportPhone(Case.Field, u"7"_s), Case.Phone);
    }
    // Plain numbers keep NormalizePhone's reading.
    for (const QString &Plain : {u"12345678"_s, u"+"_s, u"900 12"_s, u"abc"_s})
        EXPECT_EQ(NormalizeImportPhone(Plain, u"7"_s), NormalizePhone(Plain, u"7"_s)) << Plain.toStdString();
    EXPECT_EQ(SpreadsheetIntegerText(u"79001234567"_s), std::nullopt);
    EXPECT_EQ(SpreadsheetIntegerText(u"7.9E10"_s), std::optional<QString>(u"79000000000"_s));
}

// A file whose phones a spreadsheet saved as numbers: the first line is data, the preview and the import
// read the same phones, and a value that is no whole number imports no phone.
TEST(SpreadsheetPhoneTest, PreviewTakesSuchAFirstLineForData)
{
    TPhoneList List;
    List.LoadText(u"7.9001234570E10;Анна\n79001234572.0;Пётр\n7.900123457012E10;Лев\n"_s);
    EXPECT_FALSE(List.HeaderGuess());
    EXPECT_EQ(List.PhoneItemIndex(), 0);
    const QList<QStringList> Rows = List.PreviewRows(false, 0, u"7"_s);
    ASSERT_EQ(Rows.size(), 3);
    EXPECT_EQ(Rows[0][0], u"+79001234570"_s);
    EXPECT_EQ(Rows[1][0], u"+79001234572"_s);
    EXPECT_EQ(Rows[2][0], QString());
}

// Blank lines before the first record: the preview and the guesses start where the import starts.
TEST(SpreadsheetPhoneTest, BlankFirstLinesAreSkippedByThePreviewAsByTheImport)
{
    TPhoneList List;
    List.LoadText(u"\n  \n89001234567;Анна\n89001234568;Лев\n"_s);
    EXPECT_FALSE(List.HeaderGuess());
    EXPECT_EQ(List.FirstRecord(), (QStringList{u"89001234567"_s, u"Анна"_s}));
    const QList<QStringList> Rows = List.PreviewRows(false, 0, u"7"_s);
    ASSERT_EQ(Rows.size(), 2);
    EXPECT_EQ(Rows[0], (QStringList{u"+79001234567"_s, u"Анна"_s}));
    List.LoadText(u"\nТелефон;Имя\n89001234567;Анна\n"_s);
    EXPECT_TRUE(List.HeaderGuess());
    EXPECT_EQ(List.PreviewRows(true, 0, u"7"_s), (QList<QStringList>{{u"+79001234567"_s, u"Анна"_s}}));
}
