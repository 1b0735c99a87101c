/*
 * Checks the automation log's shared open, write and close calls. Only one file is open at a time,
 * writes and closes are ignored while none is open, a message's line break becomes an indented
 * continuation line in the system encoding, and reopening a file empties it.
 */
#include "app/AutomationLog.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Content(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(AutomationLogTest, OneLogAtATimeAndSilentWhenClosed)
{
    QTemporaryDir Folder;
    const QString First = Folder.filePath(u"first.log"_s);
    const QString Second = Folder.filePath(u"second.log"_s);

    WriteAutomationLog(u"nobody reads this"_s);
    OpenAutomationLog(QString());
    EXPECT_FALSE(AutomationLogIsOpen());

    OpenAutomationLog(First);
    OpenAutomationLog(Second); // ignored: the first is still open
    WriteAutomationLog(u"Первая\r\nвторая"_s);
    EXPECT_EQ(AutomationLogFileName(), First);
    CloseAutomationLog();
    CloseAutomationLog();
    WriteAutomationLog(u"after closing"_s);

    EXPECT_FALSE(QFile::exists(Second));
    const QByteArray Written = Content(First);
    QStringEncoder Encoder(QStringConverter::System);
    // The text ends with two blanks before the first line, and the second line is indented by 21
    // blanks. That is the width of a 19-character time stamp plus its two blanks.
    const QByteArray Expected = Encoder.encode(u"  Первая\r\n"_s + QString(21, u' ') + u"вторая\r\n"_s);
    EXPECT_TRUE(Written.endsWith(Expected)) << Written.toStdString();
    EXPECT_EQ(Written.count("\r\n"), 2);

    // Opened again, the file starts anew.
    OpenAutomationLog(First);
    CloseAutomationLog();
    // Opening a file again truncates it; it does not append.
    EXPECT_EQ(Content(First), QByteArray());
}
