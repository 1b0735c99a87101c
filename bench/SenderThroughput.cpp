// One-by-one sending through TSender against the sandbox operator over loopback, side by side with
// the raw keep-alive POST rate of the same endpoint (the same envelope, a minimal libcurl loop).
// Rounds alternate between the two so that drift of the machine hits both alike; the figure to quote
// is the median ratio.

#include "core/Startup.h"
#include "sandbox/OperatorSandbox.h"
#include "sending/Sender.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Text = u"Добрый день! Ваш заказ готов к выдаче."_s;
const QString Phone = u"+79001234567"_s;

size_t Discard(char *, size_t Size, size_t Count, void *)
{
    return Size * Count;
}

double RawRate(const TOperatorSandbox &Sandbox, int Count)
{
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
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &Discard);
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

double SenderRate(TSender &Sender, int Count)
{
    int SentCount = 0;
    QString MessageIds;
    const auto Start = std::chrono::steady_clock::now();
    for (int I = 0; I < Count; ++I)
        Sender.SendRoubleMessage(Text, Phone, SentCount, MessageIds);
    return Count / std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    InitializeHelpers();
    const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int PerRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;

    TOperatorSandbox Sandbox;
    TSandboxAccount Account;
    Account.UserName = u"bench"_s;
    Account.Password = u"bench"_s;
    Account.Balance = Currency::FromInteger(1'000'000'000);
    Account.Tariff = Currency::FromUnits(100);
    Sandbox.AddAccount(Account);
    if (!Sandbox.Start()) {
        std::fprintf(stderr, "sandbox: %s\n", qPrintable(Sandbox.ErrorText()));
        return 1;
    }
    TDeployment Deployment;
    Deployment.GatewayHost = Sandbox.BaseUrl();
    Deployment.GatewayNamespace = Sandbox.Namespace();
    TSender Sender(Deployment);
    Sender.Initialize(TSMSGatewayProperties{u"bench"_s, u"bench"_s, {}, {}, {}, u"TESTSMS"_s});

    RawRate(Sandbox, PerRound / 10 + 1); // warm-up of both paths
    SenderRate(Sender, PerRound / 10 + 1);
    std::vector<double> Raw, Sent, Ratios;
    for (int Round = 0; Round < Rounds; ++Round) {
        // Each round swaps which of the two goes first.
        if (Round % 2 == 0) {
            Raw.push_back(RawRate(Sandbox, PerRound));
            Sent.push_back(SenderRate(Sender, PerRound));
        } else {
            Sent.push_back(SenderRate(Sender, PerRound));
            Raw.push_back(RawRate(Sandbox, PerRound));
        }
        Ratios.push_back(Sent.back() / Raw.back());
        std::printf("round %d: raw %.0f req/s, sender %.0f msg/s, ratio %.3f\n", Round + 1, Raw.back(), Sent.back(),
                    Ratios.back());
    }
    std::printf("median: raw keep-alive POST %.0f req/s, TSender.SendRoubleMessage %.0f msg/s, ratio %.3f "
                "(min %.3f, max %.3f; goal >= 0.9)\n",
                Median(Raw), Median(Sent), Median(Ratios), *std::min_element(Ratios.begin(), Ratios.end()),
                *std::max_element(Ratios.begin(), Ratios.end()));
    return 0;
}
