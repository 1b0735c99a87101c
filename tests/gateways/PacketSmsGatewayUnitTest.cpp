/*
 * Unit-tests two static helpers of TPacketSMSGateway, proxy splitting and Windows-1251 percent
 * encoding. It then checks the download and web service URLs that an instance builds from its
 * host, credentials and a file ID.
 */
#include "gateways/PacketSmsGateway.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(PacketSmsGatewayUnitTest, DownloadProxyIsSplitAtTheLastColon)
{
    // Host and Port are the expected split. When no usable port follows the last colon, the whole
    // text stays the host and the port falls back to 8080, as the last three cases show.
    const struct
    {
        QString Proxy;
        QString Host;
        int Port;
    } Cases[] = {
        {u"proxy.local"_s, u"proxy.local"_s, 8080},
        {u"proxy.local:3128"_s, u"proxy.local"_s, 3128},
        {u"proxy.local:abc"_s, u"proxy.local:abc"_s, 8080},
        {u"10.0.0.1:80"_s, u"10.0.0.1"_s, 80},
        {u":3128"_s, u":3128"_s, 8080}, // no host before the colon
    };
    for (const auto &Case : Cases) {
        const TPacketSMSGateway::TDownloadProxy Split = TPacketSMSGateway::SplitDownloadProxy(Case.Proxy);
        EXPECT_EQ(Split.Host, Case.Host) << Case.Proxy.toStdString();
        EXPECT_EQ(Split.Port, Case.Port) << Case.Proxy.toStdString();
    }
}

TEST(PacketSmsGatewayUnitTest, DownloadAddressEncodesValuesInWindows1251)
{
    EXPECT_EQ(TPacketSMSGateway::PercentEncode1251(u"Az09!$'()*,-."_s), u"Az09!$'()*,-."_s);
    // Unlike the characters above, '&', space, '=', '/', '_' and '~' are all percent-encoded.
    EXPECT_EQ(TPacketSMSGateway::PercentEncode1251(u"a&b c=d/_~"_s), u"a%26b%20c%3Dd%2F%5F%7E"_s);
    EXPECT_EQ(TPacketSMSGateway::PercentEncode1251(u"Жук"_s), u"%C6%F3%EA"_s);

    TPacketSMSGateway Secure(u"https://packets.example.org/"_s, u"urn:p/"_s);
    Secure.SetUserName(u"Иван"_s);
    Secure.SetPassword(u"p&w"_s);
    EXPECT_EQ(Secure.DownloadUrl(u"id-1"_s),
              u"https://packets.example.org/DownloadFile.ashx?UserName=%C8%E2%E0%ED&Password=p%26w&ID=id-1"_s);
    EXPECT_EQ(Secure.WebServiceUrl(), u"https://packets.example.org/FileTransfer.asmx"_s);

    // The fourth constructor argument makes the gateway use http instead of https. A host written
    // without a trailing slash still gets one before the file name.
    TPacketSMSGateway Plain(u"https://packets.example.org"_s, u"urn:p/"_s, {}, true);
    EXPECT_TRUE(Plain.DownloadUrl(u"x"_s).startsWith(u"http://packets.example.org/DownloadFile.ashx?"_s));
}
