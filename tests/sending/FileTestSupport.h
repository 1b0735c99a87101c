/*
 * Helpers for the sending tests: gtest printers that show Qt strings as UTF-8, an encoder that
 * turns text into input-file bytes in each supported encoding with an optional byte-order mark,
 * and whole-file write and read helpers.
 */
#pragma once

#include "sending/InputFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

#include <gtest/gtest.h>
#include <ostream>

// Lets failure messages show Qt texts as readable UTF-8.
inline void PrintTo(const QString &Text, std::ostream *Stream)
{
    *Stream << '"' << Text.toUtf8().toStdString() << '"';
}

// Quotes each item and puts a comma and a newline between items.
inline void PrintTo(const QStringList &List, std::ostream *Stream)
{
    *Stream << '{';
    for (qsizetype I = 0; I < List.size(); ++I)
        *Stream << (I > 0 ? ",\n " : "") << '"' << List[I].toUtf8().toStdString() << '"';
    *Stream << '}';
}

// Text in one of the encodings input files come in, with the byte-order mark of that encoding when Bom.
inline QByteArray EncodeText(const QString &Text, TTextEncoding Encoding, bool Bom)
{
    // UTF-8 with its mark is the default; Windows-1251 clears the mark, so Bom adds nothing there.
    const char *Name = "UTF-8";
    QByteArray Mark = QByteArrayLiteral("\xEF\xBB\xBF");
    switch (Encoding) {
    case TTextEncoding::Utf8:
        break;
    case TTextEncoding::Utf16LE:
        Name = "UTF-16LE";
        Mark = QByteArrayLiteral("\xFF\xFE");
        break;
    case TTextEncoding::Utf16BE:
        Name = "UTF-16BE";
        Mark = QByteArrayLiteral("\xFE\xFF");
        break;
    case TTextEncoding::Windows1251:
        Name = "windows-1251";
        Mark.clear();
        break;
    }
    QStringEncoder Encoder(Name);
    // These checks are non-fatal: a bad encoder name or a character the encoding cannot hold fails
    // the caller's test.
    EXPECT_TRUE(Encoder.isValid());
    QByteArray Bytes = Encoder.encode(Text);
    EXPECT_FALSE(Encoder.hasError());
    return Bom ? Mark + Bytes : Bytes;
}

// Returns false if the file fails to open or takes fewer bytes than given; a nonzero ModifiedNs is
// then passed to SetFileModifiedNs, and its result is returned.
inline bool WriteBytes(const QString &FileName, const QByteArray &Bytes, qint64 ModifiedNs = 0)
{
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Bytes) != Bytes.size())
        return false;
    File.close();
    return ModifiedNs == 0 || SetFileModifiedNs(FileName, ModifiedNs);
}

inline QByteArray ReadBytes(const QString &FileName)
{
    QFile File(FileName);
    // A file that cannot be opened reads as an empty array.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}
