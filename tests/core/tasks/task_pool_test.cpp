/*
 * Checks that a task pool runs each submitted job exactly once, and on the right thread: a named
 * worker, or the owner itself. Most tests build a Batch, point g_batch at it, drive the pool
 * through start, begin, submit and wait_all, and then read the records back. The job they submit,
 * record_job, takes the owner's id from g_batch, so the pointer must be set before the first
 * submit. Records are read once wait_all has returned, or right after submit where the job must
 * already have run on the caller.
 */
#include "core/tasks/task_pool.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace zyn::core {

namespace {

// One record per job: how often it ran and whether the thread that ran it
// was the owner or a named worker.
struct JobRecord {
    // A count rather than a flag, so that a job run twice shows as 2. The fields are atomic
    // because a worker may write them.
    std::atomic<int> runs{0};
    std::atomic<bool> on_owner{false};
    std::atomic<bool> on_named_worker{false};
};

// Owns the records and keeps a pointer to each one as the argument for submit. Moving a Batch
// leaves the array at its address, so those pointers stay good.
struct Batch {
    std::unique_ptr<JobRecord[]> records;
    std::vector<void*> arguments;
    std::thread::id owner;
};

// Borrowed: points at a local of the running test, which sets it back to null when it is done.
Batch* g_batch = nullptr;

void record_job(void* argument)
{
    JobRecord& record = *static_cast<JobRecord*>(argument);
    record.runs.fetch_add(1);
    if (std::this_thread::get_id() == g_batch->owner) {
        record.on_owner.store(true);
    } else {
        // Linux thread names hold 15 characters and a terminator, the size of this buffer. The 17
        // characters of "Async Task Thread" cut to 15 give "Async Task Thre". Any other name
        // leaves both flags false, which expect_each_ran_once reports.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        record.on_named_worker.store(std::strcmp(name, "Async Task Thre") == 0 ||
                                     std::strcmp(name, "Async Task Thread") == 0);
    }
}

// Call this on the thread that submits the jobs, because the caller's id is stored as the owner.
Batch make_batch(int32_t size)
{
    Batch batch;
    batch.records.reset(new JobRecord[size]);
    batch.owner = std::this_thread::get_id();
    for (int32_t i = 0; i < size; ++i)
        batch.arguments.push_back(&batch.records[i]);
    return batch;
}

// The thread count only labels failures. Call it once the batch is finished, or jobs still waiting
// would count as lost.
void expect_each_ran_once(const Batch& batch, int32_t size, int32_t threads)
{
    int32_t total = 0;
    for (int32_t i = 0; i < size; ++i) {
        const JobRecord& record = batch.records[i];
        EXPECT_EQ(record.runs.load(), 1) << "job " << i << ", " << threads << " threads";
        EXPECT_TRUE(record.on_owner.load() || record.on_named_worker.load()) << "job " << i;
        total += record.runs.load();
    }
    EXPECT_EQ(total, size) << threads << " threads";
}

}  // namespace

// Three rounds on one pool show that wait_all leaves it ready for the next begin. Each round takes
// new records, so the counts start at zero.
TEST(TaskPool, EveryJobOfAFullBatchRunsExactlyOnce)
{
    for (int32_t threads : {1, 3, 8}) {
        TaskPool pool;
        pool.start(threads);
        ASSERT_EQ(pool.thread_count(), threads);
        for (int round = 0; round < 3; ++round) {
            Batch batch = make_batch(TaskPool::kMaxBatchJobs);
            g_batch = &batch;
            pool.begin();
            EXPECT_TRUE(pool.is_active());
            for (void* argument : batch.arguments)
                pool.submit(&record_job, argument);
            pool.wait_all();
            EXPECT_FALSE(pool.is_active());
            expect_each_ran_once(batch, TaskPool::kMaxBatchJobs, threads);
        }
    }
    g_batch = nullptr;
}

// The first kMaxBatchJobs jobs fill the batch. The 5 after them must have run when submit returns,
// which is why they can be checked before wait_all.
TEST(TaskPool, JobsPastTheBatchLimitRunOnTheOwnerInsideSubmit)
{
    TaskPool pool;
    pool.start(2);
    constexpr int32_t kExtra = 5;
    Batch batch = make_batch(TaskPool::kMaxBatchJobs + kExtra);
    g_batch = &batch;
    pool.begin();
    for (int32_t i = 0; i < TaskPool::kMaxBatchJobs; ++i)
        pool.submit(&record_job, batch.arguments[i]);
    for (int32_t i = TaskPool::kMaxBatchJobs; i < TaskPool::kMaxBatchJobs + kExtra; ++i) {
        pool.submit(&record_job, batch.arguments[i]);
        EXPECT_EQ(batch.records[i].runs.load(), 1) << i;
        EXPECT_TRUE(batch.records[i].on_owner.load()) << i;
    }
    pool.wait_all();
    expect_each_ran_once(batch, TaskPool::kMaxBatchJobs + kExtra, 2);
    g_batch = nullptr;
}

