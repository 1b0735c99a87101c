/*
 * Connects TGSMModem to a serial port and a trace log. The driver's callbacks are bound here:
 * commands are written to the port, and WaitForData reads the port into the driver.
 * Connect(Properties) derives the line settings and autodetects the port if none is named. It then
 * opens the trace log, probes the port in OpenPort with AT and AT+CMGF=0, and configures the modem
 * in InitModem. Disconnect undoes this in reverse, and it closes the port and the log even when a
 * step fails. SendSms brackets each send with the stop flags, so StopSending from another thread
 * only takes effect during a send.
 */
#include "modem/ModemConnection.h"

#include "core/Exception.h"
#include "core/Platform.h"
#include "modem/ComPorts.h"
#include "sending/SmsErrors.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

QString MessageOf(const std::exception &Error)
{
    if (const auto *Own = dynamic_cast<const Exception *>(&Error))
        return Own->Message();
    return QString::fromLocal8Bit(Error.what());
}

QString ProgramName()
{
    if (!QCoreApplication::instance())
        return u"pelicast"_s;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

bool ContainsOk(const QString &Response)
{
    return Response.contains(u"OK"_s);
}

} // namespace

TSerialSettings SerialSettingsFrom(const TGSMModemProperties &Properties)
{
    static constexpr int KnownRates[] = {75,     110,    134,    150,    300,    600,   1200,  1800,
                                         2400,   4800,   7200,   9600,   14400,  19200, 38400, 57600,
                                         115200, 128000, 230400, 256000, 460800, 921600};
    TSerialSettings Settings;
    // A baud rate missing from this list, such as 1000, is not passed to the port and the
    // TSerialSettings default stays in place.
    if (std::find(std::begin(KnownRates), std::end(KnownRates), Properties.BaudRate) != std::end(KnownRates))
        Settings.BaudRate = Properties.BaudRate;
    Settings.Parity = Properties.Parity == 1   ? QSerialPort::EvenParity
                      : Properties.Parity == 2 ? QSerialPort::OddParity
                                               : QSerialPort::NoParity;
    Settings.FlowControl = Properties.FlowControl == 1   ? QSerialPort::SoftwareControl
                           : Properties.FlowControl == 2 ? QSerialPort::HardwareControl
                                                         : QSerialPort::NoFlowControl;
    return Settings;
}

TModemConnection::TModemConnection(QStringList ExtraPorts, const TModemConnectionTiming &Timing)
    : FExtraPorts(std::move(ExtraPorts))
    , FTiming(Timing)
    , FGSMModem(Timing.Driver)
{
    // Commands go to the port, driver log lines go to the trace log, and the driver's waits read
    // the port.
    FGSMModem.OnSendCommand = [this](const QString &Command) { SendCommand(Command); };
    FGSMModem.OnWriteToLog = [this](const QString &LogString, bool) { WriteTrace(LogString); };
    FGSMModem.OnWaitForData = [this](int Milliseconds) { WaitForData(Milliseconds); };
}

TModemConnection::~TModemConnection()
{
    // No AT command is sent here: the port is dropped without FinalizeModem.
    DropPort();
    CloseLogFile(FTraceLog);
}

QString TModemConnection::PortText(const char *Format) const
{
    QString Text = Translate(Format);
    // Only the first "%s" is replaced by the port name. Formats come from TranslateLater and are
    // translated here.
    const qsizetype At = Text.indexOf(u"%s"_s);
    if (At >= 0)
        Text.replace(At, 2, FPortName);
    return Text;
}

void TModemConnection::CheckPortOpen() const
{
    // An empty name means no port was named or found. Otherwise the port has a name but is not
    // open.
    if (FPortName.isEmpty())
        throw ESMSFinalFatalException(Translate("Подходящее устройство не найдено"));
    if (!IsPortOpen())
        throw ESMSFinalFatalException(PortText(TranslateLater("Невозможно подключиться к устройству (%s)")));
}

void TModemConnection::DropPort()
{
    if (FPort) {
        if (FPort->isOpen())
            FPort->close();
        FPort.reset();
    }
}

