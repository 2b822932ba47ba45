#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

// One thread of the core's own that runs the jobs given to it one after another, in the order
// given, until it is destroyed. The constructor throws std::system_error when no thread can be
// started (the caller then does the work itself). The destructor runs the jobs still waiting,
// then joins the thread; a job that waits for something must be told to stop before that.
class TaskThread {
public:
    TaskThread() : m_thread([this] { run(); }) {}
    ~TaskThread() {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // Queues job; its result (or exception) arrives through the future returned.
    template <typename Result> std::future<Result> start(std::function<Result()> job) {
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
        std::future<Result> result = task->get_future();
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back([task] { (*task)(); });
        }
        m_wake.notify_one();
        return result;
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty() || m_quit; });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_quit = false;
    std::thread m_thread; // last: started once the members it uses exist
};
