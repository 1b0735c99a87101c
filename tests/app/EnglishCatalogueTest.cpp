// The English catalogue translates every text the sources still use: an entry scripts/update-translations
// added for a new text stays "unfinished" until someone translates it, and the English window would show
// that text in Russian.

#include "tests/core/QtPrinters.h"
#include "tests/support/SourceTree.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QList<TCatalogueEntry> EnglishCatalogue(QString *Error)
{
    return ReadCatalogue(QStringLiteral(PELICAST_SOURCE_DIR) + u"/translations/pelicast_en.ts"_s, Error);
}

TEST(EnglishCatalogueTest, TranslatesEveryTextStillInUse)
{
    QString Error;
    const QList<TCatalogueEntry> Entries = EnglishCatalogue(&Error);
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

// The C++ string literals of a source file, comments skipped; adjacent literals ("a" "b") come as one
// text, escapes resolved, each with the line it starts on.
struct TLiteral
{
    QString Text;
    int Line = 0;
};

QString Unescape(QStringView Body)
{
    QString Text;
    for (qsizetype I = 0; I < Body.size(); ++I) {
        const QChar C = Body[I];
        if (C != u'\\' || I + 1 == Body.size()) {
            Text.append(C);
            continue;
        }
        const QChar Next = Body[++I];
        switch (Next.unicode()) {
        case u'n':
            Text.append(u'\n');
            break;
        case u'r':
            Text.append(u'\r');
            break;
        case u't':
            Text.append(u'\t');
            break;
        case u'x': {
            qsizetype End = I + 1;
            while (End < Body.size() && isxdigit(Body[End].toLatin1()))
                ++End;
            Text.append(QChar(Body.mid(I + 1, End - I - 1).toUInt(nullptr, 16)));
            I = End - 1;
            break;
        }
        default:
            Text.append(Next);
        }
    }
    return Text;
}

std::vector<TLiteral> StringLiterals(const QString &Code)
{
    std::vector<TLiteral> Literals;
    int Line = 1;
    bool Adjacent = false; // only blanks since the end of the last literal
    for (qsizetype I = 0; I < Code.size(); ++I) {
        const QChar C = Code[I];
        if (C == u'\n')
            ++Line;
        if (C == u'/' && I + 1 < Code.size() && Code[I + 1] == u'/') {
            while (I < Code.size() && Code[I] != u'\n')
                ++I;
            --I;
            continue;
        }
        if (C == u'/' && I + 1 < Code.size() && Code[I + 1] == u'*') {
            const qsizetype End = Code.indexOf(u"*/"_s, I + 2);
            const qsizetype Stop = End < 0 ? Code.size() : End + 2;
            Line += int(QStringView(Code).mid(I, Stop - I).count(u'\n'));
            I = Stop - 1;
            continue;
        }
        if (C == u'\'' && I > 0 && Code[I - 1].isDigit())
            continue;     // a digit separator: 1'000
        if (C == u'\'') { // a character literal, '"' among them
            ++I;
            while (I < Code.size() && Code[I] != u'\'')
                I += Code[I] == u'\\' ? 2 : 1;
            Adjacent = false;
            continue;
        }
        if (C == u'"') {
            const qsizetype Start = ++I;
            while (I < Code.size() && Code[I] != u'"')
                I += Code[I] == u'\\' ? 2 : 1;
            const QString Text = Unescape(QStringView(Code).mid(Start, I - Start));
            if (Adjacent && !Literals.empty())
                Literals.back().Text += Text;
            else
                Literals.push_back({Text, Line});
            Adjacent = true;
            continue;
        }
        if (!C.isSpace() && !(Adjacent && C == u'u' && I + 1 < Code.size() && Code[I + 1] == u'"'))
            Adjacent = false;
    }
    return Literals;
}

bool HasCyrillic(const QString &Text)
{
    return std::any_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() >= 0x400 && C.unicode() <= 0x4FF; });
}

// A Russian text in the sources that is not in the catalogue stays Russian in the English window: a text
// handed to Translate() through a variable or a table must be marked with TranslateLater() where it is
// written. The texts below are data, not words shown to a person.
TEST(EnglishCatalogueTest, EveryRussianTextOfTheSourcesIsInTheCatalogue)
{
    QString Error;
    const QList<TCatalogueEntry> Entries = EnglishCatalogue(&Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    QSet<QString> Sources;
    for (const TCatalogueEntry &Entry : Entries)
        Sources.insert(Entry.Source);

    const QSet<QString> Data = {
        u"src/compose/Transliteration.cpp"_s, // the letters it transliterates
        u"src/store/PhoneList.cpp"_s,         // words of a phone column's title in any file
        u"src/app/LanguageSetting.cpp"_s,     // each language's name in itself
        u"src/app/main_xls_reader.cpp"_s,     // the reader's self-test output
        u"src/app/main_send.cpp"_s,           // the sample SMS of the command-line tool, which speaks English
    };
    QStringList Missing;
    for (const TSourceFile &File : ProgramSources(QStringLiteral(PELICAST_SOURCE_DIR))) {
        if (Data.contains(File.Path))
            continue;
        for (const TLiteral &Literal : StringLiterals(File.Code)) {
            if (HasCyrillic(Literal.Text) && !Sources.contains(Literal.Text))
                Missing.append(File.Path + u":"_s + QString::number(Literal.Line) + u": "_s + Literal.Text.left(60));
        }
    }
    EXPECT_TRUE(Missing.isEmpty()) << Missing.size() << " Russian texts not in the catalogue:\n  "
                                   << Missing.join(u"\n  "_s).toStdString();
}

} // namespace
