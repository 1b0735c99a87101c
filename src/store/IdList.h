#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// The ordered identifiers of the rows of a view. Either read whole at once, or read as far as they are
// used: the count comes from the engine's quick row count, the identifiers follow chunk by chunk through a
// loader ("the next Limit identifiers after AfterId"), so that opening a group of a million contacts and
// showing its first rows does not read a million identifiers first.
class TIdList
{
public:
    // Limit -1: all the identifiers after AfterId.
    using TLoader = std::function<std::vector<qint64>(qint64 AfterId, qsizetype Limit)>;

    static constexpr qsizetype FirstChunk = 4096;

    void Assign(std::vector<qint64> Ids);
    // Count rows, the first of them read at once and the rest through Loader when asked for.
    void AssignLazily(qsizetype Count, TLoader Loader);
    // The Count identifiers First, First + 1, ...: a table that never lost a row. Nothing is read; positions
    // are worked out, so that the last row of a million is reached at once. A change makes them a list.
    void AssignRange(qint64 First, qsizetype Count);
    void Clear();

    // The number of rows. While not all are read it is the count given; it becomes exact once the loader
    // reaches the end (rows deleted meanwhile by another writer make it shrink then).
    qsizetype Count() const { return FCount; }
    bool IsEmpty() const { return FCount == 0; }
    // The identifier at Position (0 <= Position < Count()); a position past the rows that really exist gives
    // the last one.
    qint64 At(qsizetype Position) const;
    // The position of the first identifier not below Id (Count() when there is none).
    qsizetype LowerBound(qint64 Id) const;
    // The position of Id, -1 when the list does not hold it.
    qsizetype Find(qint64 Id) const;
    // Reads everything that is not read yet.
    void LoadAll() const;

    void Erase(qsizetype Position);
    // Inserts Id at its place; returns its position.
    qsizetype Insert(qint64 Id);

private:
    void LoadThrough(qsizetype Position) const;
    // The next chunk, or with All everything left in one go.
    void LoadMore(bool All = false) const;

    // A range of identifiers becomes the list it stands for.
    void Materialize() const;

    mutable std::vector<qint64> FIds; // the first ones, in order
    mutable bool FRange = false;      // FIds is empty and the identifiers are FFirst + position
    qint64 FFirst = 0;
    mutable qsizetype FCount = 0;
    mutable bool FComplete = true;
    TLoader FLoader;
};
