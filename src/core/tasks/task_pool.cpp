/*
 * Runs batches of small jobs on worker threads, with the submitting thread helping. A batch goes
 * through begin, submit and wait_all in that order on the owner's thread. Jobs sit in a fixed
 * array and are handed out in order under the queue mutex, while an atomic count of finished jobs
 * tells wait_all when the batch is over. Without workers, submit simply runs each job itself.
 */
#include "core/tasks/task_pool.h"

#include "core/log/log.h"
#include "core/os_helpers.h"

namespace zyn::core {

struct TaskPool::Worker {
    platform::Thread thread;
};

TaskPool::TaskPool() : m_jobs(new Job[kMaxBatchJobs]) {}

TaskPool::~TaskPool() { stop_workers_from(0); }

void TaskPool::start(int32_t thread_count)
{
    if (is_active()) {
        log_warning("Task pool: cannot change the number of threads while a batch runs");
        return;
    }
    if (thread_count < 0)
        thread_count = 0;
    if (thread_count > kMaxThreads) {
        log_warning("Task pool: %d threads asked for; using %d", thread_count, kMaxThreads);
        thread_count = kMaxThreads;
    }
    if (thread_count < this->thread_count())
        stop_workers_from(thread_count);
    while (this->thread_count() < thread_count) {
        const int32_t index = this->thread_count();
        {
            std::lock_guard<std::mutex> guard(m_queue_mutex);
            // Raised before the thread starts: a new worker that still saw the old count would
            // find its index too high and leave at once.
            m_running_workers = index + 1;
        }
        auto worker = std::make_unique<Worker>();
        if (!worker->thread.start([this, index] { run_worker(index); }, kWorkerStackBytes)) {
            std::lock_guard<std::mutex> guard(m_queue_mutex);
            m_running_workers = index;
            log_warning("Task pool: could not start worker thread %d", index);
            break;
        }
        m_workers.push_back(std::move(worker));
    }
}

void TaskPool::stop_workers_from(int32_t first_stopped)
{
    {
        std::lock_guard<std::mutex> guard(m_queue_mutex);
        m_running_workers = first_stopped;
    }
    // Wakes all the workers, since a single notification could reach one that stays and leave a
    // stopped one asleep, blocking the join.
    m_queue_signal.notify_all();
    // Newest first; each worker leaves after the job it is running, if any.
    while (thread_count() > first_stopped) {
        m_workers.back()->thread.join();
        m_workers.pop_back();
    }
}

void TaskPool::begin()
{
    m_submitted = 0;
    {
        std::lock_guard<std::mutex> guard(m_queue_mutex);
        // Under the mutex m_next_job + m_untaken equals m_queued; after 5 submits and 2 takes that
        // is 2 + 3 = 5.
        m_queued = 0;
        m_untaken = 0;
        m_next_job = 0;
    }
    m_completed.store(0);
    m_active.store(!m_workers.empty(), std::memory_order_release);
}

void TaskPool::submit(JobFunction function, void* argument)
{
    ++m_submitted;
    if (is_active() && m_queued < kMaxBatchJobs) {
        // Written before the counts rise: no thread takes this slot until m_untaken covers it, and
        // the mutex then makes its contents visible.
        m_jobs[m_queued] = Job{function, argument};
        {
            std::lock_guard<std::mutex> guard(m_queue_mutex);
            ++m_queued;
            ++m_untaken;
        }
        m_queue_signal.notify_one();
        return;
    }
    if (is_active()) {
        // The job storage is full; it must not grow while workers read it,
        // so the rest of the batch runs on the owner's thread.
        log_warning_once("Task pool: a batch holds more than %d jobs; the rest run on the submitting thread",
                         kMaxBatchJobs);
    }
    function(argument);
    // Jobs run here count as completed too, because wait_all compares against all submitted jobs.
    m_completed.fetch_add(1);
}

int32_t TaskPool::try_take_job()
{
    std::lock_guard<std::mutex> guard(m_queue_mutex);
    if (m_untaken == 0)
        return -1;
    --m_untaken;
    return m_next_job++;
}

void TaskPool::run_job(int32_t index)
{
    const Job& job = m_jobs[index];
    job.function(job.argument);
    // Counted only after the function returns, so wait_all cannot finish while a job is still
    // working.
    m_completed.fetch_add(1);
}

void TaskPool::wait_all()
{
    // The owner takes queued jobs as well, so the batch finishes even if no worker wakes in time.
    for (int32_t index = try_take_job(); index >= 0; index = try_take_job())
        run_job(index);
    // The rest are running on workers right now; batches are short, so spin.
    while (m_completed.load() < m_submitted) {
    }
    {
        std::lock_guard<std::mutex> guard(m_queue_mutex);
        m_queued = 0;
        m_next_job = 0;
    }
    m_active.store(false, std::memory_order_release);
}

void TaskPool::run_worker(int32_t index)
{
    set_thread_name("Async Task Thread");
    for (;;) {
        int32_t job_index = 0;
        {
            std::unique_lock<std::mutex> guard(m_queue_mutex);
            // The predicate is tested before sleeping, so a notification sent while this worker
            // was busy is not lost.
            m_queue_signal.wait(guard, [&] { return index >= m_running_workers || m_untaken > 0; });
            // Tested before taking a job, so a stopped worker leaves even when jobs are waiting.
            if (index >= m_running_workers)
                return;
            --m_untaken;
            job_index = m_next_job++;
        }
        run_job(job_index);
    }
}

TaskPool& task_pool()
{
    static TaskPool pool;
    return pool;
}

}  // namespace zyn::core