void TModemConnection::SendCommand(const QString &Command)
{
    CheckPortOpen();
    // Commands and PDUs are ASCII.
    const QByteArray Bytes = Command.toLatin1();
    bool Written = FPort->write(Bytes) == Bytes.size();
    // Nothing leaves the port without an event loop unless we wait for it here.
    while (Written && FPort->bytesToWrite() > 0)
        Written = FPort->waitForBytesWritten(std::max(FTiming.CommandTimeoutMs, 1000));
    // Each wait allows at least one second, even when CommandTimeoutMs is shorter. A short write,
    // or a wait that times out or fails, ends as EInOutError with the port's error text.
    if (!Written)
        throw EInOutError(Translate("Не удалось записать в порт %1: %2").arg(FPortName, FPort->errorString()));
}

void TModemConnection::WaitForData(int Milliseconds)
{
    using Clock = std::chrono::steady_clock;
    // Reads whatever arrives until the deadline, tracing each chunk and appending it to the
    // driver's answer. The port is therefore only read on the thread that waits.
    const Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(Milliseconds);
    for (;;) {
        const auto Remaining = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now());
        if (!IsPortOpen()) {
            if (Remaining.count() > 0)
                std::this_thread::sleep_for(Remaining);
            return;
        }
        // Clears the error first, so the error check below reflects only this wait.
        FPort->clearError();
        // Buffered bytes are taken at once; otherwise it waits for the remaining time. With no
        // time left and nothing buffered, it falls through to the checks below and returns at the
        // deadline.
        if (FPort->bytesAvailable() > 0 || (Remaining.count() > 0 && FPort->waitForReadyRead(int(Remaining.count())))) {
            const QByteArray Data = FPort->readAll();
            if (!Data.isEmpty()) {
                // Latin-1 turns each byte into one character, matching the Latin-1 encoding in
                // SendCommand.
                const QString Text = QString::fromLatin1(Data);
                WriteTrace(u"READ\t"_s + Text);
                FGSMModem.ModemReadStr(Text);
            }
        } else if (FPort->error() != QSerialPort::NoError && FPort->error() != QSerialPort::TimeoutError) {
            // A port that fails to wait would spin: sit out the rest of the wait instead.
            const auto Rest = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now());
            if (Rest.count() > 0)
                std::this_thread::sleep_for(Rest);
            return;
        }
        // Reading goes on after a chunk until the deadline, so a 20 ms wait lasts its full 20 ms
        // even when the answer is already complete.
        if (Clock::now() >= Deadline)
            return;
    }
}

void TModemConnection::WriteTrace(const QString &Text)
{
    if (FTraceLog.IsOpen())
        WriteLogLine(FTraceLog, Text);
}

void TModemConnection::OpenTraceLog()
{
    if (!FLogFileName.isEmpty())
        OpenLogFile(FLogFileName, FTraceLog);
}

void TModemConnection::CloseTraceLog()
{
    CloseLogFile(FTraceLog);
}

void TModemConnection::Connect(const TGSMModemProperties &Properties)
{
    // Reconnecting first drops any open port and trace log. Autodetection then probes with the new
    // line settings before the trace log is reopened, so the probing is not traced.
    DropPort();
    CloseTraceLog();
    FSettings = SerialSettingsFrom(Properties);
    FLogFileName = Properties.LogFileName;
    FPortName = Properties.ComPort;
    if (FPortName.isEmpty())
        FPortName = GetAutodetectedComPort();
    Connect();
}

void TModemConnection::Connect()
{
    OpenTraceLog();
    // If opening or initialising fails, the trace log is closed before rethrowing. OpenPort drops
    // the port itself when it fails.
    try {
        WriteTrace(ProgramName() + u' ' + GetFileVersion());
        OpenPort();
        InitModem();
    } catch (...) {
        CloseTraceLog();
        throw;
    }
}

void TModemConnection::Disconnect()
{
    std::exception_ptr Error;
    // Each step is tried even if the one before it failed. The first error is rethrown only after
    // the port is dropped and the log is closed.
    if (IsPortOpen()) {
        try {
            FinalizeModem();
        } catch (...) {
            Error = std::current_exception();
        }
        try {
            ClosePort();
        } catch (...) {
            if (!Error)
                Error = std::current_exception();
        }
        DropPort();
    }
    CloseTraceLog();
    if (Error)
        std::rethrow_exception(Error);
}

