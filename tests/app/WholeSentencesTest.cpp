// Every translated text is a whole sentence: a translator sees "Отправлено сообщений: %1." and can move the
// number, but cannot rebuild a sentence the code glues from "Отправлено" + n + "." or from two translated
// halves. These tests read the sources and fail at each Translate("...") that is joined with "+" to
// anything but a line break (texts on lines of their own are paragraphs, each translated whole).

#include "tests/core/QtPrinters.h"
#include "tests/support/SourceTree.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Texts joined on purpose, by file and translated text.
struct TDeliberateJoin
{
    const char *File;
    const char *Text;
};

const TDeliberateJoin DeliberateJoins[] = {
    // The link's markup around a whole caption: the caption is the whole text a translator sees.
    {"src/ui/MessagePage.cpp", "Добавить адрес отправителя"},
};

// Index just past the bracket that closes the one at Open, skipping string and character literals.
qsizetype SkipBrackets(const QString &Code, qsizetype Open)
{
    int Depth = 0;
    for (qsizetype I = Open; I < Code.size(); ++I) {
        const QChar C = Code[I];
        if (C == u'"' || C == u'\'') {
            for (++I; I < Code.size() && Code[I] != C; ++I)
                if (Code[I] == u'\\')
                    ++I;
        } else if (C == u'(' || C == u'{') {
            ++Depth;
        } else if ((C == u')' || C == u'}') && --Depth == 0) {
            return I + 1;
        }
    }
    return Code.size();
}

qsizetype SkipSpaceForward(const QString &Code, qsizetype At)
{
    while (At < Code.size() && Code[At].isSpace())
        ++At;
    return At;
}

qsizetype SkipSpaceBack(const QString &Code, qsizetype At)
{
    while (At > 0 && Code[At - 1].isSpace())
        --At;
    return At;
}

// u"\r\n"_s, "\n", u'\n', QStringLiteral("\r\n\r\n"): a line break and nothing else.
const QString LineBreak = uR"~((?:u?"(?:\\r|\\n)+"(?:_s)?|u?'\\[rn]'|QStringLiteral\("(?:\\r|\\n)+"\)))~"_s;

struct TGluedText
{
    int Line = 0;
    QString Text;
};

