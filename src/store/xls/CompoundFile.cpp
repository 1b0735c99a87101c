/*
 * Parses an OLE compound file held in memory and reads named streams out of it. The constructor
 * checks the header and builds the sector allocation table from the header's list plus any chain
 * of extension sectors. It then reads the directory and, when the root has a mini stream, that
 * stream and its own allocation table. ReadStream searches the root's children for a matching
 * stream entry and copies its sectors with ReadChain, from either the mini stream or the file.
 * Every offset, chain and count is checked against the data's size, so a broken file either marks
 * itself invalid or makes ReadStream return false.
 */
#include "store/xls/CompoundFile.h"

#include <QtEndian>

#include <set>

namespace {

// Markers used in chains and directory links; numbers above MaxSector are never sectors.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr quint32 MaxSector = 0xFFFFFFFA;
constexpr int HeaderSize = 512;
constexpr int HeaderDifatEntries = 109;
constexpr int EntrySize = 128;
constexpr int MiniShift = 6;

constexpr quint8 StreamEntry = 2;
constexpr quint8 RootEntry = 5;

} // namespace

TCompoundFile::TCompoundFile(QByteArray Data)
    : FData(std::move(Data))
{
    FValid = ReadHeader();
}

quint32 TCompoundFile::U32(qint64 Offset) const
{
    return qFromLittleEndian<quint32>(FData.constData() + Offset);
}

// Reads Size bytes along a chain of 2^Shift-byte sectors, where sector N starts at SourceOffset +
// (N << Shift) in Source.
bool TCompoundFile::ReadChain(const std::vector<quint32> &Table, quint32 Start, quint64 Size, int Shift,
                              const QByteArray &Source, qint64 SourceOffset, QByteArray &Result) const
{
    Result.clear();
    const qint64 SectorSize = qint64(1) << Shift;
    // A chain visits each sector once at most: anything longer runs in a circle.
    const qint64 MaxSectors = qint64(Table.size());
    // More bytes than the table's sectors can hold cannot be a chain: 3 sectors of 512 bytes hold
    // 1536 bytes at most.
    if (Size > quint64(MaxSectors) * quint64(SectorSize))
        return false;
    Result.reserve(qsizetype(Size));
    quint32 Sector = Start;
    // Only as many sectors as Size needs are followed, so the end marker is never read; a marker
    // met earlier fails the check on Table.size().
    for (qint64 Count = 0; quint64(Result.size()) < Size; ++Count) {
        if (Sector >= Table.size() || Count >= MaxSectors)
            return false;
        const qint64 Offset = SourceOffset + (qint64(Sector) << Shift);
        // The last sector is read in part: 1000 bytes in 512-byte sectors are taken as 512, then
        // 488.
        const qint64 Wanted = std::min<qint64>(SectorSize, qint64(Size) - Result.size());
        if (Offset < 0 || Offset + Wanted > Source.size())
            return false;
        Result.append(Source.constData() + Offset, Wanted);
        Sector = Table[Sector];
    }
    return true;
}

