// The English catalogue translates every text the sources still use: an entry scripts/update-translations
// added for a new text stays "unfinished" until someone translates it, and the English window would show
// that text in Russian.

#include "tests/core/QtPrinters.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TCatalogueEntry
{
    QString Source;
    QString Type; // the translation's type attribute: empty (finished), unfinished, vanished or obsolete
    QString Translation;
};

std::vector<TCatalogueEntry> ReadCatalogue(const QString &FileName, QString *Error)
{
    std::vector<TCatalogueEntry> Entries;
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        *Error = FileName + u": "_s + File.errorString();
        return Entries;
    }
    QXmlStreamReader Xml(&File);
    while (!Xml.atEnd()) {
        Xml.readNext();
        if (!Xml.isStartElement())
            continue;
        if (Xml.name() == u"message"_s) {
            Entries.emplace_back();
        } else if (Xml.name() == u"source"_s && !Entries.empty()) {
            Entries.back().Source = Xml.readElementText();
        } else if (Xml.name() == u"translation"_s && !Entries.empty()) {
            Entries.back().Type = Xml.attributes().value(u"type"_s).toString();
            Entries.back().Translation = Xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    if (Xml.hasError())
        *Error = FileName + u": "_s + Xml.errorString();
    return Entries;
}

TEST(EnglishCatalogueTest, TranslatesEveryTextStillInUse)
{
    QString Error;
    const std::vector<TCatalogueEntry> Entries =
        ReadCatalogue(QStringLiteral(PELICAST_SOURCE_DIR) + u"/translations/pelicast_en.ts"_s, &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    ASSERT_FALSE(Entries.empty());

    QStringList Untranslated;
    for (const TCatalogueEntry &Entry : Entries) {
        const bool InUse = Entry.Type != u"vanished"_s && Entry.Type != u"obsolete"_s;
        if (InUse && (Entry.Type == u"unfinished"_s || Entry.Translation.isEmpty()))
            Untranslated.append(Entry.Source);
    }
    EXPECT_TRUE(Untranslated.isEmpty()) << Untranslated.size()
                                        << " texts without an English translation (scripts/update-translations "
                                           "--merge en FILE.tsv takes them in):\n  "
                                        << Untranslated.join(u"\n  "_s).toStdString();
}

} // namespace
