#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class TSandboxHost;

// The operator's account web site as far as the program uses it: a one-time login key for an account
// ("/Auth/GetLoginOtp"), the page that logs in with such a key ("/Auth/LoginByOtp"), the site's start page,
// the file that names the newest program release and the page to download it from. Every call is made
// with the sandbox's lock held.
class TAccountSite
{
public:
    // The site lives under its own folder of the sandbox, so that the sandbox's root stays unknown.
    static constexpr const char *StartPagePath = "/Account";
    static constexpr const char *LoginOtpPath = "/Account/Auth/GetLoginOtp";
    static constexpr const char *LoginByOtpPath = "/Account/Auth/LoginByOtp";
    static constexpr const char *VersionFilePath = "/Pelicast/version.txt";
    static constexpr const char *DownloadPagePath = "/Pelicast/download";
    // The release date of the newest program version the site names until a test sets another text.
    static constexpr const char *DefaultVersionFile = "01.10.2013";

    struct TPage
    {
        int Status = 200;
        QByteArray Body;
        const char *ContentType = "text/html; charset=utf-8";
    };

    explicit TAccountSite(TSandboxHost &Host);

    // The request name of a path the site serves ("GetLoginOtp", "LoginByOtp", "VersionFile", "DownloadPage",
    // "StartPage"); empty for any other path.
    static QString OperationOf(const QString &Path);

    // The answer to a GET of the operation with the query's values (decoded).
    TPage Answer(const QString &Operation, const QHash<QString, QString> &Query);

    void SetVersionFile(const QByteArray &Content) { FVersionFile = Content; }
    // Replaces the answer of the key request (nullopt: the site answers as usual).
    void SetLoginOtpAnswer(const std::optional<QByteArray> &Answer) { FLoginOtpAnswer = Answer; }
    // The keys handed out and not used yet, with the account each logs in.
    const QHash<QString, QString> &LoginKeys() const { return FLoginKeys; }

private:
    TPage LoginOtp(const QHash<QString, QString> &Query);
    TPage LoginByOtp(const QHash<QString, QString> &Query);

    TSandboxHost &FHost;
    QByteArray FVersionFile = DefaultVersionFile;
    std::optional<QByteArray> FLoginOtpAnswer;
    QHash<QString, QString> FLoginKeys;
};
