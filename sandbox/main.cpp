// pelicast-sandbox: the operator sandbox as a program of its own, for trying the program against it by
// hand. Runs until it is interrupted (Ctrl+C) or terminated.

#include "sandbox/OperatorSandbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <signal.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each line is converted to the local 8-bit encoding and flushed at once, so a script reading the
// output sees the listening address and certificate path as soon as they are printed.
void Print(const QString &Line, FILE *Stream = stdout)
{
    std::fputs((Line + u'\n').toLocal8Bit().constData(), Stream);
    std::fflush(Stream);
}

// "user:password:balance:tariff"; the password may hold colons of its own.
std::optional<TSandboxAccount> ParseAccount(const QString &Text)
{
    // Balance and tariff are the last two parts and the user the first, so everything between is
    // the password: ann:a:b:10:2 gives password a:b, and ann::10:2 an empty one.
    const QStringList Parts = Text.split(u':');
    // Fewer than four parts or an empty user name is rejected, as is a balance or tariff for which
    // FromDecimalText gives nothing.
    if (Parts.size() < 4 || Parts.first().isEmpty())
        return std::nullopt;
    const std::optional<Currency> Balance = Currency::FromDecimalText(Parts[Parts.size() - 2]);
    const std::optional<Currency> Tariff = Currency::FromDecimalText(Parts.last());
    if (!Balance || !Tariff)
        return std::nullopt;
    TSandboxAccount Account;
    Account.UserName = Parts.first();
    Account.Password = Parts.mid(1, Parts.size() - 3).join(u':');
    Account.Balance = *Balance;
    Account.Tariff = *Tariff;
    return Account;
}

