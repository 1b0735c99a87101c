/*
 * Tests input-file handling: decoding bytes into lines with the detected encoding and mark, and
 * writing a range of lines back. It also covers splitting a line into phone and text, building
 * packet files, unique file naming, mapping modem error 500 to exception classes, and collecting
 * input files in order while leaving locked ones. Most tests loop over a case table under
 * SCOPED_TRACE so a failure names its case, and file tests work inside a QTemporaryDir.
 */
#include "sending/InputFile.h"

#include "sending/FileSending.h"
#include "sending/InputFileCollector.h"
#include "sending/SmsErrors.h"
#include "tests/sending/FileTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// Each case encodes the same two lines. Decoding must report the encoding and whether a mark was
// present, and split at CR LF without keeping it, even in the two cases without a mark.
TEST(InputFileTest, EncodingComesFromTheByteOrderMarkOrTheBytes)
{
    const QString Text = u"+79001234567;Привет, мир\r\n+79001234568;Второе"_s;
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        TTextEncoding Encoding;
        bool Bom;
    } Cases[] = {
        {"UTF-8 with BOM", EncodeText(Text, TTextEncoding::Utf8, true), TTextEncoding::Utf8, true},
        {"UTF-8 without BOM", EncodeText(Text, TTextEncoding::Utf8, false), TTextEncoding::Utf8, false},
        {"UTF-16 LE", EncodeText(Text, TTextEncoding::Utf16LE, true), TTextEncoding::Utf16LE, true},
        {"UTF-16 BE", EncodeText(Text, TTextEncoding::Utf16BE, true), TTextEncoding::Utf16BE, true},
        {"Windows-1251", EncodeText(Text, TTextEncoding::Windows1251, false), TTextEncoding::Windows1251, false},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TInputFileText Decoded;
        // ASSERT_TRUE returns from the whole test on a failed decode, so the cases after it are
        // not run.
        ASSERT_TRUE(DecodeInputFile(Case.Bytes, Decoded));
        EXPECT_EQ(Decoded.Encoding, Case.Encoding);
        EXPECT_EQ(Decoded.HasByteOrderMark, Case.Bom);
        EXPECT_EQ(Decoded.Lines, (QStringList{u"+79001234567;Привет, мир"_s, u"+79001234568;Второе"_s}));
    }
}

