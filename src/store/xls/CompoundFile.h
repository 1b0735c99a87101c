#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The streams of a compound file, the container of Excel 97-2003 workbooks (and of other old office
// files): sectors of the file chained by an allocation table, small streams in the mini stream. Every
// sector number, chain and size is checked against the file, so that a damaged container reads as
// missing, never outside the data.
class TCompoundFile
{
public:
    explicit TCompoundFile(QByteArray Data);

    // The stream of that name (compared without case) among the top-level entries; false when there is
    // none or its sectors are damaged.
    bool ReadStream(const QString &Name, QByteArray &Stream) const;

private:
    struct TEntry
    {
        QString Name;
        quint8 Type = 0;
        quint32 Left = 0;
        quint32 Right = 0;
        quint32 Child = 0;
        quint32 Start = 0;
        quint64 Size = 0;
    };

    bool ReadHeader();
    bool ReadChain(const std::vector<quint32> &Table, quint32 Start, quint64 Size, int Shift, const QByteArray &Source,
                   qint64 SourceOffset, QByteArray &Result) const;
    quint32 U32(qint64 Offset) const;

    QByteArray FData;
    bool FValid = false;
    int FSectorShift = 9;
    quint32 FMiniCutoff = 4096;
    std::vector<quint32> FFat;
    std::vector<quint32> FMiniFat;
    std::vector<TEntry> FEntries;
    QByteArray FMiniStream;
};
