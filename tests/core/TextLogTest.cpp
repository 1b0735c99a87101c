/*
 * Tests the text log functions against a real file in a temporary folder. Each line gets a
 * dd.MM.yyyy hh:mm:ss stamp and two blanks, the file is truncated on open and written through at
 * once, and failures to create or write surface as EInOutError rather than as a return value. The
 * fixture supplies the folder, a non-ASCII file name and a fixed stamp.
 */
#include "core/TextLog.h"

#include "core/Exception.h"
#include "tests/core/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class TextLogTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FFolder.isValid()); }

    QByteArray ReadLog() const
    {
        QFile File(FFileName);
        // A fixed marker instead of an empty array keeps an unreadable file distinguishable from
        // an empty log in the failure output.
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir FFolder;
    const QString FFileName = FFolder.filePath(u"Журнал.log"_s);
    const QDateTime FStamp{QDate(2013, 10, 1), QTime(9, 5, 7)};
};

TEST_F(TextLogTest, WritesStampedLinesWithIndentedContinuations)
{
    TLogFile Log;
    ASSERT_TRUE(OpenLogFile(FFileName, Log));
    WriteLogLine(Log, u"Ошибка: X\r\nY"_s, FStamp);
    WriteLogLine(Log, u"one\r\n"_s, FStamp.addSecs(3600 * 14));
    WriteLogLine(Log, QString(), FStamp);
    WriteLogLine(Log, u"lone\nfeed\r\n\r\nlast"_s, FStamp);
    CloseLogFile(Log);

    // 21 blanks line continuation lines up under the text: 19 stamp characters plus the two
    // separating blanks. Only a CR LF pair starts a continuation; a lone LF stays in the line, one
    // trailing CR LF is dropped, and an empty message still writes its stamp.
    const QByteArray Indent(21, ' ');
    EXPECT_EQ(ReadLog(), u"01.10.2013 09:05:07  Ошибка: X\r\n"_s.toUtf8() + Indent + "Y\r\n" +
                             "01.10.2013 23:05:07  one\r\n"
                             "01.10.2013 09:05:07  \r\n"
                             "01.10.2013 09:05:07  lone\nfeed\r\n" +
                             Indent + "\r\n" + Indent + "last\r\n");
}

TEST_F(TextLogTest, CurrentTimeIsUsedWithoutAStamp)
{
    TLogFile Log;
    OpenLogFile(FFileName, Log);
    const QDateTime Before = QDateTime::currentDateTime().addSecs(-1);
    WriteLogLine(Log, u"x"_s);
    CloseLogFile(Log);
    const QByteArray Written = ReadLog();
    // The expected size is 19 stamp characters, two blanks, the one-character message and CR LF.
    ASSERT_EQ(Written.size(), 19 + 2 + 1 + 2);
    const QDateTime Stamp = QDateTime::fromString(QString::fromLatin1(Written.left(19)), u"dd.MM.yyyy hh:mm:ss"_s);
    // The stamp has whole seconds only, so the lower bound drops the milliseconds of Before.
    EXPECT_GE(Stamp, Before.addMSecs(-Before.time().msec()));
    EXPECT_LE(Stamp, QDateTime::currentDateTime());
}

TEST_F(TextLogTest, OpeningTruncatesAnExistingLog)
{
    {
        QFile Old(FFileName);
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
        Old.write("old contents that must go\r\n");
    }
    TLogFile Log;
    ASSERT_TRUE(OpenLogFile(FFileName, Log));
    WriteLogLine(Log, u"new"_s, FStamp);
    CloseLogFile(Log);
    EXPECT_EQ(ReadLog(), QByteArray("01.10.2013 09:05:07  new\r\n"));
}

TEST_F(TextLogTest, EachLineReachesTheFileAtOnce)
{
    TLogFile Log;
    OpenLogFile(FFileName, Log);
    WriteLogLine(Log, u"first"_s, FStamp);
    EXPECT_EQ(ReadLog(), QByteArray("01.10.2013 09:05:07  first\r\n"));
}

TEST_F(TextLogTest, UncreatableFileThrowsInsteadOfReturningFalse)
{
    TLogFile Log;
    const QString Missing = FFolder.filePath(u"missing/run.log"_s);
    try {
        OpenLogFile(Missing, Log);
        FAIL() << "no error";
    } catch (const EInOutError &Error) {
        EXPECT_TRUE(Error.Message().contains(Missing)) << Error.what();
    }
    EXPECT_FALSE(Log.IsOpen());
}

TEST_F(TextLogTest, WritingToAClosedLogThrows)
{
    TLogFile Log;
    EXPECT_THROW(WriteLogLine(Log, u"x"_s, FStamp), EInOutError);
    OpenLogFile(FFileName, Log);
    CloseLogFile(Log);
    EXPECT_THROW(WriteLogLine(Log, u"x"_s, FStamp), EInOutError);
}

TEST_F(TextLogTest, WriteErrorOfAFullDeviceThrows)
{
    // On Linux, /dev/full can be opened but fails every write, which reaches the write-error path
    // without filling a disk.
    if (!QFile::exists(u"/dev/full"_s))
        GTEST_SKIP() << "no /dev/full on this system";
    TLogFile Log;
    ASSERT_TRUE(OpenLogFile(u"/dev/full"_s, Log));
    EXPECT_THROW(WriteLogLine(Log, u"x"_s, FStamp), EInOutError);
}

} // namespace
