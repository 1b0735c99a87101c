/*
 * Serves the account site's pages from a request path. OperationOf maps a path to an operation
 * name, and Answer turns that name and the decoded query into a status, a body and a content type.
 * A key request checks the credentials against the host's accounts and records a fresh key with
 * the user name in FLoginKeys. A later login request consumes that key. The version file's text
 * and a test's override of the key answer come from fields that the header's setters change.
 */
#include "sandbox/AccountSite.h"

#include "sandbox/OperatorSandbox.h"
#include "sandbox/SandboxHost.h"
#include "sandbox/XmlNodes.h"

#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a minimal UTF-8 page whose title and heading are both Title and whose single paragraph is
// Text. Each value is escaped as XML text, so markup characters in it stay plain text.
QByteArray Html(const QString &Title, const QString &Text)
{
    return (u"<html><head><meta charset=\"utf-8\"><title>"_s + EscapeXmlText(Title) + u"</title></head><body><h1>"_s +
            EscapeXmlText(Title) + u"</h1><p>"_s + EscapeXmlText(Text) + u"</p></body></html>"_s)
        .toUtf8();
}

} // namespace

TAccountSite::TAccountSite(TSandboxHost &Host)
    : FHost(Host)
{
}

// Only an exact, case-sensitive match of the whole path counts, so a trailing slash or a query
// part gives the empty name.
QString TAccountSite::OperationOf(const QString &Path)
{
    if (Path == QLatin1StringView(LoginOtpPath))
        return u"GetLoginOtp"_s;
    if (Path == QLatin1StringView(LoginByOtpPath))
        return u"LoginByOtp"_s;
    if (Path == QLatin1StringView(VersionFilePath))
        return u"VersionFile"_s;
    if (Path == QLatin1StringView(DownloadPagePath))
        return u"DownloadPage"_s;
    if (Path == QLatin1StringView(StartPagePath))
        return u"StartPage"_s;
    return {};
}

// Any name not matched, the empty one included, gets the start page.
TAccountSite::TPage TAccountSite::Answer(const QString &Operation, const QHash<QString, QString> &Query)
{
    if (Operation == u"GetLoginOtp")
        return LoginOtp(Query);
    if (Operation == u"LoginByOtp")
        return LoginByOtp(Query);
    if (Operation == u"VersionFile")
        return {200, FVersionFile, "text/plain; charset=utf-8"};
    // No content type is given here, so the page keeps TPage's default HTML type.
    if (Operation == u"DownloadPage")
        return {200, Html(u"Pelicast"_s, u"Новая версия программы"_s)};
    return {200, Html(u"Личный кабинет"_s, u"Вход в личный кабинет"_s)};
}

TAccountSite::TPage TAccountSite::LoginOtp(const QHash<QString, QString> &Query)
{
    // An override is returned verbatim: credentials are not checked and no key is recorded.
    if (FLoginOtpAnswer)
        return {200, *FLoginOtpAnswer, "application/json; charset=utf-8"};
    // Like the site's JSON action: the key as a JSON string, an empty string for unknown credentials.
    const auto Found = FHost.Accounts().constFind(Query.value(u"userName"_s));
    // An unknown user, a disabled account and a wrong password all get the same empty JSON string
    // with status 200.
    if (Found == FHost.Accounts().cend() || !Found->Enabled || Found->Password != Query.value(u"password"_s))
        return {200, QByteArrayLiteral("\"\""), "application/json; charset=utf-8"};
    // Id128 gives hex digits without braces or hyphens, so the key needs no escaping inside the
    // JSON quotes.
    const QString Key = QUuid::createUuid().toString(QUuid::Id128);
    FLoginKeys.insert(Key, Found->UserName);
    return {200, '"' + Key.toLatin1() + '"', "application/json; charset=utf-8"};
}

TAccountSite::TPage TAccountSite::LoginByOtp(const QHash<QString, QString> &Query)
{
    // A key logs in once.
    const QString UserName = FLoginKeys.take(Query.value(u"loginOtp"_s));
    if (UserName.isEmpty())
        return {403, Html(u"Личный кабинет"_s, u"Ключ входа недействителен"_s)};
    return {200, Html(u"Пополнение баланса"_s, UserName + u": "_s + Query.value(u"redirectUrl"_s))};
}
