#include "core/Deployment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sets an environment variable for the life of the object (unset when Value is null) and restores it.
class TScopedVariable
{
public:
    TScopedVariable(const char *Name, const QString &Value)
        : FName(Name)
        , FHadOld(qEnvironmentVariableIsSet(Name))
        , FOld(qgetenv(Name))
    {
        if (Value.isNull())
            qunsetenv(Name);
        else
            qputenv(Name, QFile::encodeName(Value));
    }
    ~TScopedVariable()
    {
        if (FHadOld)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    TScopedVariable(const TScopedVariable &) = delete;
    TScopedVariable &operator=(const TScopedVariable &) = delete;

private:
    const char *FName;
    bool FHadOld;
    QByteArray FOld;
};

// A deployment file in Folder (created) whose gateway names the place, so that a test sees which file won.
QString WriteDeployment(const QString &Folder, const QString &Place)
{
    QDir().mkpath(Folder);
    const QString FileName = Folder + u"/deployment.ini"_s;
    QFile File(FileName);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("[Operator]\nGatewayHost=https://" + Place.toUtf8() + ".example.org\nGatewayNamespace=urn:x/\n");
    return FileName;
}

} // namespace

// Which file is read when several places hold one: the environment's, then beside the program, then the
// user's settings folder, then the system's folder; none means the embedded sandbox.
TEST(DeploymentPlacesTest, TheFirstPlaceThatHoldsAFileWins)
{
    const struct
    {
        const char *Name;
        bool Environment, Program, User, System;
        QString Winner; // the place whose gateway is read; empty for the sandbox
    } Cases[] = {
        {"every place", true, true, true, true, u"environment"_s},
        {"no environment", false, true, true, true, u"program"_s},
        {"user and system", false, false, true, true, u"user"_s},
        {"system only", false, false, false, true, u"system"_s},
        {"beside the program and the system", false, true, false, true, u"program"_s},
        {"nowhere", false, false, false, false, QString()},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QTemporaryDir Root;
        TDeploymentPlaces Places;
        Places.ProgramFolder = Root.filePath(u"bin"_s);
        Places.UserFolder = Root.filePath(u"config/pelicast"_s);
        Places.SystemFolder = Root.filePath(u"etc/pelicast"_s);
        QDir().mkpath(Places.ProgramFolder);
        if (Case.Program)
            WriteDeployment(Places.ProgramFolder, u"program"_s);
        if (Case.User)
            WriteDeployment(Places.UserFolder, u"user"_s);
        if (Case.System)
            WriteDeployment(Places.SystemFolder, u"system"_s);
        const QString Chosen =
            Case.Environment ? WriteDeployment(Root.filePath(u"elsewhere"_s), u"environment"_s) : QString();
        const TScopedVariable Variable("PELICAST_DEPLOYMENT", Chosen);

        const QString FileName = Places.Find();
        const std::optional<TDeployment> Deployment = TDeployment::Load(FileName);
        ASSERT_TRUE(Deployment);
        if (Case.Winner.isEmpty()) {
            EXPECT_TRUE(FileName.isEmpty()) << FileName.toStdString();
            EXPECT_TRUE(Deployment->UsesSandbox());
        } else {
            EXPECT_EQ(Deployment->GatewayHost, u"https://"_s + Case.Winner + u".example.org"_s);
        }
    }
}

// The environment's choice stands even when it names no file: that is how a run forces the sandbox on a
// machine whose system folder names a real operator.
TEST(DeploymentPlacesTest, TheEnvironmentsChoiceStandsWithoutItsFile)
{
    QTemporaryDir Root;
    TDeploymentPlaces Places;
    Places.SystemFolder = Root.filePath(u"etc/pelicast"_s);
    WriteDeployment(Places.SystemFolder, u"system"_s);
    const QString Absent = Root.filePath(u"absent.ini"_s);
    const TScopedVariable Variable("PELICAST_DEPLOYMENT", Absent);
    EXPECT_EQ(Places.Find(), Absent);
    const std::optional<TDeployment> Deployment = TDeployment::Load(Places.Find());
    ASSERT_TRUE(Deployment);
    EXPECT_TRUE(Deployment->UsesSandbox());
}

// The standard places: the user's one follows XDG_CONFIG_HOME, the system's one is /etc/pelicast.
TEST(DeploymentPlacesTest, TheUsersPlaceFollowsTheConfigHome)
{
    QTemporaryDir Config;
    const TScopedVariable Home("XDG_CONFIG_HOME", Config.path());
    const TScopedVariable Variable("PELICAST_DEPLOYMENT", QString());
    const TDeploymentPlaces Places = TDeploymentPlaces::Standard();
    EXPECT_EQ(Places.UserFolder, Config.path() + u"/pelicast"_s);
    EXPECT_EQ(Places.SystemFolder, u"/etc/pelicast"_s);
    const QStringList Candidates = Places.Candidates();
    ASSERT_EQ(Candidates.size(), 3);
    EXPECT_EQ(Candidates[1], Config.path() + u"/pelicast/deployment.ini"_s);
    EXPECT_EQ(Candidates[2], u"/etc/pelicast/deployment.ini"_s);
}
