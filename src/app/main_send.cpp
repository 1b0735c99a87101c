// pelicast-send: sends one message through the configured operator (or the embedded sandbox) and
// shows what the operator answered. A small tool for trying out an account and a deployment.

#include "app/OperatorEnvironment.h"
#include "core/Startup.h"
#include "sandbox/OperatorSandbox.h"
#include "sending/Sender.h"
#include "sending/SmsErrors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <chrono>
#include <thread>

using namespace Qt::Literals::StringLiterals;

// Sends one SMS from the command line and prints what the gateway reports. The options are parsed,
// the operator environment is opened from the deployment file and the gateway properties are
// filled from the options. A TSender is then initialised, asked for balance and tariff, made to
// send, asked for the balance again, polled for delivery and finalised, in that order. An
// ESMSException from any of those steps goes to standard error with exit code 1, a deployment that
// fails to open gives 2, and success gives 0.
int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    QCoreApplication::setApplicationName(u"pelicast-send"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(PELICAST_VERSION));
    InitializeHelpers();

    QCommandLineParser Parser;
    Parser.setApplicationDescription(u"Sends one SMS through the operator and reports the answer."_s);
    Parser.addHelpOption();
    Parser.addVersionOption();
    Parser.addOptions({
        {u"login"_s, u"Gateway user name (the sandbox's demo account by default)."_s, u"name"_s},
        {u"password"_s, u"Gateway password."_s, u"password"_s},
        {u"address"_s, u"Sender address."_s, u"address"_s, u"TESTSMS"_s},
        {u"phone"_s, u"Recipient phone number."_s, u"phone"_s, u"+79001234567"_s},
        {u"text"_s, u"Message text."_s, u"text"_s, u"Привет от Pelicast!"_s},
        {u"proxy"_s, u"Proxy server, host:port."_s, u"proxy"_s},
        {u"deployment"_s, u"Deployment file to use."_s, u"file"_s},
        {u"wait-delivery"_s, u"Seconds to wait for the delivery state."_s, u"seconds"_s, u"0"_s},
    });
    // QCommandLineParser::process ends the program itself on --help, --version or an unknown
    // option, so nothing after it runs in those cases.
    Parser.process(Application);

    QTextStream Out(stdout);
    QTextStream Err(stderr);
    TOperatorEnvironment Operator;
    QString ErrorText;
    if (!Operator.Open(Parser.value(u"deployment"_s), &ErrorText)) {
        Err << ErrorText << Qt::endl;
        return 2;
    }
    if (Operator.UsesSandbox())
        Out << Operator.SandboxNotice() << Qt::endl;

    TSMSGatewayProperties Properties;
    // Without --login, both name and password come from the sandbox demo account and --password is
    // ignored; with --login but no --password, the password is empty.
    Properties.UserName =
        Parser.isSet(u"login"_s) ? Parser.value(u"login"_s) : QString::fromLatin1(TOperatorSandbox::DemoUserName);
    Properties.Password =
        Parser.isSet(u"login"_s) ? Parser.value(u"password"_s) : QString::fromLatin1(TOperatorSandbox::DemoPassword);
    Properties.Address = Parser.value(u"address"_s);
    Properties.Proxy = Parser.value(u"proxy"_s);

    TSender Sender(Operator.Deployment());
    try {
        Sender.Initialize(Properties);
        Out << "Balance: " << Sender.GetRoubleBalance().ToString2()
            << ", price of one part: " << Sender.GetTariff().ToString2() << Qt::endl;
        int SentCount = 0;
        QString MessageId;
        Sender.SendRoubleMessage(Parser.value(u"text"_s), Parser.value(u"phone"_s), SentCount, MessageId);
        Out << "Sent " << SentCount << " part(s), message " << MessageId << Qt::endl;
        // Printed again after sending, so its difference from the first balance line shows what
        // the message took.
        Out << "Balance: " << Sender.GetRoubleBalance().ToString2() << Qt::endl;
        // toInt gives 0 for text that is not a number, so a bad value means a single status check
        // and no waiting.
        const int WaitSeconds = Parser.value(u"wait-delivery"_s).toInt();
        bool Delivered = Sender.GetMessageStatus(MessageId);
        // Two checks per second: --wait-delivery 3 allows at most 6 further checks, about 3
        // seconds, and the loop stops at the first delivered answer.
        for (int I = 0; I < WaitSeconds * 2 && !Delivered; ++I) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            Delivered = Sender.GetMessageStatus(MessageId);
        }
        Out << "Delivered: " << (Delivered ? "yes" : "not yet") << Qt::endl;
        // Reached only when nothing above threw; the error path returns without finalising.
        Sender.Finalize();
    } catch (const ESMSException &Error) {
        Err << "Error: " << Error.Message() << Qt::endl;
        return 1;
    }
    return 0;
}