TEST(TaskPool, WithoutWorkersOrOutsideABatchJobsRunInsideSubmit)
{
    struct Case {
        const char* name;
        int32_t threads;
        bool open_batch;
    };
    const Case cases[] = {
        {"no workers, in a batch", 0, true},
        {"negative count counts as none", -3, true},
        {"workers, no batch open", 2, false},
    };
    for (const Case& c : cases) {
        TaskPool pool;
        pool.start(c.threads);
        Batch batch = make_batch(3);
        g_batch = &batch;
        if (c.open_batch) {
            pool.begin();
            // Both cases that open a batch have no workers, so begin leaves the pool inactive.
            EXPECT_FALSE(pool.is_active()) << c.name;
        }
        for (int32_t i = 0; i < 3; ++i) {
            pool.submit(&record_job, batch.arguments[i]);
            EXPECT_EQ(batch.records[i].runs.load(), 1) << c.name;
            EXPECT_TRUE(batch.records[i].on_owner.load()) << c.name;
        }
        if (c.open_batch)
            pool.wait_all();
    }
    g_batch = nullptr;
}

// wait_all closes the batch, so the second job runs on the owner although two workers exist.
TEST(TaskPool, ASubmitAfterWaitAllRunsAtOnce)
{
    TaskPool pool;
    pool.start(2);
    Batch batch = make_batch(2);
    g_batch = &batch;
    pool.begin();
    pool.submit(&record_job, batch.arguments[0]);
    pool.wait_all();
    pool.submit(&record_job, batch.arguments[1]);
    EXPECT_EQ(batch.records[1].runs.load(), 1);
    EXPECT_TRUE(batch.records[1].on_owner.load());
    g_batch = nullptr;
}

TEST(TaskPool, ResizingStopsSurplusWorkersAndKeepsServingBatches)
{
    TaskPool pool;
    // The counts fall as well as rise: 4 to 1 drops three workers, 0 leaves all 500 jobs to the
    // owner, and 2 has to bring workers back.
    for (int32_t threads : {4, 1, 6, 0, 2}) {
        pool.start(threads);
        EXPECT_EQ(pool.thread_count(), threads);
        Batch batch = make_batch(500);
        g_batch = &batch;
        pool.begin();
        EXPECT_EQ(pool.is_active(), threads > 0);
        for (void* argument : batch.arguments)
            pool.submit(&record_job, argument);
        pool.wait_all();
        expect_each_ran_once(batch, 500, threads);
    }
    g_batch = nullptr;
}

// A thread count from the user's file is outside input: one far past the
// limit starts only the pool's maximum instead of hanging in thread creation.
TEST(TaskPool, AThreadCountPastTheLimitStartsTheMaximum)
{
    TaskPool pool;
    pool.start(2147483647);
    EXPECT_EQ(pool.thread_count(), TaskPool::kMaxThreads);
    pool.start(0);
    EXPECT_EQ(pool.thread_count(), 0);
}

TEST(TaskPool, JobsThatShareDataUseThePoolsLock)
{
    struct Shared {
        TaskPool* pool;
        // A plain integer: without the lock two workers could read the same value and lose an
        // increment, leaving the sum short of kMaxBatchJobs.
        int64_t sum = 0;  // guarded by the pool's lock while a batch runs
    };
    TaskPool pool;
    pool.start(4);
    Shared shared{&pool};
    const auto add_one = [](void* argument) {
        Shared& s = *static_cast<Shared*>(argument);
        if (s.pool->is_active()) {
            s.pool->lock().lock();
            ++s.sum;
            s.pool->lock().unlock();
        } else {
            ++s.sum;
        }
    };
    pool.begin();
    for (int32_t i = 0; i < TaskPool::kMaxBatchJobs; ++i)
        pool.submit(add_one, &shared);
    pool.wait_all();
    EXPECT_EQ(shared.sum, TaskPool::kMaxBatchJobs);
}

TEST(TaskPool, ADestroyedPoolStopsItsWorkersCleanly)
{
    for (int32_t threads : {1, 5}) {
        auto pool = std::make_unique<TaskPool>();
        pool->start(threads);
        Batch batch = make_batch(100);
        g_batch = &batch;
        pool->begin();
        for (void* argument : batch.arguments)
            pool->submit(&record_job, argument);
        pool->wait_all();
        // Destroys the pool while the batch is still alive, so the records can be checked after it
        // is gone.
        pool.reset();
        expect_each_ran_once(batch, 100, threads);
    }
    g_batch = nullptr;
}

}  // namespace zyn::core