// The --account text for an error message: the password gives way to "***".
QString WithoutPassword(const QString &Text)
{
    // The parts between the first and the last two are masked, as ParseAccount reads them; with
    // two or three parts everything after the user is hidden, and a single part, holding no colon,
    // is shown as it is.
    const QStringList Parts = Text.split(u':');
    if (Parts.size() < 4)
        return Parts.size() > 1 ? Parts.first() + u":***"_s : Text;
    return Parts.first() + u":***:"_s + Parts[Parts.size() - 2] + u':' + Parts.last();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    QCoreApplication::setApplicationName(u"pelicast-sandbox"_s);

    QCommandLineParser Parser;
    Parser.setApplicationDescription(u"A loopback stand-in for the SMS operator's web service."_s);
    Parser.addHelpOption();
    const QCommandLineOption PortOption(u"port"_s, u"Port to listen on (0: a free one)."_s, u"N"_s, u"0"_s);
    const QCommandLineOption HttpsOption(u"https"_s, u"Serve HTTPS."_s);
    const QCommandLineOption CertOption(u"cert"_s, u"PEM server certificate for HTTPS."_s, u"FILE"_s);
    const QCommandLineOption KeyOption(u"key"_s, u"PEM private key for HTTPS."_s, u"FILE"_s);
    const QCommandLineOption CertDirOption(
        u"cert-dir"_s, u"Folder for generated certificates when --cert is not given (default: a temporary one)."_s,
        u"DIR"_s);
    const QCommandLineOption StateOption(u"state"_s, u"File that keeps the state between runs."_s, u"FILE"_s);
    const QCommandLineOption NamespaceOption(u"namespace"_s, u"The service namespace URI (ends in \"/\")."_s, u"URI"_s);
    const QCommandLineOption DelayOption(u"delivery-delay-ms"_s, u"Time until a sent message is delivered."_s, u"N"_s,
                                         u"0"_s);
    const QCommandLineOption PacketDelayOption(
        u"packet-delay-ms"_s, u"Time from a packet's last chunk until its messages are handled."_s, u"N"_s, u"0"_s);
    const QCommandLineOption AccountOption(u"account"_s, u"An account besides demo/demo (repeatable)."_s,
                                           u"user:password:balance:tariff"_s);
    Parser.addOptions({PortOption, HttpsOption, CertOption, KeyOption, CertDirOption, StateOption, NamespaceOption,
                       DelayOption, PacketDelayOption, AccountOption});
    Parser.process(Application);

    TSandboxOptions Options;
    bool IsNumber = false;
    // toUInt fails on a sign or non-digit text; 0 is allowed and asks for a free port, and
    // anything past 65535 would not fit the quint16 cast below.
    const uint Port = Parser.value(PortOption).toUInt(&IsNumber);
    if (!IsNumber || Port > 65535) {
        Print(u"Invalid --port: "_s + Parser.value(PortOption), stderr);
        return 2;
    }
    Options.Port = static_cast<quint16>(Port);
    // Both delays must be whole non-negative milliseconds; bad input ends the program with status
    // 2, the status of every argument error, while 1 is kept for failures at run time.
    const int DelayMs = Parser.value(DelayOption).toInt(&IsNumber);
    if (!IsNumber || DelayMs < 0) {
        Print(u"Invalid --delivery-delay-ms: "_s + Parser.value(DelayOption), stderr);
        return 2;
    }
    Options.DeliveryDelay = std::chrono::milliseconds(DelayMs);
    const int PacketDelayMs = Parser.value(PacketDelayOption).toInt(&IsNumber);
    if (!IsNumber || PacketDelayMs < 0) {
        Print(u"Invalid --packet-delay-ms: "_s + Parser.value(PacketDelayOption), stderr);
        return 2;
    }
    Options.PacketProcessingDelay = std::chrono::milliseconds(PacketDelayMs);
    Options.StateFile = Parser.value(StateOption);
    // Without --namespace the default held by TSandboxOptions stays.
    if (Parser.isSet(NamespaceOption))
        Options.Namespace = Parser.value(NamespaceOption);

    // Declared outside the HTTPS block so a generated temporary folder, and the certificates in
    // it, outlive the server; QTemporaryDir removes the folder when main returns.
    std::optional<QTemporaryDir> TemporaryFolder;
    if (Parser.isSet(HttpsOption)) {
        Options.Https = true;
        Options.CertFile = Parser.value(CertOption);
        Options.KeyFile = Parser.value(KeyOption);
        // A certificate without its key, or a key without its certificate, is an error; with
        // neither, certificates are generated.
        if (Options.CertFile.isEmpty() != Options.KeyFile.isEmpty()) {
            Print(u"--cert and --key go together."_s, stderr);
            return 2;
        }
        if (Options.CertFile.isEmpty()) {
            QString Folder = Parser.value(CertDirOption);
            if (Folder.isEmpty()) {
                TemporaryFolder.emplace();
                Folder = TemporaryFolder->path();
            }
            QString ErrorText;
            const std::optional<TSandboxCertificates> Certificates = GenerateSandboxCertificates(Folder, &ErrorText);
            if (!Certificates) {
                Print(ErrorText, stderr);
                return 1;
            }
            Options.CertFile = Certificates->CertFile;
            Options.KeyFile = Certificates->KeyFile;
            // The CA file is what a client must trust to accept the generated server certificate.
            Print(u"CA certificate: "_s + Certificates->CaFile);
        }
    }

    TOperatorSandbox Sandbox(Options);
    // Extra accounts are added before the demo account, and the first malformed one stops the
    // program before anything listens.
    for (const QString &Text : Parser.values(AccountOption)) {
        const std::optional<TSandboxAccount> Account = ParseAccount(Text);
        if (!Account) {
            Print(u"Invalid --account (user:password:balance:tariff): "_s + WithoutPassword(Text), stderr);
            return 2;
        }
        Sandbox.AddAccount(*Account);
    }
    Sandbox.AddDemoAccount();

    // The server's threads inherit this mask, so the two signals reach only sigwait below.
    sigset_t Signals;
    sigemptyset(&Signals);
    sigaddset(&Signals, SIGINT);
    sigaddset(&Signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &Signals, nullptr);

    if (!Sandbox.Start()) {
        Print(Sandbox.ErrorText(), stderr);
        return 1;
    }
    Print(u"Sandbox listening on "_s + Sandbox.BaseUrl());
    Print(u"Namespace: "_s + Sandbox.Namespace());
    Print(u"Packet namespace: "_s + Sandbox.PacketNamespace());
    Print(u"Customer namespace: "_s + Sandbox.CustomerNamespace());
    int Received = 0;
    // The main thread never runs the Qt event loop; it blocks here until SIGINT or SIGTERM arrives
    // and then stops the server.
    sigwait(&Signals, &Received);
    Sandbox.Stop();
    Print(u"Sandbox stopped."_s);
    return 0;
}