// CR LF, a lone LF and a lone CR each end a line, but a final line end adds no empty line. So
// empty input has no lines, a then CR LF gives just a, and a lone CR LF gives one empty line.
TEST(InputFileTest, LinesEndInCrLfLfOrCr)
{
    const struct
    {
        QByteArray Bytes;
        QStringList Lines;
    } Cases[] = {
        {"", {}},
        {"a", {u"a"_s}},
        {"a\r\n", {u"a"_s}},
        {"a\r\nb", {u"a"_s, u"b"_s}},
        {"a\nb\rc\r\nd\n", {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        {"a\n\nb", {u"a"_s, u""_s, u"b"_s}},
        {"\r\n", {u""_s}},
        {"a\n\r", {u"a"_s, u""_s}}, // LF then a lone CR: two line ends
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Bytes.toStdString());
        TInputFileText Decoded;
        ASSERT_TRUE(DecodeInputFile(Case.Bytes, Decoded));
        EXPECT_EQ(Decoded.Lines, Case.Lines);
    }
}

// A file cut short, or a surrogate without its other half: the lines could be neither sent nor written back.
TEST(InputFileTest, BrokenUtf16IsNotReadAsText)
{
    const QByteArray Cases[] = {
        QByteArrayLiteral("\xFF\xFE\x41\x00\x42"),                     // an odd number of bytes
        QByteArrayLiteral("\xFF\xFE\x37\x00\x3B\x00\xDA\xDA\x41\x00"), // a high surrogate alone
        QByteArrayLiteral("\xFF\xFE\x37\x00\x3B\x00\x00\xDC"),         // a low surrogate alone
        QByteArrayLiteral("\xFF\xFE\x37\x00\x00\xDC\x3D\xD8"),         // a pair the wrong way round
        QByteArrayLiteral("\xFE\xFF\x00\x37\xD8\x3D"),                 // UTF-16 BE ending inside a pair
        QByteArrayLiteral("\xFF\xFE+\x00"
                          "7\x00;\x00\x22\x04\x25\xE2\xDA\xDA\x25\x25\r\x00\n\x00"), // shortened from a fuzzing find
    };
    for (const QByteArray &Bytes : Cases) {
        SCOPED_TRACE(Bytes.toHex().toStdString());
        TInputFileText Decoded;
        EXPECT_FALSE(DecodeInputFile(Bytes, Decoded));
    }
    // A complete pair is a character like any other.
    TInputFileText Decoded;
    ASSERT_TRUE(DecodeInputFile(QByteArrayLiteral("\xFF\xFE\x3D\xD8\x00\xDE"), Decoded));
    EXPECT_EQ(Decoded.Lines, QStringList{u"😀"_s});
}

// The second and third arguments of EncodeInputLines are the first line and the count: 0, 3 writes
// all three lines and 1, 2 the last two. Every written line ends in CR LF, the last one included,
// and the output keeps the encoding and mark it was read with.
TEST(InputFileTest, LinesAreWrittenBackInTheEncodingTheyWereReadIn)
{
    // Characters the 8-bit code page lacks survive in the Unicode encodings.
    const QString Unicode = u"+79001234567;Привет 😀 中文\r\n+79001234568;Второе\r\n+79001234569;Третье\r\n"_s;
    // Windows-1251 lacks the emoji and the Chinese characters, so its case uses only characters
    // that code page holds.
    const QString Cyrillic = u"+79001234567;Привет №1\r\n+79001234568;Второе\r\n+79001234569;Третье\r\n"_s;
    const struct
    {
        TTextEncoding Encoding;
        bool Bom;
        QString Text;
    } Cases[] = {
        {TTextEncoding::Utf8, true, Unicode},          {TTextEncoding::Utf8, false, Unicode},
        {TTextEncoding::Utf16LE, true, Unicode},       {TTextEncoding::Utf16BE, true, Unicode},
        {TTextEncoding::Windows1251, false, Cyrillic},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(int(Case.Encoding));
        TInputFileText Decoded;
        // Read with LF line ends, written with CR LF.
        QString Lf = Case.Text;
        Lf.replace(u"\r\n"_s, u"\n"_s);
        ASSERT_TRUE(DecodeInputFile(EncodeText(Lf, Case.Encoding, Case.Bom), Decoded));
        QByteArray Whole, Tail;
        ASSERT_TRUE(EncodeInputLines(Decoded, 0, 3, Whole));
        EXPECT_EQ(Whole, EncodeText(Case.Text, Case.Encoding, Case.Bom));
        ASSERT_TRUE(EncodeInputLines(Decoded, 1, 2, Tail));
        // The expected tail is the text after the first CR LF: indexOf finds it, and plus 2 steps
        // past both characters. It is encoded with the file's mark, so the remainder of a marked
        // file is marked too.
        EXPECT_EQ(Tail, EncodeText(Case.Text.mid(Case.Text.indexOf(u"\r\n"_s) + 2), Case.Encoding, Case.Bom));
    }
}

// A remainder that would read back otherwise in its old encoding is written as UTF-8 with its mark: the
// next run reads the same lines.
TEST(InputFileTest, ARemainderAlwaysReadsBackToTheSameLines)
{
    const QStringList Remainders = {
        u"яю+79001234567;Привет"_s, // in Windows-1251 the bytes of a UTF-16 byte-order mark
        u"п»ї+79001234567;Текст"_s, // ... and of the UTF-8 one
        u"+79001234567;Р°Р±"_s,     // Windows-1251 bytes that are valid UTF-8 too
    };
    for (const QString &Remainder : Remainders) {
        SCOPED_TRACE(Remainder.toStdString());
        TInputFileText Text;
        Text.Encoding = TTextEncoding::Windows1251;
        Text.Lines = QStringList{u"+79001234560;отправлено"_s, Remainder};
        QByteArray Bytes;
        // Start 1 with count 1 writes only the remainder and drops the first line, as if it had
        // already been sent.
        ASSERT_TRUE(EncodeInputLines(Text, 1, 1, Bytes));
        TInputFileText Again;
        ASSERT_TRUE(DecodeInputFile(Bytes, Again));
        EXPECT_EQ(Again.Lines, QStringList{Remainder});
    }
}

// U+FEFF inside a file is an ordinary character (a zero-width no-break space); at the start of a remainder it
// must not be taken for the byte-order mark the remainder already has.
TEST(InputFileTest, ARemainderStartingWithTheByteOrderMarkCharacterKeepsIt)
{
    const struct
    {
        TTextEncoding Encoding;
        bool Bom;
    } Cases[] = {{TTextEncoding::Utf8, true},
                 {TTextEncoding::Utf8, false},
                 {TTextEncoding::Utf16LE, true},
                 {TTextEncoding::Utf16BE, true}};
    for (const auto &Case : Cases) {
        // Folds encoding and mark into one number so the trace tells apart the two UTF-8 cases,
        // which differ only in the mark.
        SCOPED_TRACE(int(Case.Encoding) * 2 + int(Case.Bom));
        TInputFileText Text;
        Text.Encoding = Case.Encoding;
        Text.HasByteOrderMark = Case.Bom;
        // The last line is U+FEFF alone, so a line with nothing else in it must survive the round
        // trip too.
        Text.Lines = QStringList{u"+79001234560;отправлено"_s, u"\uFEFF+79001234567;Привет"_s, u"\uFEFF"_s};
        QByteArray Bytes;
        ASSERT_TRUE(EncodeInputLines(Text, 1, 2, Bytes));
        TInputFileText Again;
        ASSERT_TRUE(DecodeInputFile(Bytes, Again));
        EXPECT_EQ(Again.Lines, Text.Lines.mid(1));
    }
}

// Windows-1251 has no code for the emoji, so writing must report failure instead of producing
// bytes.
TEST(InputFileTest, ACharacterTheEncodingLacksIsAnErrorNotALoss)
{
    TInputFileText Text;
    Text.Encoding = TTextEncoding::Windows1251;
    Text.Lines = QStringList{u"Привет 😀"_s};
    QByteArray Bytes;
    EXPECT_FALSE(EncodeInputLines(Text, 0, 1, Bytes));
}

// The first comma or semicolon splits phone from text, and any later ones stay in the text. Both 8
// (900) 123-45-67 and 79001234567 give +79001234567, and a line without digits gives an empty
// phone. In the text, backslash-n becomes a newline and a double backslash one backslash. Because
// this reads left to right, an escaped backslash before n stays literal. Trailing blanks and
// newlines are cut, and a line with no separator has empty text.
TEST(InputFileTest, LinesSplitAtTheFirstCommaOrSemicolonAndUnescape)
{
    const struct
    {
        QString Line;
        QString Phone;
        QString Text;
    } Cases[] = {
        {u"8 (900) 123-45-67;Hello\\nworld"_s, u"+79001234567"_s, u"Hello\nworld"_s},
        {u"79001234567,Hi; there"_s, u"+79001234567"_s, u"Hi; there"_s},
        {u"79001234567;Hi, there"_s, u"+79001234567"_s, u"Hi, there"_s},
        {u"+79001234567;back\\\\slash \\\\n"_s, u"+79001234567"_s, u"back\\slash \\n"_s},
        {u"+79001234567;trailing  \\n\\n"_s, u"+79001234567"_s, u"trailing"_s},
        {u"+79001234567"_s, u"+79001234567"_s, u""_s},
        {u";no phone"_s, u""_s, u"no phone"_s},
        {u""_s, u""_s, u""_s},
        {u"letters only"_s, u""_s, u""_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Line.toStdString());
        const TInputLine Line = ParseInputLine(Case.Line);
        EXPECT_EQ(Line.Phone, Case.Phone);
        EXPECT_EQ(Line.Text, Case.Text);
    }
}

// Kept lines are numbered from 1 by their place in the input, and a line is dropped when Check
// throws ESMSException. The packet file starts with the UTF-8 mark and holds number;phone;text
// lines ending in CR LF. The phone loses its plus and the text is escaped again as it was read.
TEST(InputFileTest, PacketLinesKeepTheInputLineNumbersAndEscapeTheText)
{
    const QStringList Lines{
        u"79001234567;Hi\\nthere"_s,   // 1
        u"123;short phone"_s,          // 2: rejected by the check
        u""_s,                         // 3: no phone
        u"+79001234568;a\\\\b;c, d"_s, // 4
        u"89001234569;   "_s,          // 5: empty text, rejected
        u"79001234570;Привет"_s,       // 6
    };
    // Rejects blank text or a phone under 12 characters; a plus and eleven digits is exactly 12.
    const auto Check = [](const QString &Text, const QString &Phone) {
        if (Text.trimmed().isEmpty() || Phone.size() < 12)
            throw ESMSException(u"invalid"_s);
    };
    int Segments = 0;
    const QList<TPacketLine> Packet = BuildPacketLines(Lines, 0, Check, Segments);
    ASSERT_EQ(Packet.size(), 3);
    // The three accepted lines are short and together count as three segments.
    EXPECT_EQ(Segments, 3);
    QTemporaryDir Folder;
    const QString FileName = Folder.filePath(u"packet"_s);
    ASSERT_TRUE(WritePacketFile(FileName, Packet));
    EXPECT_EQ(ReadBytes(FileName), QByteArray("\xEF\xBB\xBF"
                                              "1;79001234567;Hi\\nthere\r\n"
                                              "4;79001234568;a\\\\b;c, d\r\n"
                                              "6;79001234570;\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n"));
    // From a later line on (lines already handled before a crash), the numbers stay those of the file.
    const QList<TPacketLine> Rest = BuildPacketLines(Lines, 4, Check, Segments);
    ASSERT_EQ(Rest.size(), 1);
    EXPECT_EQ(Rest[0].LineNumber, 6);
}

// With a (2).txt taken, a.txt becomes a (3).txt: the counter starts at 2 and skips names that
// exist. It goes before the last extension only, so x.tar.gz gives x.tar (2).gz, and a free name
// comes back unchanged.
TEST(InputFileTest, UniqueFileNamesCountBeforeTheExtension)
{
    QTemporaryDir Folder;
    const QString Base = Folder.path();
    for (const QString &Name : {u"a.txt"_s, u"a (2).txt"_s, u"noext"_s, u"x.tar.gz"_s})
        ASSERT_TRUE(WriteBytes(Base + u'/' + Name, "x"));
    const struct
    {
        QString Name;
        QString Unique;
    } Cases[] = {
        {u"free.txt"_s, u"free.txt"_s},
        {u"a.txt"_s, u"a (3).txt"_s},
        {u"noext"_s, u"noext (2)"_s},
        {u"x.tar.gz"_s, u"x.tar (2).gz"_s},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(GetUniqueFileName(Base + u'/' + Case.Name), Base + u'/' + Case.Unique);
}

// Severity 0 gives a plain ESMSException, 1 a fatal, 2 a final fatal, and both 3 and -1 give
// ESMSError500. Each one carries the modem text as its message.
TEST(InputFileTest, ModemError500WeighsAsTheSeveritySays)
{
    const struct
    {
        int Severity;
        const char *Class;
    } Cases[] = {{0, "message"}, {1, "fatal"}, {2, "final"}, {3, "error500"}, {-1, "error500"}};
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Severity);
        const char *Raised = "none";
        QString Message;
        // Handlers are tried in the order written, so a class derived from one listed lower is
        // caught by its own handler first.
        try {
            RaiseError500(u"+CMS ERROR: 500"_s, Case.Severity);
        } catch (const ESMSFinalFatalException &Error) {
            Raised = "final";
            Message = Error.Message();
        } catch (const ESMSFatalException &Error) {
            Raised = "fatal";
            Message = Error.Message();
        } catch (const ESMSError500 &Error) {
            Raised = "error500";
            Message = Error.Message();
        } catch (const ESMSException &Error) {
            Raised = "message";
            Message = Error.Message();
        }
        EXPECT_STREQ(Raised, Case.Class);
        EXPECT_EQ(Message, u"+CMS ERROR: 500"_s);
    }
}

