// Reads that do not depend on one another, run on several threads, with
// their results taken one at a time in the order of the reads: at start the
// service reads some thousands of saved files, each on its own, and merges
// them in their order, so that what it serves and logs is the same as when
// one thread reads them all.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace rates {

// Results read ahead of the one taken next, for each reading thread: enough
// to keep the threads busy while a long merge is taken, few enough that a
// folder of many files is never held in memory whole.
inline constexpr std::size_t kReadsAheadPerThread = 4;

// The reading threads beside the calling one, at most.
inline constexpr std::size_t kMaxReadingThreads = 4;

// Calls `read(index)` for each index below `count` on up to `threads`
// threads, and `take(index, result)` on the calling thread in index order.
// An exception of a read is thrown by the call that would have taken its
// result, after every earlier result is taken; one thrown by `take` stops
// the reads not begun and is thrown once the threads are done.
template <typename Result, typename Read, typename Take>
void ReadInOrder(std::size_t count, std::size_t threads, Read read, Take take) {
    threads = std::min({threads, count, kMaxReadingThreads});
    if (threads <= 1) {
        for (std::size_t index = 0; index < count; ++index) {
            Result result = read(index);
            take(index, result);
        }
        return;
    }
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr failure;
        bool done = false;
    };
    std::vector<Slot> slots(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    std::size_t taken = 0;
    bool stopped = false;
    const std::size_t window = threads * kReadsAheadPerThread;

    const auto work = [&] {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return stopped || next >= count || next < taken + window; });
            if (stopped || next >= count) {
                return;
            }
            const std::size_t index = next++;
            lock.unlock();
            std::optional<Result> result;
            std::exception_ptr failure;
            try {
                result.emplace(read(index));
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            slots[index].result = std::move(result);
            slots[index].failure = failure;
            slots[index].done = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    const auto stopAndJoin = [&] {
        {
            const std::lock_guard lock(mutex);
            stopped = true;
        }
        changed.notify_all();
        for (std::thread& worker : workers) {
            worker.join();
        }
    };
    try {
        for (std::size_t thread = 0; thread < threads; ++thread) {
            workers.emplace_back(work);
        }
        for (std::size_t index = 0; index < count; ++index) {
            Slot slot;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return slots[index].done; });
                slot = std::move(slots[index]);
                taken = index + 1;
            }
            changed.notify_all();
            if (slot.failure) {
                std::rethrow_exception(slot.failure);
            }
            take(index, *slot.result);
        }
    } catch (...) {
        stopAndJoin();
        throw;
    }
    stopAndJoin();
}

}  // namespace rates
