// One-by-one sending through TSender against the sandbox operator over loopback, side by side with
// the raw keep-alive POST rate of the same endpoint (the same envelope, a minimal libcurl loop).
// Rounds alternate between the two so that drift of the machine hits both alike; the figure to quote
// is the median ratio.

#include "BenchSupport.h"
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

double SenderRate(TSender &Sender, int Count)
{
    int SentCount = 0;
    QString MessageIds;
    const auto Start = std::chrono::steady_clock::now();
    for (int I = 0; I < Count; ++I)
        Sender.SendRoubleMessage(Text, Phone, SentCount, MessageIds);
    return Count / std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    InitializeHelpers();
    const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int PerRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;

    TOperatorSandbox Sandbox;
    if (!StartBenchSandbox(Sandbox, false))
        return 1;
    const TDeployment Deployment = SandboxDeployment(Sandbox, false);
    TSender Sender(Deployment);
    Sender.Initialize(BenchProperties());

    RawSendRate(Sandbox, Text, PerRound / 10 + 1); // warm-up of both paths
    SenderRate(Sender, PerRound / 10 + 1);
    std::vector<double> Raw, Sent, Ratios;
    for (int Round = 0; Round < Rounds; ++Round) {
        // Each round swaps which of the two goes first.
        if (Round % 2 == 0) {
            Raw.push_back(RawSendRate(Sandbox, Text, PerRound));
            Sent.push_back(SenderRate(Sender, PerRound));
        } else {
            Sent.push_back(SenderRate(Sender, PerRound));
            Raw.push_back(RawSendRate(Sandbox, Text, PerRound));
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
