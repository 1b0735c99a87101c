#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Splits a walk over many rows between two threads: the caller reads rows (the database work, which has to
// stay on its thread) and hands them over in batches; a worker thread processes each batch as it comes. On
// two cores a walk then costs about the larger of the two halves instead of their sum.
template <typename TItem>
class TRowPipeline
{
public:
    static constexpr std::size_t BatchSize = 2048;
    // Batches waiting at most: the reader waits beyond, so that memory stays small when processing is slower.
    static constexpr std::size_t MaxQueued = 8;

    // Process runs on the worker thread for every item, in the order of Add.
    explicit TRowPipeline(std::function<void(const TItem &)> Process)
        : FProcess(std::move(Process))
        , FWorker([this] { Work(); })
    {
        FBatch.reserve(BatchSize);
    }

    // Ends the worker also when the walk failed; the items not processed yet are dropped then.
    ~TRowPipeline()
    {
        if (FWorker.joinable()) {
            Close();
            FWorker.join();
        }
    }

    TRowPipeline(const TRowPipeline &) = delete;
    TRowPipeline &operator=(const TRowPipeline &) = delete;

    void Add(TItem Item)
    {
        FBatch.push_back(std::move(Item));
        if (FBatch.size() >= BatchSize)
            Hand();
    }

    // Waits until every item added has been processed; a failure of Process is raised here.
    void Finish()
    {
        Hand();
        Close();
        FWorker.join();
        if (FFailure)
            std::rethrow_exception(FFailure);
    }

private:
    void Hand()
    {
        if (FBatch.empty())
            return;
        {
            std::unique_lock Lock(FMutex);
            FSpace.wait(Lock, [this] { return FQueue.size() < MaxQueued; });
            FQueue.push_back(std::move(FBatch));
        }
        FReady.notify_one();
        FBatch = {};
        FBatch.reserve(BatchSize);
    }

    void Close()
    {
        {
            const std::lock_guard Guard(FMutex);
            FClosed = true;
        }
        FReady.notify_one();
    }

    void Work()
    {
        for (;;) {
            std::vector<TItem> Batch;
            {
                std::unique_lock Lock(FMutex);
                FReady.wait(Lock, [this] { return FClosed || !FQueue.empty(); });
                if (FQueue.empty())
                    return;
                Batch = std::move(FQueue.front());
                FQueue.pop_front();
            }
            FSpace.notify_one();
            if (FFailure)
                continue; // drain: the failure is raised by Finish
            try {
                for (const TItem &Item : Batch)
                    FProcess(Item);
            } catch (...) {
                FFailure = std::current_exception();
            }
        }
    }

    std::function<void(const TItem &)> FProcess;
    std::vector<TItem> FBatch;
    std::mutex FMutex;
    std::condition_variable FReady;
    std::condition_variable FSpace;
    std::deque<std::vector<TItem>> FQueue;
    bool FClosed = false;
    std::exception_ptr FFailure; // written by the worker only, read after it ended
    std::thread FWorker;
};
