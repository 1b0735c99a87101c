#pragma once

#include <QString>

#include <memory>

// The lock that keeps two program instances of the same user from mailing the same group of the same
// database folder at once. It is an abstract local socket name, so the system drops it when the holding
// process ends in any way (a crashed instance never blocks the group), and no file is left behind.
class TGroupLock
{
public:
    ~TGroupLock();
    TGroupLock(const TGroupLock &) = delete;
    TGroupLock &operator=(const TGroupLock &) = delete;

    // The identity of the lock: the data folder with a trailing separator and "/" for every "\", the table
    // name and a fixed suffix.
    static QString LockIdentity(const QString &DataFolder, const QString &TableName);

private:
    friend std::unique_ptr<TGroupLock> AcquireGroupLock(const QString &TableName, const QString &DataFolder);
    explicit TGroupLock(int Handle);

    int FHandle = -1;
};

// Takes the lock of the group table in the data folder (DataFolder() when empty); nothing when another
// holder, in this process or another one, has it.
std::unique_ptr<TGroupLock> AcquireGroupLock(const QString &TableName, const QString &DataFolder = QString());
// Releases the lock; releasing nothing is allowed.
void ReleaseGroupLock(std::unique_ptr<TGroupLock> &Lock);
