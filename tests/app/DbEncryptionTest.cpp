#include "app/DbEncryption.h"

#include "app/AppSession.h"
#include "core/Folders.h"
#include "core/ProxySettings.h"
#include "store/DatabaseError.h"
#include "tests/app/AppFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <iostream>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

const char ChildVariable[] = "PELICAST_APP_CHILD_DATABASE";
const char ChildPasswordVariable[] = "PELICAST_APP_CHILD_PASSWORD";

// Runs only inside the child process started below: another copy of the program in the middle of a write,
// holding the file until its parent writes a line.
TEST(DbEncryptionChildProcess, HoldsAWriteOnTheSharedFile)
{
    const QString FileName = qEnvironmentVariable(ChildVariable);
    if (FileName.isEmpty())
        GTEST_SKIP() << "run by DbEncryptionTest only";
    TDatabase Database;
    Database.Open(FileName, qEnvironmentVariable(ChildPasswordVariable));
    TDbTransaction Transaction(Database);
    Database.Execute(u"INSERT INTO Customers (Phone, Sent) VALUES ('70000000000', 0)"_s);
    std::cout << "holding" << std::endl;
    std::string Line;
    std::getline(std::cin, Line);
    // The transaction is rolled back: the parent's data stays as it was.
}

// A started session on the sandbox operator in a temporary home, with a second group of contacts open and
// filtered, a saved filter and a template.
class DbEncryptionTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ResetProxySettings();
        Deployment.AccountSite = Sandbox->AccountSiteUrl();
        Deployment.VersionFileUrl = Sandbox->VersionFileUrl();
        QDir().mkpath(SettingsFolder());
        Session = std::make_unique<TAppSession>(Deployment, Interaction, nullptr);
        ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);

        TContactGroups &Groups = Session->Groups();
        GroupIndex = Groups.AddGroup(u"Клиенты"_s);
        GroupTable = Groups.CurrentTableName();
        for (const QString &Phone : {u"79110000001"_s, u"79220000002"_s, u"79110000003"_s, u"79330000004"_s})
            Db().Execute(u"INSERT INTO "_s + Groups.CurrentTableName() + u" (Phone, Sent) VALUES (:Phone, 0)"_s,
                         {{u":Phone"_s, Phone}});
        Groups.OpenGroup(GroupIndex);
        Groups.ApplyFilter(u"Питер"_s, FilterExpression, FilterWords);
        ASSERT_EQ(Groups.tblCustomersGrid().RecordCount(), 2);
        // Written behind the session's back: only a reading of the tables brings them into the lists.
        Db().Execute(u"INSERT INTO Filters (Name, Expression, HumanExpression) VALUES ('Питер', :E, :W)"_s,
                     {{u":E"_s, FilterExpression}, {u":W"_s, FilterWords}});
        Db().Execute(u"INSERT INTO Templates (Name, Template) VALUES ('Привет', 'Здравствуйте!')"_s);
    }
    void TearDown() override { ResetProxySettings(); }

    TDatabase &Db() { return Session->Database(); }
    QString FileName() { return GetDatabaseFileName(); }

    // A plain database file starts with the engine's header; an encrypted one is noise from the first byte.
    bool IsPlainFile()
    {
        QFile File(FileName());
        return File.open(QIODevice::ReadOnly) && File.read(16) == QByteArray("SQLite format 3\0", 16);
    }

    // The group, its filter and both views are where they were before the change.
    void ExpectViewsAsBefore()
    {
        TContactGroups &Groups = Session->Groups();
        EXPECT_EQ(Groups.CurrentIndex(), GroupIndex);
        EXPECT_EQ(Groups.Filter().Name(), u"Питер"_s);
        EXPECT_EQ(Groups.Filter().Expression(), FilterExpression);
        EXPECT_EQ(Groups.Filter().Words(), FilterWords);
        for (TTableView *View : {&Groups.tblCustomers(), &Groups.tblCustomersGrid()}) {
            ASSERT_TRUE(View->IsOpen());
            EXPECT_EQ(View->RecordCount(), 2);
            EXPECT_EQ(View->Value(u"Phone"_s).ToString(), u"79110000001"_s);
        }
        ASSERT_EQ(Session->SavedFilters().size(), 1);
        EXPECT_EQ(Session->SavedFilters().front().Name, u"Питер"_s);
        EXPECT_EQ(Session->Templates().TemplateItems(), QStringList{u"Привет"_s});
    }

    const QString FilterExpression = u"Phone LIKE '%911%' ESCAPE '\\'"_s;
    const QString FilterWords = u"[A - Телефон] Содержит '911'"_s;
    TTemporaryDataHome Home;
    TAppInteraction Interaction;
    std::unique_ptr<TAppSession> Session;
    int GroupIndex = -1;
    QString GroupTable;
};

TEST_F(DbEncryptionTest, PasswordIsSetChangedAndRemovedWithTheViewsKept)
{
    const struct
    {
        const char *Name;
        TDbEncryptionChoice Choice;
    } Steps[] = {
        {"set", {true, u"тайна"_s}},
        {"change", {true, u"другая тайна"_s}},
        {"remove", {false, QString()}},
    };
    QString Previous;
    for (const auto &Step : Steps) {
        SCOPED_TRACE(Step.Name);
        EXPECT_TRUE(ChangeEncryption(*Session, Step.Choice));
        const QString Expected = Step.Choice.Encrypt ? Step.Choice.Password : QString();
        EXPECT_EQ(Db().Password(), Expected);
        EXPECT_EQ(IsPlainFile(), Expected.isEmpty());
        ExpectViewsAsBefore();

        // Another connection opens the file with the new password only.
        TDatabase Other;
        if (!Previous.isEmpty() || !Expected.isEmpty()) {
            EXPECT_THROW(Other.Open(FileName(), Previous), EDatabaseError);
        }
        Other.Open(FileName(), Expected);
        EXPECT_EQ(Other.QueryValue(u"SELECT count(*) FROM Filters"_s).ToInteger(), 1);
        Previous = Expected;
    }
}

