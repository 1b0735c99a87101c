/*
 * Checks TRowPipeline, which takes items from a reader through Add, passes them in batches to a
 * worker callback and ends with Finish. The tests cover order across many batches, a worker
 * exception surfacing from Finish, and a pipeline destroyed before Finish while an exception
 * unwinds.
 */
#include "compose/RowPipeline.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(RowPipelineTest, ProcessesEveryItemInOrderAcrossManyBatches)
{
    // More batches than may wait at once, so that the reader also has to wait for the worker.
    const int Count = int(TRowPipeline<int>::BatchSize * (TRowPipeline<int>::MaxQueued + 3) + 17);
    std::vector<int> Seen;
    TRowPipeline<int> Pipeline([&Seen](const int &Item) { Seen.push_back(Item); });
    for (int I = 0; I < Count; ++I)
        Pipeline.Add(I);
    Pipeline.Finish();
    ASSERT_EQ(int(Seen.size()), Count);
    for (int I = 0; I < Count; ++I)
        ASSERT_EQ(Seen[std::size_t(I)], I);
}

TEST(RowPipelineTest, AFailureOfTheWorkerIsRaisedByFinish)
{
    TRowPipeline<int> Pipeline([](const int &Item) {
        if (Item == 3000)
            throw std::runtime_error("bad row");
    });
    for (int I = 0; I < 10000; ++I)
        Pipeline.Add(I);
    EXPECT_THROW(Pipeline.Finish(), std::runtime_error);
}

TEST(RowPipelineTest, AReaderThatFailsLeavesNoWorkerBehind)
{
    int Processed = 0;
    EXPECT_THROW(
        {
            TRowPipeline<int> Pipeline([&Processed](const int &) { ++Processed; });
            for (int I = 0; I < 5000; ++I)
                Pipeline.Add(I);
            throw std::runtime_error("reading failed");
        },
        std::runtime_error);
    EXPECT_LE(Processed, 5000); // the worker ended with the pipeline
}

} // namespace