void TModemConnection::OpenPort()
{
    if (FPortName.isEmpty())
        throw ESMSFinalFatalException(Translate("Подходящее устройство не найдено"));
    WriteTrace(u"Opening Com port "_s + FPortName);

    DropPort();
    FPort = std::make_unique<QSerialPort>();
    FPort->setPortName(FPortName);
    FPort->setBaudRate(FSettings.BaudRate);
    FPort->setParity(FSettings.Parity);
    FPort->setFlowControl(FSettings.FlowControl);
    FPort->setDataBits(QSerialPort::Data8);
    FPort->setStopBits(QSerialPort::OneStop);
    FPort->setReadBufferSize(BufferSize);
    if (!FPort->open(QIODevice::ReadWrite)) {
        const QString Reason = FPort->errorString();
        // FPort is reset, so a failed open leaves no port object behind.
        FPort.reset();
        throw ESMSFinalFatalException(
            Translate("Невозможно подключиться к устройству (%1): %2").arg(FPortName, Reason));
    }
    // Raise DTR and RTS as modems expect. A pseudo-terminal has no modem lines and refuses; it works all
    // the same. Under hardware flow control RTS belongs to the port.
    FPort->setDataTerminalReady(true);
    if (FSettings.FlowControl != QSerialPort::HardwareControl)
        FPort->setRequestToSend(true);
    // Clears the errors left by DTR or RTS calls that a pseudo-terminal refuses.
    FPort->clearError();
    // Whatever the device sent before we came (a greeting, answers to a former owner) is not ours.
    FPort->clear(QSerialPort::Input);

    try {
        // Waits OpenSettleMs first, reading and tracing anything that arrives. The device must
        // then answer AT with OK and accept PDU mode, or the port is rejected; autodetection
        // relies on this test.
        WaitForData(FTiming.OpenSettleMs);
        QString Response;
        FGSMModem.WriteCommandAndGetResponse(u"AT"_s, Response, FTiming.CommandTimeoutMs, true);
        if (!ContainsOk(Response))
            throw ESMSFinalFatalException(PortText(TranslateLater("Устройство (%s) не отвечает")));
        FGSMModem.WriteCommandAndGetResponse(u"AT+CMGF=0"_s, Response, FTiming.CommandTimeoutMs, true);
        if (!ContainsOk(Response))
            throw ESMSFinalFatalException(PortText(TranslateLater("Устройство (%s) не поддерживает СМС")));
    } catch (const ESMSException &) {
        DropPort();
        throw;
    } catch (const std::exception &Error) {
        try {
            WriteTrace(u"Error '"_s + MessageOf(Error) + u"' while connecting GSM modem"_s);
        } catch (const std::exception &) {
            // the original error matters more than a trace line that could not be written
        }
        DropPort();
        throw;
    }
    WriteTrace(u"Com port opened"_s);
}

void TModemConnection::InitModem()
{
    CheckPortOpen();
    try {
        QString Response;
        // Numeric result codes off, verbose texts, no echo, no Siemens "SMS sent" indications, phase 2
        // SMS, the GSM character set, full functionality. Modems that do not know one of them say
        // ERROR, which does no harm.
        static const QString Setup[] = {
            u"ATQ0"_s, u"ATV1"_s, u"ATE0"_s, u"AT^SM20=0,0"_s, u"AT+CSMS=0"_s, u"AT+CSCS=\"GSM\""_s, u"AT+CFUN=1"_s};
        // The answers are not checked, so a command the modem does not know never stops
        // initialisation.
        for (const QString &Command : Setup)
            FGSMModem.WriteCommandAndGetResponse(Command, Response, FTiming.CommandTimeoutMs, true);
        // Verbose error texts only help someone who reads the trace.
        if (FTraceLog.IsOpen())
            FGSMModem.WriteCommandAndGetResponse(u"AT+CMEE=2"_s, Response, FTiming.CommandTimeoutMs, true);
        FGSMModem.WriteCommandAndGetResponse(u"AT+CMGF=0"_s, Response, FTiming.CommandTimeoutMs, true);
        // An error here ends initialisation early, without throwing.
        if (Response.contains(u"ERROR"_s))
            return; // still usable; the storage and indication settings are skipped
        // AT+CMMS=2 keeps the link open between messages; FinalizeModem sets it back with
        // AT+CMMS=0.
        FGSMModem.WriteCommandAndGetResponse(u"AT+CMMS=2"_s, Response, FTiming.CommandTimeoutMs, true);
        FGSMModem.WriteCommandAndGetResponse(u"AT+CNMI=0,0,0,0,1"_s, Response, FTiming.CommandTimeoutMs, true);
    } catch (const ESMSException &) {
        throw;
    } catch (const std::exception &Error) {
        WriteTrace(u"Error '"_s + MessageOf(Error) + u"' while initializing GSM modem"_s);
        throw;
    }
}

