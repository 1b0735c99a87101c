/*
 * Builds the list of candidate modem ports. The serial ports Qt enumerates are listed once each
 * and sorted by NaturalLess. Each trimmed extra port that is not already present is then appended,
 * in the order given and unsorted.
 */
#include "modem/ComPorts.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace {

// Natural order: runs of digits compare by value, so "ttyS2" comes before "ttyS10".
bool NaturalLess(const QString &A, const QString &B)
{
    qsizetype I = 0;
    qsizetype J = 0;
    while (I < A.size() && J < B.size()) {
        if (A[I].isDigit() && B[J].isDigit()) {
            qsizetype EndA = I;
            qsizetype EndB = J;
            while (EndA < A.size() && A[EndA].isDigit())
                ++EndA;
            while (EndB < B.size() && B[EndB].isDigit())
                ++EndB;
            // Compare the values without converting: fewer significant digits means smaller.
            QStringView RunA = QStringView(A).mid(I, EndA - I);
            QStringView RunB = QStringView(B).mid(J, EndB - J);
            // Leading zeros are stripped down to the last digit, so "007" and "7" compare equal
            // here and the scan moves past both runs. A run of only zeros stays as "0".
            while (RunA.size() > 1 && RunA.front() == u'0')
                RunA = RunA.mid(1);
            while (RunB.size() > 1 && RunB.front() == u'0')
                RunB = RunB.mid(1);
            if (RunA.size() != RunB.size())
                return RunA.size() < RunB.size();
            if (const int Order = RunA.compare(RunB); Order != 0)
                return Order < 0;
            I = EndA;
            J = EndB;
            continue;
        }
        if (A[I] != B[J])
            return A[I] < B[J];
        ++I;
        ++J;
    }
    // Reached when one string runs out. The string with fewer characters left is smaller, so "COM"
    // sorts before "COM1". Equal strings give false, as std::sort needs from a strict ordering.
    return A.size() - I < B.size() - J;
}

} // namespace

void GetComPorts(QStringList &List, const QStringList &ExtraPorts)
{
    List.clear();
    const QList<QSerialPortInfo> Ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &Port : Ports) {
        if (!List.contains(Port.systemLocation()))
            List.append(Port.systemLocation());
    }
    std::sort(List.begin(), List.end(), NaturalLess);

    for (const QString &Entry : ExtraPorts) {
        const QString Port = Entry.trimmed();
        // Matching here ignores letter case, so an extra entry that differs only in case from a
        // listed port is not added again.
        if (!Port.isEmpty() && !List.contains(Port, Qt::CaseInsensitive))
            List.append(Port);
    }
}
