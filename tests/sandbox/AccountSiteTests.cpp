#include "sandbox/OperatorSandbox.h"

#include <QUrl>

#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The account site and the release file of a running sandbox, asked as a browser or the program does.
class AccountSiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Sandbox.AddDemoAccount();
        TSandboxAccount Shop;
        Shop.UserName = u"Магазин"_s;
        Shop.Password = u"p&ss word"_s;
        Sandbox.AddAccount(Shop);
        ASSERT_TRUE(Sandbox.Start()) << Sandbox.ErrorText().toStdString();
        Client = std::make_unique<httplib::Client>(Sandbox.BaseUrl().toStdString());
    }

    // The path of a sandbox address.
    static std::string PathOf(const QString &Url) { return QUrl(Url).path().toStdString(); }

    httplib::Result Get(const std::string &Target) { return Client->Get(Target); }

    TOperatorSandbox Sandbox;
    std::unique_ptr<httplib::Client> Client;
};

} // namespace

// A key for valid credentials (Windows-1251, percent-encoded), "" for anything else; the key logs in once.
TEST_F(AccountSiteTest, OneTimeKeyForValidCredentials)
{
    const std::string Site = PathOf(Sandbox.AccountSiteUrl());
    const httplib::Result Refused = Get(Site + "/Auth/GetLoginOtp?userName=demo&password=wrong");
    ASSERT_TRUE(Refused);
    EXPECT_EQ(Refused->status, 200);
    EXPECT_EQ(Refused->body, "\"\"");

    const std::string Target = Site + "/Auth/GetLoginOtp?userName=%CC%E0%E3%E0%E7%E8%ED&password=p%26ss%20word";
    const httplib::Result Answer = Get(Target);
    ASSERT_TRUE(Answer);
    ASSERT_GE(Answer->body.size(), 3u);
    EXPECT_EQ(Answer->body.front(), '"');
    EXPECT_EQ(Answer->body.back(), '"');
    const std::string Key = Answer->body.substr(1, Answer->body.size() - 2);
    EXPECT_EQ(Sandbox.LoginKeys(), QStringList({QString::fromStdString(Key)}));
    EXPECT_EQ(Sandbox.Requests().back().Target, QString::fromStdString(Target));
    EXPECT_EQ(Sandbox.Requests().back().Operation, u"GetLoginOtp");

    const std::string Page = Site + "/Auth/LoginByOtp?loginOtp=" + Key + "&redirectUrl=Payment%2fAddRubles";
    const httplib::Result LoggedIn = Get(Page);
    ASSERT_TRUE(LoggedIn);
    EXPECT_EQ(LoggedIn->status, 200);
    EXPECT_NE(LoggedIn->body.find("Магазин: Payment/AddRubles"), std::string::npos);
    const httplib::Result Again = Get(Page);
    ASSERT_TRUE(Again);
    EXPECT_EQ(Again->status, 403);
    EXPECT_TRUE(Sandbox.LoginKeys().isEmpty());
}

// A test decides what the key request answers, or makes it fail.
TEST_F(AccountSiteTest, KeyAnswerAndFaultsAreDriven)
{
    const std::string Request = PathOf(Sandbox.AccountSiteUrl()) + "/Auth/GetLoginOtp?userName=demo&password=demo";
    Sandbox.SetLoginOtpAnswer(QByteArray("no key"));
    EXPECT_EQ(Get(Request)->body, "no key");
    Sandbox.SetLoginOtpAnswer(std::nullopt);

    TSandboxFault Fault;
    Fault.Kind = TSandboxFault::TKind::HttpStatus;
    Fault.HttpStatus = 503;
    Fault.Operation = u"GetLoginOtp"_s;
    Sandbox.InjectFault(Fault);
    EXPECT_EQ(Get(Request)->status, 503);
    EXPECT_EQ(Get(Request)->status, 200);
}

// The release file names "01.10.2013" until a test sets another text; the download page exists.
TEST_F(AccountSiteTest, VersionFileIsSetByTheTest)
{
    const httplib::Result First = Get(PathOf(Sandbox.VersionFileUrl()));
    ASSERT_TRUE(First);
    EXPECT_EQ(First->body, "01.10.2013");
    Sandbox.SetVersionFile("02.10.2013; новая версия");
    EXPECT_EQ(Get(PathOf(Sandbox.VersionFileUrl()))->body, "02.10.2013; новая версия");
    EXPECT_EQ(Get(PathOf(Sandbox.DownloadPageUrl()))->status, 200);
    EXPECT_EQ(Client->Post(PathOf(Sandbox.VersionFileUrl()), "x", "text/plain")->status, 405);
}
