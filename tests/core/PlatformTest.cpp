#include "core/Platform.h"

#include "core/Phone.h"
#include "tests/core/QtPrinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

// A translation catalogue held in memory, so that a test can load a translation without a catalogue file.
class TMemoryTranslator : public QTranslator
{
public:
    explicit TMemoryTranslator(std::map<QString, QString> Texts)
        : FTexts(std::move(Texts))
    {
    }
    bool isEmpty() const override { return false; }
    QString translate(const char *Context, const char *SourceText, const char *, int) const override
    {
        if (qstrcmp(Context, "Pelicast") != 0)
            return QString();
        const auto It = FTexts.find(QString::fromUtf8(SourceText));
        return It == FTexts.end() ? QString() : It->second;
    }

private:
    std::map<QString, QString> FTexts;
};

class TranslateTest : public testing::Test
{
protected:
    void TearDown() override { QCoreApplication::removeTranslator(&FTranslator); }

    void Load() { ASSERT_TRUE(QCoreApplication::installTranslator(&FTranslator)); }

    const QString FCountries = u"+7 (Россия)\r\n+38 (Украина)"_s;
    TMemoryTranslator FTranslator{{{u"Дата задана неверно!"_s, u"Invalid date!"_s},
                                   {FCountries, u"+38 (Україна)\r\n+7 (Росія)"_s},
                                   {u"Ошибка"_s, u"Россия"_s}}};
};

TEST_F(TranslateTest, RussianTextIsTheKeyAndTheDefault)
{
    EXPECT_EQ(Translate("Дата задана неверно!"), u"Дата задана неверно!"_s);
    EXPECT_EQ(Translate(u"Дата задана неверно!"_s), u"Дата задана неверно!"_s);
    EXPECT_EQ(DefaultCountryCode(), u"7"_s);
}

TEST_F(TranslateTest, LoadedTranslationIsUsed)
{
    Load();
    EXPECT_EQ(Translate("Дата задана неверно!"), u"Invalid date!"_s);
    EXPECT_EQ(Translate(u"Дата задана неверно!"_s), u"Invalid date!"_s);
    EXPECT_EQ(Translate("Не переведено"), u"Не переведено"_s);
}

TEST_F(TranslateTest, DefaultCountryCodeFollowsTheTranslatedCountryList)
{
    Load();
    EXPECT_EQ(DefaultCountryCode(), u"38"_s);
    EXPECT_EQ(NormalizeRecipientPhone(u"80501234567"_s), u"+380501234567"_s);
}

TEST(DefaultCountryCodeFallbackTest, CountryListWithoutDigitsGivesSeven)
{
    TMemoryTranslator Translator(std::map<QString, QString>{{u"+7 (Россия)\r\n+38 (Украина)"_s, u"Россия\r\n+38"_s}});
    ASSERT_TRUE(QCoreApplication::installTranslator(&Translator));
    EXPECT_EQ(DefaultCountryCode(), u"7"_s);
    QCoreApplication::removeTranslator(&Translator);
}

TEST(GetFileVersionTest, TheProgramReportsItsBuildVersion)
{
    const QString Expected = u"%1.%2.%3.%4"_s.arg(PELICAST_VERSION_MAJOR)
                                 .arg(PELICAST_VERSION_MINOR)
                                 .arg(PELICAST_VERSION_PATCH)
                                 .arg(PELICAST_VERSION_TWEAK);
    EXPECT_EQ(GetFileVersion(), Expected);
    EXPECT_EQ(GetFileVersion(QCoreApplication::applicationFilePath()), Expected);

    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QString Link = Folder.filePath(u"program"_s);
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), Link));
    EXPECT_EQ(GetFileVersion(Link), Expected) << "a link to the program is the program";
}

TEST(GetFileVersionTest, OtherFilesHaveNoVersion)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QString Other = Folder.filePath(u"other"_s);
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), Other));
    EXPECT_EQ(GetFileVersion(Other), QString());
    EXPECT_EQ(GetFileVersion(Folder.filePath(u"missing"_s)), QString());
}

TEST(GetExcelVersionTest, NoSpreadsheetApplicationOnThisPlatform)
{
    EXPECT_EQ(GetExcelVersion(), QString());
    EXPECT_EQ(GetExcelVersion(), QString());
}

} // namespace
