/*
 * File helpers for import and export tests. WriteBytes replaces a file's content and throws
 * std::runtime_error when it cannot. ReadBytes returns the content, or an empty array when the
 * file cannot be opened.
 */
#pragma once

#include "tests/support/ScriptedInteraction.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <deque>

// Writes Data into the file, replacing it.
inline void WriteBytes(const QString &FileName, const QByteArray &Data)
{
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Data) != Data.size())
        throw std::runtime_error("cannot write test file");
}

inline QByteArray ReadBytes(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray();
    return File.readAll();
}
