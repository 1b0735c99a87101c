// File-driven sending (TSender.SendMessagesFromFiles, one message at a time, DeleteFiles on) against the
// sandbox operator over loopback, side by side with the raw keep-alive POST rate of the same endpoint
// (the same SendRoubleMessage envelope and headers, a minimal libcurl loop). Rounds alternate which of
// the two goes first so that drift of the machine hits both alike; the figure to quote is the median ratio.
//
//   pelicast_bench_file_sending [rounds=3] [messages=10000] [layout=lines|files]
//
// layout "lines" (the default): one file of that many lines; "files": a folder of one-line files, one per
// message, which adds the file system work of collecting, reading and deleting every file.

#include "BenchSupport.h"
#include "core/Startup.h"
#include "sandbox/OperatorSandbox.h"
#include "sending/Sender.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Text = u"Добрый день! Ваш заказ готов к выдаче."_s;

// Fills Folder with Count messages, either one per file or all in one file.
void PrepareInput(const QString &Folder, int Count, bool OnePerFile)
{
    QDir().mkpath(Folder);
    const QByteArray Line = (u"+79001234567;"_s + Text + u"\r\n"_s).toUtf8();
    if (!OnePerFile) {
        QFile File(Folder + u"/messages.txt"_s);
        File.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int I = 0; I < Count; ++I)
            File.write(Line);
        return;
    }
    for (int I = 0; I < Count; ++I) {
        QFile File(Folder + u"/message%1.txt"_s.arg(I, 6, 10, QChar(u'0')));
        File.open(QIODevice::WriteOnly | QIODevice::Truncate);
        File.write(Line);
    }
}

double FileRate(TSender &Sender, const QString &Folder, int Count, bool OnePerFile)
{
    PrepareInput(Folder, Count, OnePerFile);
    int Sent = 0;
    const auto Start = std::chrono::steady_clock::now();
    Sender.SendMessagesFromFiles(Folder, QString(), true, 0, 0, 0, 0, [&Sent](const QString &Line) {
        Sent += Line.endsWith(u"Сообщение отправлено успешно."_s);
    });
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    if (Sent != Count || !QDir(Folder).isEmpty())
        std::fprintf(stderr, "file run: %d of %d sent, input left: %s\n", Sent, Count,
                     QDir(Folder).isEmpty() ? "no" : "yes");
    return Count / Seconds;
}

} // namespace

int main(int argc, char **argv)
{
    // The crash journal goes into a data folder of the benchmark's own, on the same disk as the input.
    QTemporaryDir Work;
    qputenv("XDG_DATA_HOME", QFile::encodeName(Work.filePath(u"home"_s)));
    QCoreApplication Application(argc, argv);
    InitializeHelpers();
    const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int PerRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    const bool OnePerFile = argc > 3 && std::strcmp(argv[3], "files") == 0;

    TOperatorSandbox Sandbox;
    if (!StartBenchSandbox(Sandbox, false))
        return 1;
    const TDeployment Deployment = SandboxDeployment(Sandbox, false);
    TSender Sender(Deployment);
    Sender.Initialize(BenchProperties());
    const QString Folder = Work.filePath(u"in"_s);

    RawSendRate(Sandbox, Text, PerRound / 10 + 1); // warm-up of both paths
    FileRate(Sender, Folder, PerRound / 10 + 1, OnePerFile);
    std::vector<double> Raw, Sent, Ratios;
    for (int Round = 0; Round < Rounds; ++Round) {
        if (Round % 2 == 0) {
            Raw.push_back(RawSendRate(Sandbox, Text, PerRound));
            Sent.push_back(FileRate(Sender, Folder, PerRound, OnePerFile));
        } else {
            Sent.push_back(FileRate(Sender, Folder, PerRound, OnePerFile));
            Raw.push_back(RawSendRate(Sandbox, Text, PerRound));
        }
        Ratios.push_back(Sent.back() / Raw.back());
        std::printf("round %d: raw %.0f req/s, files %.0f msg/s, ratio %.3f\n", Round + 1, Raw.back(), Sent.back(),
                    Ratios.back());
    }
    std::printf("median (%d messages, %s): raw keep-alive POST %.0f req/s, SendMessagesFromFiles %.0f msg/s, "
                "ratio %.3f (min %.3f, max %.3f; goal >= 0.85)\n",
                PerRound, OnePerFile ? "one file each" : "one file", Median(Raw), Median(Sent), Median(Ratios),
                *std::min_element(Ratios.begin(), Ratios.end()), *std::max_element(Ratios.begin(), Ratios.end()));
    return 0;
}
