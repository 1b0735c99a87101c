/*
 * Runs the reader program as a child process and turns its standard output into rows for a sheet
 * sink. Read starts it with the file name after "--" and with stdin and stderr on the null device.
 * Unless the build is sanitized, the child also gets an address-space limit and no core files. A
 * loop reads whole lines, lets a TXlsReaderOutput check their order and content, and passes each
 * row to the sink, all within one deadline. A scope guard kills and reaps a reader that is still
 * running, on every way out of Read.
 */
#include "store/XlsReaderProcess.h"

#include "core/ProgramFiles.h"
#include "store/ImportError.h"
#include "store/XlsReaderProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>

#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

// The address and thread sanitizers reserve terabytes of address space up front: a sanitized reader runs
// without the memory limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PELICAST_SANITIZED_READER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PELICAST_SANITIZED_READER
#endif
#endif

namespace {

// No row of a sheet the reader can send is longer: 256 cells of 32 767 characters, escaped.
constexpr qint64 MaxLineBytes = qint64(64) << 20;

[[noreturn]] void Damaged()
{
    // [[noreturn]] lets the Broken case of the switch in Read end without a break.
    throw EImportError(EImportError::BadFormatMessage());
}

} // namespace

QString TXlsReaderProcess::DefaultProgram()
{
    const QString Given = qEnvironmentVariable("PELICAST_XLS_READER");
    if (!Given.isEmpty())
        return Given;
    // applicationDirPath needs an application object; without one the program is empty and Read
    // reports no spreadsheet support.
    if (!QCoreApplication::instance())
        return QString();
    return HelperProgramPath(QCoreApplication::applicationDirPath(), u"pelicast-xls-reader"_s);
}

void TXlsReaderProcess::Read(const QString &FileName, TSheetSink &Sink) const
{
    if (FProgram.isEmpty())
        throw EImportError(EImportError::NoSpreadsheetSupportMessage());
    QProcess Process;
    Process.setProgram(FProgram);
    Process.setArguments({u"--"_s, FileName});
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.setStandardErrorFile(QProcess::nullDevice());
#if !defined(PELICAST_SANITIZED_READER)
    // Runs in the child before exec, so the limits bind the reader only and not this program.
    Process.setChildProcessModifier([] {
        const rlimit Memory{rlim_t(MemoryLimit), rlim_t(MemoryLimit)};
        setrlimit(RLIMIT_AS, &Memory);
        // A crash of the reader is expected now and then; it leaves no core file behind.
        const rlimit NoCore{0, 0};
        setrlimit(RLIMIT_CORE, &NoCore);
    });
#endif
    const QDeadlineTimer Deadline(FTimeLimit);
    // Set up before start, so a throw from Sink or from Damaged still stops the reader and waits
    // for it.
    const auto Stop = qScopeGuard([&Process] {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished(-1);
        }
    });
    Process.start(QIODevice::ReadOnly);
    if (!Process.waitForStarted(-1))
        throw EImportError(EImportError::NoSpreadsheetSupportMessage());

    TXlsReaderOutput Output;
    QStringList Cells;
    while (true) {
        while (Process.canReadLine()) {
            QByteArray Line = Process.readLine();
            Line.chop(1);
            switch (Output.Read(Line, Cells)) {
            case TXlsReaderOutput::TLine::Row:
                Sink.Add(Cells);
                break;
            case TXlsReaderOutput::TLine::Header:
            case TXlsReaderOutput::TLine::End:
                break;
            case TXlsReaderOutput::TLine::Broken:
                Damaged();
            }
        }
        // The unread rest has no "\n" yet; once it passes MaxLineBytes it is longer than any row
        // can be, and buffering stops there.
        if (Process.bytesAvailable() > MaxLineBytes)
            Damaged();
        if (Process.state() == QProcess::NotRunning)
            break;
        const qint64 Left = Deadline.remainingTime();
        if (Left == 0)
            Damaged();
        // Waits a second at most, so the deadline is checked again even while the reader sends
        // nothing.
        Process.waitForReadyRead(int(std::min<qint64>(Left, 1000)));
    }
    if (Process.bytesAvailable() > 0 || Process.exitStatus() != QProcess::NormalExit)
        Damaged();
    // Rows read before this exit have already reached Sink.
    if (Process.exitCode() == XlsReaderTooManyColumns)
        throw EImportError(TooManyColumnsMessage());
    if (Process.exitCode() != XlsReaderDone || !Output.Complete())
        Damaged();
}