void TModemConnection::FinalizeModem()
{
    CheckPortOpen();
    try {
        QString Response;
        FGSMModem.WriteCommandAndGetResponse(u"AT+CMMS=0"_s, Response, FTiming.CommandTimeoutMs, true);
    } catch (const ESMSException &) {
        throw;
    } catch (const std::exception &Error) {
        WriteTrace(u"Error '"_s + MessageOf(Error) + u"' while finalizing GSM modem"_s);
        throw;
    }
}

void TModemConnection::ClosePort()
{
    // Throws when the port is not open, so Disconnect only calls it after checking IsPortOpen.
    CheckPortOpen();
    WriteTrace(u"Closing Com port "_s + FPortName);
    DropPort();
    WriteTrace(u"Com port closed"_s);
}

void TModemConnection::SendSms(const QString &Text, const QString &Phone, bool IsFlash, int LifeTimeHours,
                               int &SentCount)
{
    // A stop asked for before this send began belongs to no send.
    FGSMModem.SetStopSending(false);
    // FSendingStarted gates StopSending, so a stop that arrives between sends is ignored.
    FSendingStarted.store(true);
    // Clears both flags on every exit, normal or by exception, so a stop meant for this send
    // cannot cancel the next one.
    struct TFinish
    {
        TModemConnection &Connection;
        ~TFinish()
        {
            Connection.FSendingStarted.store(false);
            Connection.FGSMModem.SetStopSending(false);
        }
    } Finish{*this};

    try {
        FGSMModem.SendSms(Text, Phone, IsFlash, LifeTimeHours, SentCount);
    } catch (const ESMSException &) {
        throw;
    } catch (const std::exception &Error) {
        try {
            WriteTrace(u"Error '"_s + MessageOf(Error) + u"' while sending SMS"_s);
        } catch (const std::exception &) {
            // keep the original error
        }
        throw;
    }
}

void TModemConnection::StopSending()
{
    if (FSendingStarted.load())
        FGSMModem.SetStopSending(true);
}

QString TModemConnection::GetAutodetectedComPort()
{
    QStringList Candidates;
    try {
        // FListComPorts, when set, replaces enumeration. Any failure leaves the list empty, which
        // ends in the no-port error.
        if (FListComPorts)
            FListComPorts(Candidates);
        else
            GetComPorts(Candidates, FExtraPorts);
    } catch (const std::exception &) {
        Candidates.clear();
    }
    return GetAutodetectedComPort(Candidates);
}

QString TModemConnection::GetAutodetectedComPort(const QStringList &Candidates)
{
    // OpenPort and ClosePort work on FPortName, so it is set to each candidate in turn and
    // restored on both exits. The first candidate that opens wins. Each failure adds "\r\n<port>:
    // <message>" to the final error text.
    const QString Selected = FPortName;
    QString Tried;
    for (const QString &Candidate : Candidates) {
        FPortName = Candidate;
        try {
            OpenPort();
            ClosePort();
            FPortName = Selected;
            return Candidate;
        } catch (const std::exception &Error) {
            DropPort();
            Tried += u"\r\n"_s + Candidate + u": "_s + MessageOf(Error);
        }
    }
    FPortName = Selected;
    throw ESMSFinalFatalException(Translate("Не найдено ни одного подходящего COM-порта%1").arg(Tried));
}
