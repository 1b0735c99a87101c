/*
 * Checks two settings helpers. Templates must survive a trip through one ini line, with line
 * breaks stored as a marker and outer blanks trimmed. Phone conversion rules are read from
 * numbered keys with bad entries dropped, and written back so that stale numbered keys disappear.
 */
#include "core/SettingsValues.h"

#include "core/IniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(SettingsValuesTest, TemplatesKeepTheirLineBreaksOnOneLine)
{
    // Each case traces one template: Stored is what EncodeTemplate must return, and Loaded is what
    // DecodeTemplate gives back from that. The third case shows blanks and a tab trimmed at both
    // ends. The fourth shows that a literal marker already in the text is not told apart from an
    // encoded break.
    const struct
    {
        QString Template;
        QString Stored;
        QString Loaded;
    } Cases[] = {
        {u"a\r\nb"_s, u"a<CR>b"_s, u"a\r\nb"_s},
        {u"a\r\nb\r\n"_s, u"a<CR>b"_s, u"a\r\nb"_s}, // the final line break is lost
        {u"  Привет, ((D))!\t"_s, u"Привет, ((D))!"_s, u"Привет, ((D))!"_s},
        {u"literal <CR> text"_s, u"literal <CR> text"_s, u"literal \r\n text"_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Template.toStdString());
        EXPECT_EQ(EncodeTemplate(Case.Template), Case.Stored);
        EXPECT_EQ(DecodeTemplate(EncodeTemplate(Case.Template)), Case.Loaded);
    }
}

TEST(SettingsValuesTest, BadRulesAreDroppedAndLeftOverKeysRemoved)
{
    QTemporaryDir Folder;
    const QString FileName = Folder.filePath(u"Pelicast.ini"_s);
    {
        TIniFile Ini(FileName);
        Ini.WriteString(u"Settings"_s, u"PhoneConversionRule1"_s, u"8;7 9"_s);
        Ini.WriteString(u"Settings"_s, u"PhoneConversionRule2"_s, u"abc"_s);
        Ini.WriteString(u"Settings"_s, u"PhoneConversionRule3"_s, u"8;7 495"_s);
        Ini.WriteString(u"Settings"_s, u"PhoneConversionRule4"_s, u"8;7  9"_s);
        Ini.WriteString(u"Settings"_s, u"PhoneConversionRule5"_s, u"1;2 3"_s);
        Ini.WriteString(u"Settings"_s, u"PhoneConversionRule7"_s, u"9;9 9"_s); // after a gap: not read
        Ini.UpdateFile();
    }
    TIniFile Ini(FileName);
    // Rules 2 and 4 are expected to be dropped as bad, and reading is expected to stop at the
    // missing rule 6, so three rules remain.
    const QStringList Rules = ReadPhoneConversionRules(Ini);
    EXPECT_EQ(Rules, (QStringList{u"8;7 9"_s, u"8;7 495"_s, u"1;2 3"_s}));

    WritePhoneConversionRules(Ini, Rules.mid(0, 2));
    Ini.UpdateFile();
    const TIniFile Saved(FileName);
    EXPECT_EQ(Saved.ReadString(u"Settings"_s, u"PhoneConversionRule1"_s), u"8;7 9"_s);
    EXPECT_EQ(Saved.ReadString(u"Settings"_s, u"PhoneConversionRule2"_s), u"8;7 495"_s);
    // Writing two rules must remove keys 3 to 5 left from the old file, yet key 7, beyond the gap,
    // is expected to stay.
    for (int Number : {3, 4, 5})
        EXPECT_FALSE(Saved.ValueExists(u"Settings"_s, u"PhoneConversionRule%1"_s.arg(Number))) << Number;
    EXPECT_TRUE(Saved.ValueExists(u"Settings"_s, u"PhoneConversionRule7"_s));
}
