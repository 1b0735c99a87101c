#pragma once

class TDatabase;

// Bulk writes of a run in large transactions: Step counts one row written and commits every StepsPerCommit
// rows; what was written is committed when the object goes, also when the run ends on an error or a stop,
// as if every row had been posted on its own. Nothing is opened when the database is already inside a
// transaction of the caller.
class TBatchTransaction
{
public:
    static constexpr int StepsPerCommit = 10000;

    explicit TBatchTransaction(TDatabase &Database);
    ~TBatchTransaction();
    TBatchTransaction(const TBatchTransaction &) = delete;
    TBatchTransaction &operator=(const TBatchTransaction &) = delete;

    void Step();
    void Commit();

private:
    void Begin();

    TDatabase &FDatabase;
    bool FOpen = false;
    int FSteps = 0;
};
