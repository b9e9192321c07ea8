/*
 * Tests ReadInOrder, which runs a read for each index below a count on some number of threads and
 * passes each result to a take callback in index order. Earlier reads are made slower, so reads
 * finish in a different order than they are taken. The tests check that a read's exception comes
 * out at that read's place among the takes, that a throwing take stops the reads not yet begun,
 * and that reads never get more than threads * kReadsAheadPerThread ahead of the takes.
 */
#include "tools/rates/program/reads_in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace rates {
namespace {

// Earlier reads take longer, so that later ones are done first.
void WaitLongerForEarlier(std::size_t index, std::size_t count) {
    // count - index is at least 1 because index < count; with 100 reads, index 0 sleeps 2000
    // microseconds and index 99 sleeps 20.
    std::this_thread::sleep_for(std::chrono::microseconds(20 * (count - index)));
}

TEST(ReadsInOrderTest, TakesEveryResultInTheOrderOfTheReads) {
    // Zero threads and more threads than reads are both among the cases, and every pairing must
    // still take all results in index order.
    for (const std::size_t threads : {0, 1, 2, 3, 8, 64}) {
        for (const std::size_t count : {0, 1, 2, 7, 100}) {
            std::vector<std::size_t> taken;
            ReadInOrder<std::string>(
                count, threads,
                [count](std::size_t index) {
                    WaitLongerForEarlier(index, count);
                    return std::to_string(index * index);
                },
                [&taken](std::size_t index, std::string& result) {
                    // The result handed to the take is the one the read returned for that same
                    // index.
                    EXPECT_EQ(result, std::to_string(index * index));
                    taken.push_back(index);
                });
            // ASSERT stops this test on a size mismatch before taken is indexed below.
            ASSERT_EQ(taken.size(), count) << threads << " threads";
            for (std::size_t index = 0; index < count; ++index) {
                EXPECT_EQ(taken[index], index) << threads << " threads, " << count << " reads";
            }
        }
    }
}

TEST(ReadsInOrderTest, AFailedReadIsThrownWhereItsResultWouldBeTaken) {
    for (const std::size_t threads : {1, 4}) {
        std::vector<std::size_t> taken;
        const auto readAll = [&] {
            ReadInOrder<int>(
                20, threads,
                [](std::size_t index) {
                    WaitLongerForEarlier(index, 20);
                    // Two reads fail, but only index 5 may surface: the takes stop there, so the
                    // failure of index 9 is never rethrown.
                    if (index == 5 || index == 9) {
                        throw std::runtime_error("read " + std::to_string(index));
                    }
                    return static_cast<int>(index);
                },
                [&taken](std::size_t index, int&) { taken.push_back(index); });
        };
        try {
            readAll();
            // Reached only if ReadInOrder returned without throwing.
            ADD_FAILURE() << "no read failed, " << threads << " threads";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "read 5");
        }
        // Indices 0 to 4 are taken before the failure at 5, on one thread and on four alike.
        EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4})) << threads << " threads";
    }
}

TEST(ReadsInOrderTest, AFailedTakeStopsTheReadsNotBegun) {
    std::atomic<std::size_t> reads = 0;
    const std::size_t threads = 4;
    EXPECT_THROW(ReadInOrder<int>(
                     10'000, threads,
                     [&reads](std::size_t index) {
                         // Atomic because reads run at the same time on several threads.
                         ++reads;
                         return static_cast<int>(index);
                     },
                     [](std::size_t index, int&) {
                         if (index == 2) {
                             throw std::runtime_error("take");
                         }
                     }),
                 std::runtime_error);
    // Each thread reads ahead of the take by a bounded window at most.
    EXPECT_LE(reads.load(), 3 + threads * kReadsAheadPerThread + threads);
}

TEST(ReadsInOrderTest, ReadsAtMostAWindowAheadOfTheTake) {
    const std::size_t threads = 3;
    std::atomic<std::size_t> begun = 0;
    std::size_t furthestAhead = 0;
    ReadInOrder<std::size_t>(
        200, threads,
        [&begun](std::size_t index) {
            ++begun;
            return index;
        },
        [&](std::size_t index, std::size_t&) {
            // A slow take, so that the reads run ahead if they may.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            // begun - (index + 1) counts the reads begun past the one just taken; for example, 15
            // begun while taking index 9 is 5 ahead.
            furthestAhead = std::max(furthestAhead, begun.load() - (index + 1));
        });
    EXPECT_LE(furthestAhead, threads * kReadsAheadPerThread);
    // The window limits how far reads run ahead, but every read still runs.
    EXPECT_EQ(begun.load(), 200u);
}

}  // namespace
}  // namespace rates