TEST_F(DbEncryptionTest, NextStartAsksForTheNewPassword)
{
    ASSERT_TRUE(ChangeEncryption(*Session, {true, u"тайна"_s}));
    Session->Close();
    Session.reset();

    QList<TPasswordReason> Asked;
    const auto Session2 = std::make_unique<TAppSession>(Deployment, Interaction, nullptr);
    ASSERT_EQ(Session2->Startup([&](TPasswordReason Reason) {
        Asked.append(Reason);
        return TPasswordAnswer{TPasswordAnswer::Retry, Asked.size() == 1 ? u"не та"_s : u"тайна"_s};
    }),
              TAppSession::TStartupEnd::Ready);
    EXPECT_EQ(Asked, (QList<TPasswordReason>{TPasswordReason::Required, TPasswordReason::Wrong}));
    EXPECT_TRUE(Session2->Groups().Tabs().contains(u"Клиенты"_s));
    EXPECT_EQ(Session2->Database().QueryValue(u"SELECT count(*) FROM "_s + GroupTable).ToInteger(), 4);
}

// A plain database staying plain, and a ticked box without a password: the database is not even closed
// (the grid's cursor stays where it was).
TEST_F(DbEncryptionTest, NothingToChangeLeavesTheDatabaseAlone)
{
    TTableView &Grid = Session->Groups().tblCustomersGrid();
    Grid.Next();
    ASSERT_EQ(Grid.RecNo(), 1);
    EXPECT_FALSE(ChangeEncryption(*Session, {false, u"ignored"_s}));
    EXPECT_THROW(ChangeEncryption(*Session, {true, QString()}), EDatabaseError);
    EXPECT_EQ(Grid.RecNo(), 1);
    EXPECT_TRUE(IsPlainFile());
    EXPECT_TRUE(Session->SavedFilters().isEmpty()); // not read again either
}

// Another copy of the program has the file open, in the middle of a write: the change is refused with a
// message that says so, after the views came back; password and data stay.
TEST_F(DbEncryptionTest, AnotherCopyHoldingTheFileKeepsPasswordAndViews)
{
    ASSERT_TRUE(ChangeEncryption(*Session, {true, u"тайна"_s}));

    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(ChildVariable), FileName());
    Environment.insert(QString::fromLatin1(ChildPasswordVariable), u"тайна"_s);
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=DbEncryptionChildProcess.*"_s});
    ASSERT_TRUE(Child.waitForStarted(60000));
    QByteArray Output;
    while (!Output.contains("holding") && Child.waitForReadyRead(60000))
        Output += Child.readAllStandardOutput();
    ASSERT_TRUE(Output.contains("holding")) << Output.toStdString() << Child.readAllStandardError().toStdString();

    try {
        ChangeEncryption(*Session, {true, u"новая"_s});
        ADD_FAILURE() << "the change went through under another copy";
    } catch (const EDatabaseError &Error) {
        EXPECT_EQ(Error.Message(), DatabaseInUseMessage());
        EXPECT_TRUE(Error.IsBusy());
        // Raised after the reopening: the views are back already.
        ExpectViewsAsBefore();
    }
    EXPECT_EQ(Db().Password(), u"тайна"_s);
    Child.write("done\n");
    Child.closeWriteChannel();
    ASSERT_TRUE(Child.waitForFinished(60000));
    EXPECT_EQ(Child.exitCode(), 0) << Child.readAll().toStdString();

    ExpectViewsAsBefore();
    TDatabase Other;
    EXPECT_THROW(Other.Open(FileName(), u"новая"_s), EDatabaseError);
    Other.Open(FileName(), u"тайна"_s);
    EXPECT_EQ(Other.QueryValue(u"SELECT count(*) FROM "_s + GroupTable).ToInteger(), 4);
    // With the other copy gone, the change goes through.
    Other.Close();
    EXPECT_TRUE(ChangeEncryption(*Session, {true, u"новая"_s}));
    ExpectViewsAsBefore();
}

TEST(DbEncryptionValidation, TickedBoxNeedsTheSamePasswordTwice)
{
    const QString Missing = u"Пароль должен быть задан!"_s;
    const QString Mismatch = u"Пароль подтвержден неверно!\r\nПароль и подтверждение должны совпадать."_s;
    const struct
    {
        const char *Name;
        bool Encrypt;
        QString Password, Confirmation;
        std::optional<QString> Error;
    } Cases[] = {
        {"cleared box: nothing checked", false, QString(), u"x"_s, std::nullopt},
        {"empty password", true, QString(), QString(), Missing},
        {"empty password, confirmation typed", true, QString(), u"x"_s, Missing},
        {"confirmation differs", true, u"тайна"_s, u"тайнa"_s, Mismatch},
        {"confirmation empty", true, u"тайна"_s, QString(), Mismatch},
        {"spaces count", true, u" тайна"_s, u"тайна"_s, Mismatch},
        {"same twice", true, u"тайна"_s, u"тайна"_s, std::nullopt},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(ValidateDbEncryption(Case.Encrypt, Case.Password, Case.Confirmation), Case.Error);
    }
}

} // namespace