bool TCompoundFile::ReadHeader()
{
    if (FData.size() < HeaderSize || !FData.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return false;
    const auto U16 = [this](qint64 Offset) { return qFromLittleEndian<quint16>(FData.constData() + Offset); };
    const quint16 Major = U16(0x1A);
    FSectorShift = U16(0x1E);
    // Only version 3 with 512-byte sectors or version 4 with 4096-byte sectors, byte order FFFE
    // and 64-byte mini sectors are accepted.
    if (U16(0x1C) != 0xFFFE || !((Major == 3 && FSectorShift == 9) || (Major == 4 && FSectorShift == 12)) ||
        U16(0x20) != MiniShift)
        return false;
    const qint64 SectorSize = qint64(1) << FSectorShift;
    // Sectors the file holds, the header's place counted as one.
    const qint64 Sectors = (qint64(FData.size()) + SectorSize - 1) / SectorSize - 1;
    const auto InFile = [&](quint32 Sector) { return Sector <= MaxSector && qint64(Sector) < Sectors; };
    const quint32 FatSectors = U32(0x2C);
    const quint32 FirstDirectory = U32(0x30);
    FMiniCutoff = U32(0x38);
    const quint32 FirstMiniFat = U32(0x3C);
    const quint32 MiniFatSectors = U32(0x40);
    quint32 Difat = U32(0x44);
    // Counts larger than the file can hold are refused before they size any loop.
    if (qint64(FatSectors) > Sectors || qint64(MiniFatSectors) > Sectors)
        return false;

    // The sectors of the allocation table: the first 109 in the header, the others in a chain of their own.
    std::vector<quint32> FatList;
    for (int I = 0; I < HeaderDifatEntries && FatList.size() < FatSectors; ++I)
        FatList.push_back(U32(0x4C + 4 * I));
    // The last word of a DIFAT sector links to the next one, leaving 127 entries per sector at 512
    // bytes.
    const qint64 PerDifat = SectorSize / 4 - 1;
    for (qint64 Hops = 0; FatList.size() < FatSectors; ++Hops) {
        // More hops than there are sectors means the chain runs in a circle.
        if (!InFile(Difat) || Hops > Sectors)
            return false;
        const qint64 Offset = (qint64(Difat) + 1) * SectorSize;
        if (Offset + SectorSize > FData.size())
            return false;
        for (qint64 I = 0; I < PerDifat && FatList.size() < FatSectors; ++I)
            FatList.push_back(U32(Offset + 4 * I));
        Difat = U32(Offset + 4 * PerDifat);
    }
    FFat.reserve(FatList.size() * std::size_t(SectorSize / 4));
    for (const quint32 Sector : FatList) {
        if (!InFile(Sector))
            return false;
        const qint64 Offset = (qint64(Sector) + 1) * SectorSize;
        if (Offset + SectorSize > FData.size())
            return false;
        for (qint64 I = 0; I < SectorSize / 4; ++I)
            FFat.push_back(U32(Offset + 4 * I));
    }
    // Only sectors in the file can be read.
    if (qint64(FFat.size()) > Sectors)
        FFat.resize(std::size_t(Sectors));

    // The directory: its chain is as long as it is, whatever its size.
    QByteArray Directory;
    {
        quint32 Sector = FirstDirectory;
        // The chain is followed to its end marker within ReadChain's bound; any other marker, or a
        // loop, fails the file.
        for (qint64 Count = 0; Sector != EndOfChain; ++Count) {
            if (Sector >= FFat.size() || Count >= qint64(FFat.size()))
                return false;
            const qint64 Offset = (qint64(Sector) + 1) * SectorSize;
            if (Offset + SectorSize > FData.size())
                return false;
            Directory.append(FData.constData() + Offset, SectorSize);
            Sector = FFat[Sector];
        }
    }
    for (qint64 Offset = 0; Offset + EntrySize <= Directory.size(); Offset += EntrySize) {
        const char *Raw = Directory.constData() + Offset;
        TEntry Entry;
        const quint16 NameBytes = qFromLittleEndian<quint16>(Raw + 0x40);
        // The byte count includes the terminating zero, so 16 bytes are 7 characters; any other
        // count leaves the name empty.
        if (NameBytes >= 2 && NameBytes <= 64 && NameBytes % 2 == 0)
            Entry.Name = QString::fromUtf16(reinterpret_cast<const char16_t *>(Raw), NameBytes / 2 - 1);
        Entry.Type = quint8(Raw[0x42]);
        Entry.Left = qFromLittleEndian<quint32>(Raw + 0x44);
        Entry.Right = qFromLittleEndian<quint32>(Raw + 0x48);
        Entry.Child = qFromLittleEndian<quint32>(Raw + 0x4C);
        Entry.Start = qFromLittleEndian<quint32>(Raw + 0x74);
        Entry.Size = qFromLittleEndian<quint64>(Raw + 0x78);
        // Version 3 files may leave garbage in the high half of the size.
        if (Major == 3)
            Entry.Size &= 0xFFFFFFFF;
        FEntries.push_back(std::move(Entry));
    }
    // ReadStream starts from entry 0's child.
    if (FEntries.empty() || FEntries[0].Type != RootEntry)
        return false;

    // The mini stream and its allocation table, for streams smaller than the cut-off. A file without small
    // streams has neither.
    if (FEntries[0].Size > 0) {
        // The root's own chain in the main table is the mini stream.
        if (!ReadChain(FFat, FEntries[0].Start, FEntries[0].Size, FSectorShift, FData, SectorSize, FMiniStream))
            return false;
        QByteArray Table;
        if (!ReadChain(FFat, FirstMiniFat, quint64(MiniFatSectors) * quint64(SectorSize), FSectorShift, FData,
                       SectorSize, Table))
            return false;
        const qint64 MiniSectors = qint64(FMiniStream.size()) >> MiniShift;
        // Only entries for sectors inside the mini stream are kept: a 640-byte mini stream keeps
        // 10.
        for (qint64 I = 0; I + 4 <= Table.size() && qint64(FMiniFat.size()) < MiniSectors; I += 4)
            FMiniFat.push_back(qFromLittleEndian<quint32>(Table.constData() + I));
    }
    return true;
}

bool TCompoundFile::ReadStream(const QString &Name, QByteArray &Stream) const
{
    Stream.clear();
    if (!FValid)
        return false;
    // The root's children form a tree through their left and right siblings.
    std::set<quint32> Seen;
    // A stack and a seen set walk the sibling tree, so looping links end and a deep tree needs no
    // recursion.
    std::vector<quint32> Pending{FEntries[0].Child};
    while (!Pending.empty()) {
        const quint32 Index = Pending.back();
        Pending.pop_back();
        if (Index == NoStream || Index >= FEntries.size() || !Seen.insert(Index).second)
            continue;
        const TEntry &Entry = FEntries[Index];
        Pending.push_back(Entry.Left);
        Pending.push_back(Entry.Right);
        // Only stream entries directly below the root can match, with names compared
        // case-insensitively.
        if (Entry.Type != StreamEntry || Entry.Name.compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        // Small streams are read from the mini stream in 64-byte sectors, and the others from the
        // file after the header sector.
        if (Entry.Size < FMiniCutoff)
            return ReadChain(FMiniFat, Entry.Start, Entry.Size, MiniShift, FMiniStream, 0, Stream);
        return ReadChain(FFat, Entry.Start, Entry.Size, FSectorShift, FData, qint64(1) << FSectorShift, Stream);
    }
    return false;
}
