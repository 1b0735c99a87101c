#include "runs/BatchTransaction.h"

#include "store/Database.h"

using namespace Qt::Literals::StringLiterals;

TBatchTransaction::TBatchTransaction(TDatabase &Database)
    : FDatabase(Database)
{
    Begin();
}

TBatchTransaction::~TBatchTransaction()
{
    try {
        Commit();
    } catch (...) {
        // The engine rolls the open transaction back when the commit fails; nothing else to do here.
    }
}

void TBatchTransaction::Begin()
{
    if (FDatabase.InTransaction())
        return;
    FDatabase.Execute(u"BEGIN IMMEDIATE"_s);
    FOpen = true;
    FSteps = 0;
}

void TBatchTransaction::Step()
{
    if (++FSteps < StepsPerCommit || !FOpen)
        return;
    Commit();
    Begin();
}

void TBatchTransaction::Commit()
{
    if (!FOpen)
        return;
    FOpen = false;
    FDatabase.Execute(u"COMMIT"_s);
}
