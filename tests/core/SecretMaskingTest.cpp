#include "core/SecretMasking.h"

#include "tests/core/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(SecretMaskingTest, PasswordsGiveWayToStars)
{
    const struct
    {
        const char *Name;
        QString Text;
        QStringList Secrets;
        QString Masked;
    } Cases[] = {
        {"known value",
         u"Unsupported proxy syntax in 'http://bob:s3c ret@h:1'"_s,
         {u"s3c ret"_s},
         u"Unsupported proxy syntax in 'http://bob:***@h:1'"_s},
        {"credentials of an address",
         u"Unsupported proxy scheme for 'socks9://bob:p4ss@127.0.0.1:1'"_s,
         {},
         u"Unsupported proxy scheme for 'socks9://bob:***@127.0.0.1:1'"_s},
        {"credentials without a scheme", u"in 'bob:p4ss@[::1'"_s, {}, u"in 'bob:***@[::1'"_s},
        {"query parameter",
         u"GET /Download?UserName=bob&Password=p%264ss&ID=7"_s,
         {},
         u"GET /Download?UserName=bob&Password=***&ID=7"_s},
        {"percent-encoded value", u"value a%20b%26c here"_s, {u"a b&c"_s}, u"value *** here"_s},
        {"every occurrence", u"x1 and x1"_s, {u"x1"_s, QString()}, u"*** and ***"_s},
        {"nothing to hide",
         u"Could not resolve proxy: proxy.example: port 3128"_s,
         {},
         u"Could not resolve proxy: proxy.example: port 3128"_s},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(MaskSecrets(Case.Text, Case.Secrets), Case.Masked) << Case.Name;
}

TEST(SecretMaskingTest, PasswordOfAnAddress)
{
    const std::pair<QString, QString> Cases[] = {
        {u"http://bob:p4ss@host:3128"_s, u"p4ss"_s}, {u"bob:p%40ss@host"_s, u"p@ss"_s},    {u"host:3128"_s, QString()},
        {u"http://bob@host:3128"_s, QString()},      {u"http://bob:a@b@host"_s, u"a@b"_s},
    };
    for (const auto &[Address, Password] : Cases)
        EXPECT_EQ(PasswordInAddress(Address), Password) << Address.toStdString();
}

} // namespace
