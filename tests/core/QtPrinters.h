#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Lets failure messages show Qt texts as readable UTF-8 instead of raw bytes.
inline void PrintTo(const QString &Text, std::ostream *Stream)
{
    *Stream << '"' << Text.toUtf8().toStdString() << '"';
}

inline void PrintTo(const QStringList &List, std::ostream *Stream)
{
    *Stream << '{';
    for (qsizetype I = 0; I < List.size(); ++I) {
        if (I > 0)
            *Stream << ", ";
        PrintTo(List[I], Stream);
    }
    *Stream << '}';
}