namespace {

// Converts whole seconds to the nanoseconds WriteBytes takes as a modification time.
qint64 Seconds(qint64 Value)
{
    return Value * 1'000'000'000;
}

} // namespace

// Expected order: c.csv, the oldest, then a.txt, b.txt and C.txt, which share T, by name ignoring
// case. B.TXT follows, being one nanosecond newer, so the sort sees nanoseconds, and noext comes
// last. The hidden file is left out of folder and pattern listings but returned when named, and
// the sub folder never appears.
TEST(InputFileCollectorTest, FilesComeOldestFirstThenByNameWithoutRegardToCase)
{
    QTemporaryDir Folder;
    const QString In = Folder.filePath(u"in"_s);
    ASSERT_TRUE(QDir().mkpath(In));
    const qint64 T = Seconds(1'700'000'000);
    const struct
    {
        QString Name;
        qint64 ModifiedNs;
    } Files[] = {
        {u"b.txt"_s, T},
        {u"a.txt"_s, T},
        {u"B.TXT"_s, T + 1}, // one nanosecond newer
        {u"c.csv"_s, T - Seconds(10)},
        {u"noext"_s, T + Seconds(5)},
        {u".hidden.tmp"_s, T - Seconds(20)},
        {u"C.txt"_s, T},
    };
    for (const auto &File : Files)
        ASSERT_TRUE(WriteBytes(In + u'/' + File.Name, "x", File.ModifiedNs));
    ASSERT_TRUE(QDir().mkpath(In + u"/sub"_s));

    // The *.* pattern also matches noext, which has no dot. A file matched by two paths is listed
    // twice, and missing files, missing folders or an empty path give no results.
    const struct
    {
        const char *Name;
        QStringList Paths;
        QStringList Expected;
    } Cases[] = {
        {"folder", {In}, {u"c.csv"_s, u"a.txt"_s, u"b.txt"_s, u"C.txt"_s, u"B.TXT"_s, u"noext"_s}},
        {"folder with a slash", {In + u'/'}, {u"c.csv"_s, u"a.txt"_s, u"b.txt"_s, u"C.txt"_s, u"B.TXT"_s, u"noext"_s}},
        {"every file", {In + u"/*.*"_s}, {u"c.csv"_s, u"a.txt"_s, u"b.txt"_s, u"C.txt"_s, u"B.TXT"_s, u"noext"_s}},
        {"pattern, any case", {In + u"/*.TxT"_s}, {u"a.txt"_s, u"b.txt"_s, u"C.txt"_s, u"B.TXT"_s}},
        {"one name", {In + u"/c.csv"_s}, {u"c.csv"_s}},
        {"a hidden file named", {In + u"/.hidden.tmp"_s}, {u".hidden.tmp"_s}},
        {"two paths to one file",
         {In + u"/a.txt"_s, In + u"/?.txt"_s},
         {u"a.txt"_s, u"a.txt"_s, u"b.txt"_s, u"C.txt"_s, u"B.TXT"_s}},
        {"missing file", {In + u"/missing.txt"_s}, {}},
        {"missing folder", {Folder.filePath(u"nowhere/*.txt"_s), Folder.filePath(u"nowhere"_s)}, {}},
        {"empty path", {QString()}, {}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QStringList Names;
        for (const TCollectedFile &File : CollectInputFiles(Case.Paths)) {
            EXPECT_EQ(QFileInfo(File.FileName).absolutePath(), In);
            Names.append(QFileInfo(File.FileName).fileName());
        }
        EXPECT_EQ(Names, Case.Expected);
    }
}

// While another descriptor holds an exclusive flock, the collector skips the file and Load reports
// Busy. Once that descriptor is closed, the file is collected and the same TInputFile loads its
// bytes.
TEST(InputFileCollectorTest, AFileLockedByItsWriterIsLeftForALaterRun)
{
    QTemporaryDir Folder;
    const QString Name = Folder.filePath(u"busy.txt"_s);
    ASSERT_TRUE(WriteBytes(Name, "79001234567;x"));
    const int Writer = ::open(QFile::encodeName(Name).constData(), O_WRONLY);
    ASSERT_GE(Writer, 0);
    ASSERT_EQ(::flock(Writer, LOCK_EX), 0);
    EXPECT_TRUE(CollectInputFiles({Folder.path()}).isEmpty());
    TInputFile File;
    EXPECT_EQ(File.Load(Name), TInputFile::TLoadResult::Busy);
    ::close(Writer);
    EXPECT_EQ(CollectInputFiles({Folder.path()}).size(), 1);
    EXPECT_EQ(File.Load(Name), TInputFile::TLoadResult::Loaded);
    EXPECT_EQ(File.Bytes(), QByteArray("79001234567;x"));
}