// The translated texts of Code that are joined with "+" to something other than a line break.
QList<TGluedText> FindGluedTexts(const QString &Code)
{
    static const QRegularExpression Call(uR"~(\bTranslate\(\s*((?:u?"(?:[^"\\\n]|\\.)*"\s*)+)\))~"_s);
    static const QRegularExpression Literal(uR"~(u?"((?:[^"\\\n]|\\.)*)")~"_s);
    static const QRegularExpression BreakAhead(u"\\A"_s + LineBreak);
    static const QRegularExpression BreakBehind(LineBreak + u"\\z"_s);
    static const QRegularExpression FormatTextBehind(uR"~(\bFormatText\(\z)~"_s);
    static const QRegularExpression MemberCallAhead(uR"~(\A\.\s*\w+\s*\()~"_s);
    QList<TGluedText> Found;
    for (auto Match = Call.globalMatch(Code); Match.hasNext();) {
        const QRegularExpressionMatch M = Match.next();
        qsizetype Start = M.capturedStart();
        qsizetype End = M.capturedEnd();
        // FormatText(Translate("... %s ..."), {...}) is one text.
        const QRegularExpressionMatch Format = FormatTextBehind.match(Code.left(SkipSpaceBack(Code, Start)));
        if (Format.hasMatch()) {
            Start = Format.capturedStart();
            End = SkipBrackets(Code, Code.indexOf(u'(', Start));
        }
        // ... and so is Translate("...").arg(...).toHtmlEscaped().
        for (;;) {
            const qsizetype Next = SkipSpaceForward(Code, End);
            const QRegularExpressionMatch Member = MemberCallAhead.match(Code.mid(Next, 80));
            if (!Member.hasMatch())
                break;
            End = SkipBrackets(Code, Next + Member.capturedLength() - 1);
        }

        bool Glued = false;
        const qsizetype After = SkipSpaceForward(Code, End);
        if (Code.mid(After, 1) == u"+"_s && Code.mid(After, 2) != u"++"_s && Code.mid(After, 2) != u"+="_s)
            Glued = !BreakAhead.match(Code.mid(SkipSpaceForward(Code, After + 1), 40)).hasMatch();
        // Stream << Translate("...") << ": " << Message: the same join, written to a stream.
        if (Code.mid(After, 2) == u"<<"_s) {
            const QString Next = Code.mid(SkipSpaceForward(Code, After + 2), 40);
            Glued = !Next.startsWith(u"Qt::endl"_s) && !BreakAhead.match(Next).hasMatch();
        }
        const qsizetype Left = SkipSpaceBack(Code, Start);
        if (Left > 1 && Code.mid(Left - 2, 2) == u"+="_s)
            Glued = true;
        else if (Left > 0 && Code[Left - 1] == u'+' && (Left < 2 || Code[Left - 2] != u'+'))
            Glued = Glued || !BreakBehind.match(Code.left(SkipSpaceBack(Code, Left - 1)).right(40)).hasMatch();
        if (!Glued)
            continue;

        QString Text;
        for (auto Part = Literal.globalMatch(M.captured(1)); Part.hasNext();)
            Text += Part.next().captured(1);
        Found.append({int(Code.left(M.capturedStart()).count(u'\n')) + 1, Text});
    }
    return Found;
}

bool IsDeliberate(const QString &File, const QString &Text)
{
    for (const TDeliberateJoin &Join : DeliberateJoins)
        if (File == QString::fromUtf8(Join.File) && Text == QString::fromUtf8(Join.Text))
            return true;
    return false;
}

TEST(WholeSentencesTest, TellsGluedTextsFromWholeOnes)
{
    struct TCase
    {
        const char *Code;
        bool Glued;
    };
    const TCase Cases[] = {
        {R"~(Log(Translate("Пакет сообщений не передан") + u". "_s + Translate("Отправляем по одному"));)~", true},
        {R"~(Log(Translate("Сканер запущен") + u"."_s);)~", true},
        {R"~(return Translate("Ошибка") + u": "_s + Message;)~", true},
        {R"~(Log(Line.Phone + u": "_s + Translate("Сообщение отправлено успешно."));)~", true},
        {R"~(Title += Translate(" — песочница");)~", true},
        {R"~(Err << Translate("Ошибка") << ": " << Error.Message() << Qt::endl;)~", true},
        {R"~(Log(FormatText(Translate("Рассылка по файлу %s выполнена"), {Name}) + u'.');)~", true},
        {R"~(Label = Translate("Группа %1").arg(N) +
                     u" ("_s + Count + u")"_s;)~",
         true},
        {R"~(Log(Translate("Пакет сообщений не передан. Отправляем сообщения по одному..."));)~", false},
        {R"~(return Translate("Ошибка: %1").arg(Message);)~", false},
        {R"~(Log(FormatText(Translate("Рассылка по файлу %s выполнена."), {Name}));)~", false},
        {R"~(Text += u"\r\n\r\n"_s + Translate("Не все данные были импортированы.");)~", false},
        {R"~(return Translate("Проверьте, все ли в порядке.") + u"\n"_s +
                Translate("Если все правильно, нажмите кнопку \"Разослать\".");)~",
         false},
        {R"~(Show(ErrorText(Message) + QStringLiteral("\r\n") + Translate("Рассылка приостановлена."));)~", false},
        {R"~(Items = QStringList{Translate("(Нет)")} + ColumnItems(Header);)~", false},
        {R"~(QTextStream(stderr) << Translate("Окно программы не может открыться.") << Qt::endl;)~", false},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(!FindGluedTexts(QString::fromUtf8(Case.Code)).isEmpty(), Case.Glued) << Case.Code;
}

TEST(WholeSentencesTest, SourcesTranslateWholeSentences)
{
    QStringList Glued;
    const QList<TSourceFile> Files = ProgramSources(QStringLiteral(PELICAST_SOURCE_DIR));
    for (const TSourceFile &File : Files)
        for (const TGluedText &Found : FindGluedTexts(File.Code))
            if (!IsDeliberate(File.Path, Found.Text))
                Glued.append(File.Path + u':' + QString::number(Found.Line) + u": "_s + Found.Text);
    ASSERT_GT(Files.size(), 50);
    EXPECT_TRUE(Glued.isEmpty()) << Glued.size()
                                 << " translated text(s) joined with other text; make each sentence one text with "
                                    "%1, %2 for what goes in:\n  "
                                 << Glued.join(u"\n  "_s).toStdString();
}

// The sorted placeholders of a text: %1, %2 ... and the engine's %s.
QStringList Placeholders(const QString &Text)
{
    static const QRegularExpression Placeholder(u"%(?:\\d+|s)"_s);
    QStringList Found;
    for (auto Match = Placeholder.globalMatch(Text); Match.hasNext();)
        Found.append(Match.next().captured());
    Found.sort();
    return Found;
}

TEST(WholeSentencesTest, EnglishSentencesKeepTheirPlaceholders)
{
    QString Error;
    const QList<TCatalogueEntry> Entries =
        ReadCatalogue(QStringLiteral(PELICAST_SOURCE_DIR) + u"/translations/pelicast_en.ts"_s, &Error);
    ASSERT_TRUE(Error.isEmpty()) << Error.toStdString();
    QStringList Different;
    for (const TCatalogueEntry &Entry : Entries)
        if (!Entry.Translation.isEmpty() && Placeholders(Entry.Source) != Placeholders(Entry.Translation))
            Different.append(Entry.Source + u" -> "_s + Entry.Translation);
    ASSERT_GT(Entries.size(), 100);
    EXPECT_TRUE(Different.isEmpty()) << "translations that lose or add a placeholder:\n  "
                                     << Different.join(u"\n  "_s).toStdString();
}

} // namespace
