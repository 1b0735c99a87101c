#pragma once

// What the store benchmarks share: timing, the sqlite3 shell as the baseline on the same file, the resident
// memory, and the line each comparison prints.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

inline double Milliseconds(const std::function<void()> &Work)
{
    const auto Start = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

// The resident memory of this process, in kB.
inline qint64 ResidentKb()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmRSS:"))
            return Line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Runs the sqlite3 shell on the file with Script on its standard input (dot commands and SQL); returns its
// time in ms and, when Output is given, what it printed (otherwise the output goes to /dev/null). A failing
// shell ends the benchmark.
inline double Shell(const QString &DatabaseFile, const QString &Script, QByteArray *Output = nullptr)
{
    QProcess Process;
    if (!Output)
        Process.setStandardOutputFile(QProcess::nullDevice());
    const double Time = Milliseconds([&] {
        Process.start(QStringLiteral("sqlite3"), {DatabaseFile});
        Process.write(Script.toUtf8());
        Process.closeWriteChannel();
        Process.waitForFinished(-1);
    });
    if (Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", Process.readAllStandardError().constData());
        std::exit(1);
    }
    if (Output)
        *Output = Process.readAllStandardOutput().trimmed();
    return Time;
}

// One comparison: our time, the shell's, the ratio and whether the goal is met. A negative Goal is an
// absolute limit in ms for our time instead of a ratio; 0 means no goal.
inline void PrintRow(const char *What, double Ours, double TheShell, double Goal, const char *GoalText)
{
    const double Ratio = Ours / TheShell;
    std::printf("%-38s %9.1f ms   shell %9.1f ms   ratio %5.2f   goal %s: %s\n", What, Ours, TheShell, Ratio, GoalText,
                Goal == 0                                    ? "-"
                : (Goal > 0 ? Ratio <= Goal : Ours <= -Goal) ? "met"
                                                             : "MISSED");
}
