#pragma once
// The task pool: short jobs of one frame run in parallel on a fixed set of
// worker threads ("Async Task Thread"), in fork-join batches. The owner of a
// batch calls begin, any number of submit, then wait_all, all on one thread;
// while it waits it runs queued jobs itself. Outside a batch, or with no
// worker threads, a submitted job runs at once on the submitting thread, so
// callers need no second code path.
//
// Job code that changes data shared with other jobs takes lock() around the
// change when is_active() (and may skip it otherwise: the job then runs on
// the owner's thread alone).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/threads/threads.h"

namespace zyn::core {

class TaskPool {
public:
    using JobFunction = void (*)(void* argument);

    // Jobs one batch can queue. The job storage is allocated once with this
    // room and never moves while workers read it.
    static constexpr int32_t kMaxBatchJobs = 10000;
    static constexpr size_t kWorkerStackBytes = 479232;
    // More workers than any processor here has cores; each takes its stack.
    static constexpr int32_t kMaxThreads = 64;

    TaskPool();
    ~TaskPool();  // asks every worker to stop and joins it
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // Grows or shrinks the pool to thread_count workers ([Threads]
    // iNumTaskThreads; below 0 counts as 0, above kMaxThreads as that many
    // with a warning). Surplus workers are stopped newest first, each after
    // the job it is running. Not during a batch.
    void start(int32_t thread_count);

    void begin();
    void submit(JobFunction function, void* argument);
    void wait_all();

    [[nodiscard]] bool is_active() const { return m_active.load(std::memory_order_acquire); }
    [[nodiscard]] platform::CriticalSection& lock() { return m_lock; }
    [[nodiscard]] int32_t thread_count() const { return static_cast<int32_t>(m_workers.size()); }

private:
    struct Job {
        JobFunction function;
        void* argument;
    };
    struct Worker;

    void run_worker(int32_t index);
    // Takes one queued job when there is one (under m_queue_mutex); -1 when none.
    int32_t try_take_job();
    void run_job(int32_t index);
    void stop_workers_from(int32_t first_stopped);

    std::unique_ptr<Job[]> m_jobs;  // kMaxBatchJobs entries
    std::vector<std::unique_ptr<Worker>> m_workers;
    platform::CriticalSection m_lock;

    // Counts of the current batch. m_queued, m_untaken and m_next_job change
    // under m_queue_mutex; a job entry is written before the count that
    // publishes it, so a thread that takes its index also sees the entry.
    std::mutex m_queue_mutex;
    std::condition_variable m_queue_signal;
    int32_t m_queued = 0;           // jobs placed in m_jobs this batch
    int32_t m_untaken = 0;          // queued jobs no thread has taken yet
    int32_t m_running_workers = 0;  // workers below this index keep running

    int32_t m_next_job = 0;   // index of the next queued job to take
    int32_t m_submitted = 0;  // owner only: jobs submitted this batch, queued or run at once
    std::atomic<int32_t> m_completed{0};
    std::atomic<bool> m_active{false};
};

// The process's pool; starts with no workers.
TaskPool& task_pool();

}  // namespace zyn::core
