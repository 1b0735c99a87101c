/*
 * Holds the sorted row identifiers of a view in one of three forms: a full vector (Assign), a
 * vector filled chunk by chunk through a loader (AssignLazily), or an arithmetic range with no
 * storage (AssignRange). Reads load only as far as they need through LoadThrough and LoadMore.
 * Erase and Insert first turn a range into a vector with Materialize. FIds, FRange, FCount and
 * FComplete are mutable so that const reads can load.
 */
#include "store/IdList.h"

#include <algorithm>
#include <limits>
#include <numeric>

void TIdList::Assign(std::vector<qint64> Ids)
{
    FRange = false;
    FIds = std::move(Ids);
    FCount = qsizetype(FIds.size());
    FComplete = true;
    FLoader = nullptr;
}

void TIdList::AssignLazily(qsizetype Count, TLoader Loader)
{
    FRange = false;
    FIds.clear();
    FCount = Count;
    FComplete = false;
    FLoader = std::move(Loader);
    // The first chunk is read at once, so FIds holds up to FirstChunk identifiers right after this
    // call.
    LoadMore();
}

void TIdList::AssignRange(qint64 First, qsizetype Count)
{
    FIds.clear();
    // shrink_to_fit frees the memory of the previous list, since a range stores nothing.
    FIds.shrink_to_fit();
    FRange = true;
    FFirst = First;
    FCount = std::max<qsizetype>(0, Count);
    FComplete = true;
    FLoader = nullptr;
}

void TIdList::Materialize() const
{
    if (!FRange)
        return;
    FIds.resize(std::size_t(FCount));
    // Example: First 10 and Count 3 give {10, 11, 12}.
    std::iota(FIds.begin(), FIds.end(), FFirst);
    FRange = false;
}

void TIdList::Clear()
{
    Assign({});
    FIds.shrink_to_fit();
}

void TIdList::LoadMore(bool All) const
{
    if (FComplete)
        return;
    // Chunks grow with what was read, so that walking everything takes few queries.
    const qsizetype Limit = All ? -1 : std::max(FirstChunk, qsizetype(FIds.size()));
    // With nothing read yet, the smallest qint64 stands for "from the start".
    const std::vector<qint64> More = FLoader(FIds.empty() ? std::numeric_limits<qint64>::min() : FIds.back(), Limit);
    FIds.insert(FIds.end(), More.begin(), More.end());
    // A chunk shorter than asked for means the end was reached, and the count becomes exact; until
    // then the count is only raised, never lowered.
    if (All || qsizetype(More.size()) < Limit) {
        FComplete = true;
        FCount = qsizetype(FIds.size());
    } else
        FCount = std::max(FCount, qsizetype(FIds.size()));
}

void TIdList::LoadThrough(qsizetype Position) const
{
    while (!FComplete && Position >= qsizetype(FIds.size()))
        LoadMore();
}

void TIdList::LoadAll() const
{
    Materialize();
    LoadMore(true);
}

qint64 TIdList::At(qsizetype Position) const
{
    if (FRange)
        return FCount == 0 ? 0 : FFirst + std::clamp<qsizetype>(Position, 0, FCount - 1);
    LoadThrough(Position);
    // An empty list gives 0, and a position past the end gives the last identifier read.
    if (FIds.empty())
        return 0;
    return FIds[std::size_t(std::clamp<qsizetype>(Position, 0, qsizetype(FIds.size()) - 1))];
}

qsizetype TIdList::LowerBound(qint64 Id) const
{
    if (FRange)
        return qsizetype(std::clamp<qint64>(Id - FFirst, 0, FCount));
    // Chunks are read until the last one read reaches Id, so lower_bound sees every identifier
    // that could come before it.
    while (!FComplete && (FIds.empty() || FIds.back() < Id))
        LoadMore();
    return qsizetype(std::lower_bound(FIds.begin(), FIds.end(), Id) - FIds.begin());
}

qsizetype TIdList::Find(qint64 Id) const
{
    if (FRange)
        return Id >= FFirst && Id - FFirst < FCount ? qsizetype(Id - FFirst) : -1;
    const qsizetype Position = LowerBound(Id);
    return Position < qsizetype(FIds.size()) && FIds[std::size_t(Position)] == Id ? Position : -1;
}

void TIdList::Erase(qsizetype Position)
{
    Materialize();
    LoadThrough(Position);
    // Positions outside the list are ignored.
    if (Position < 0 || Position >= qsizetype(FIds.size()))
        return;
    FIds.erase(FIds.begin() + Position);
    --FCount;
}

qsizetype TIdList::Insert(qint64 Id)
{
    // A row added after the last of a range keeps it a range.
    if (FRange && Id == FFirst + FCount)
        return FCount++;
    if (FRange && Find(Id) >= 0)
        return Find(Id);
    // Rows beyond the part read are read when they are reached; a new row may be there already.
    LoadAll();
    const auto It = std::lower_bound(FIds.begin(), FIds.end(), Id);
    // An identifier already held is not inserted again; its position is returned.
    if (It != FIds.end() && *It == Id)
        return qsizetype(It - FIds.begin());
    const auto Inserted = FIds.insert(It, Id);
    ++FCount;
    return qsizetype(Inserted - FIds.begin());
}
