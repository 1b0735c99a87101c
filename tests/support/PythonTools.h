#pragma once

#include <QProcess>
#include <QString>

// The Python that can import Module: the system's (where Debian's python3-* packages go) or the one first on
// the path; empty when neither can. Tests check what the program writes or reads with such independent
// readers and skip that check without one.
inline QString PythonWith(const QString &Module)
{
    for (const QString &Python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess Process;
        Process.start(Python, {QStringLiteral("-c"), QStringLiteral("import ") + Module});
        if (Process.waitForFinished(30000) && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0)
            return Python;
    }
    return QString();
}
