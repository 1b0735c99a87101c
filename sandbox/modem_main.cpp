// A GSM modem on a pseudo-terminal, for trying the modem route by hand:
//   pelicast-modem-simulator [--reply=ok|500|38|silent] [--no-pdu-mode] [--deaf]
// prints the device to use as the modem's port, then one line per message part it receives, until it is
// interrupted.

#include "sandbox/ModemSimulator.h"

#include <QString>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Set by the signal handler and polled by the main loop; sig_atomic_t is the type a handler may
// write.
volatile std::sig_atomic_t Interrupted = 0;

void OnSignal(int)
{
    Interrupted = 1;
}

const char *CodingName(TSimulatedCoding Coding)
{
    switch (Coding) {
    case TSimulatedCoding::Gsm7Bit:
        return "7-bit";
    case TSimulatedCoding::Data8Bit:
        return "8-bit";
    case TSimulatedCoding::UCS2:
        return "UCS2";
    }
    // Reached for a value outside the three cases.
    return "?";
}

} // namespace

int main(int argc, char **argv)
{
    TModemSimulator Simulator;
    // Each argument must match one of the spellings exactly; anything else prints the usage and
    // exits with status 2.
    for (int I = 1; I < argc; ++I) {
        const QString Argument = QString::fromLocal8Bit(argv[I]);
        if (Argument == u"--reply=ok"_s) {
            Simulator.SetSendReply(TModemSendReply::Accept);
        } else if (Argument == u"--reply=500"_s) {
            Simulator.SetSendReply(TModemSendReply::CmsError500);
        } else if (Argument == u"--reply=38"_s) {
            Simulator.SetSendReply(TModemSendReply::CmsError38);
        } else if (Argument == u"--reply=silent"_s) {
            Simulator.SetSendReply(TModemSendReply::NoAnswer);
        } else if (Argument == u"--no-pdu-mode"_s) {
            Simulator.SetPduModeSupported(false);
        } else if (Argument == u"--deaf"_s) {
            Simulator.SetAnswersCommands(false);
        } else {
            std::fprintf(stderr, "usage: %s [--reply=ok|500|38|silent] [--no-pdu-mode] [--deaf]\n", argv[0]);
            return 2;
        }
    }
    if (!Simulator.Start()) {
        std::fprintf(stderr, "%s\n", Simulator.ErrorText().toLocal8Bit().constData());
        return 1;
    }
    // Handlers are installed only after Start succeeds, and the device name is the first line
    // printed, so it can be read before any message lines.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\n", Simulator.DeviceName().toLocal8Bit().constData());
    std::fflush(stdout);

    // Messages and Problems return whole lists each time; these counts mark how many entries were
    // already printed, so each is printed once.
    qsizetype Shown = 0;
    qsizetype ProblemsShown = 0;
    while (!Interrupted) {
        // The loop wakes every 100 ms, so a new message part or a signal is noticed within about
        // that time.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const QList<TDecodedSms> Messages = Simulator.Messages();
        for (; Shown < Messages.size(); ++Shown) {
            const TDecodedSms &Sms = Messages[Shown];
            std::printf("%s part %d/%d ref %d %s class %d validity %d: %s\n", Sms.Number.toLocal8Bit().constData(),
                        Sms.PartNumber, Sms.PartCount, Sms.Reference, CodingName(Sms.Coding), Sms.MessageClass,
                        Sms.ValidityPeriod, Sms.Text.toLocal8Bit().constData());
        }
        const QStringList Problems = Simulator.Problems();
        for (; ProblemsShown < Problems.size(); ++ProblemsShown)
            std::printf("problem: %s\n", Problems[ProblemsShown].toLocal8Bit().constData());
        std::fflush(stdout);
    }
    Simulator.Stop();
    return 0;
}
