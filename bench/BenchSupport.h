#pragma once

// What the benchmarks share: the baseline they compare against and the statistics they print.

#include "core/Deployment.h"
#include "sandbox/OperatorSandbox.h"
#include "sending/Sender.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <vector>

// The deployment that points the program at the sandbox: the web gateway, and with Packets the packet
// service too.
inline TDeployment SandboxDeployment(const TOperatorSandbox &Sandbox, bool Packets)
{
    TDeployment Deployment;
    Sandbox.FillDeployment(Deployment);
    if (!Packets) {
        Deployment.PacketHost.clear();
        Deployment.PacketNamespace.clear();
    }
    return Deployment;
}

// The account of the benchmarks, "bench"/"bench" with TESTSMS as sender address.
inline TSMSGatewayProperties BenchProperties()
{
    return {QStringLiteral("bench"), QStringLiteral("bench"), {}, {}, {}, QStringLiteral("TESTSMS")};
}

// Adds that account (a balance that never runs out, 0.01 a part; packets when asked) and starts the
// sandbox; false, with the reason printed, when it cannot start.
inline bool StartBenchSandbox(TOperatorSandbox &Sandbox, bool Packets)
{
    TSandboxAccount Account;
    Account.UserName = QStringLiteral("bench");
    Account.Password = QStringLiteral("bench");
    Account.Balance = Currency::FromInteger(1'000'000'000);
    Account.Tariff = Currency::FromUnits(100);
    Account.PacketsEnabled = Packets;
    Sandbox.AddAccount(Account);
    if (Sandbox.Start())
        return true;
    std::fprintf(stderr, "sandbox: %s\n", Sandbox.ErrorText().toUtf8().constData());
    return false;
}

inline double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// The raw keep-alive request rate of the sandbox's web gateway: Count posts of one SendRoubleMessage
// envelope for the account "bench"/"bench" with Text, from a minimal libcurl loop on one handle.
inline double RawSendRate(const TOperatorSandbox &Sandbox, const QString &Text, int Count)
{
    using namespace Qt::Literals::StringLiterals;
    const QByteArray Url = (Sandbox.BaseUrl() + u"/SMSWebService.asmx"_s).toUtf8();
    const QByteArray Body =
        (u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         u"xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><SendRoubleMessage xmlns=\""_s +
         Sandbox.Namespace() +
         u"\"><userName>bench</userName><password>bench</password><isFlash>false</isFlash><lifeTime>10080</lifeTime>"
         u"<destNumber>79001234567</destNumber><senderAddr>TESTSMS</senderAddr><text>"_s +
         Text + u"</text></SendRoubleMessage></soap:Body></soap:Envelope>"_s)
            .toUtf8();
    const QByteArray Action = "SOAPAction: \"" + (Sandbox.Namespace() + u"SendRoubleMessage"_s).toUtf8() + '"';
    CURL *Curl = curl_easy_init();
    curl_slist *Headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    Headers = curl_slist_append(Headers, Action.constData());
    Headers = curl_slist_append(Headers, "Expect:");
    curl_easy_setopt(Curl, CURLOPT_URL, Url.constData());
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Headers);
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, Body.constData());
    curl_easy_setopt(Curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(Body.size()));
    curl_easy_setopt(
        Curl, CURLOPT_WRITEFUNCTION, +[](char *, size_t Size, size_t Items, void *) { return Size * Items; });
    curl_easy_setopt(Curl, CURLOPT_PROXY, "");
    const auto Start = std::chrono::steady_clock::now();
    for (int I = 0; I < Count; ++I) {
        if (curl_easy_perform(Curl) != CURLE_OK) {
            std::fprintf(stderr, "raw request failed\n");
            break;
        }
    }
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    curl_slist_free_all(Headers);
    curl_easy_cleanup(Curl);
    return Count / Seconds;
}
