/*
 * Checks that two processes can use one encrypted database file at the same time. The parent test
 * creates the file, keeps its connection open, and reruns this same executable filtered to the
 * child test, passing the path in an environment variable. The child opens the file with the same
 * password, sees the parent's one row and adds its own. The parent then reads both rows through
 * its still-open connection.
 */
#include "store/Database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Unset in a normal run, so the child test skips there.
const char ChildVariable[] = "PELICAST_STORE_CHILD_DATABASE";

// Runs only inside the child process started below: opens the shared, encrypted file and writes a row
// while the parent keeps its own connection open.
TEST(StoreChildProcess, WritesIntoTheSharedFile)
{
    const QString FileName = qEnvironmentVariable(ChildVariable);
    if (FileName.isEmpty())
        GTEST_SKIP() << "run by SecondProcessTest only";
    TDatabase Database;
    Database.Open(FileName, u"pw"_s);
    EXPECT_EQ(Database.QueryValue(u"SELECT count(*) FROM Items"_s).ToInteger(), 1);
    Database.Execute(u"INSERT INTO Items (Name) VALUES ('from the child')"_s);
}

TEST(SecondProcessTest, AnotherProcessUsesTheOpenDatabase)
{
    QTemporaryDir Folder;
    const QString FileName = Folder.filePath(u"Pelicast.db"_s);
    TDatabase Database;
    Database.Create(FileName, u"pw"_s);
    Database.Execute(u"CREATE TABLE Items (Name VARCHAR(50))"_s);
    Database.Execute(u"INSERT INTO Items (Name) VALUES ('from the parent')"_s);

    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(ChildVariable), FileName);
    Child.setProcessEnvironment(Environment);
    Child.setProcessChannelMode(QProcess::MergedChannels);
    // The same binary runs again, and the filter limits it to the child test.
    Child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=StoreChildProcess.*"_s});
    ASSERT_TRUE(Child.waitForFinished(60000));
    const QString Output = QString::fromUtf8(Child.readAll());
    EXPECT_EQ(Child.exitCode(), 0) << Output.toStdString();
    // A skipped child also exits with 0, so the output must also report one passed test.
    EXPECT_TRUE(Output.contains(u"[  PASSED  ] 1 test"_s)) << Output.toStdString();

    // Ordered by rowid, the parent's row comes first and the child's second.
    const TDbRows Rows = Database.Query(u"SELECT Name FROM Items ORDER BY rowid"_s);
    ASSERT_EQ(Rows.Count(), 2);
    EXPECT_EQ(Rows.Value(1, u"Name"_s).ToString(), u"from the child"_s);
}

} // namespace
