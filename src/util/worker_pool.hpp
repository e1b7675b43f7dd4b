#pragma once

// The pool every command call runs on. A fixed-size pool would make a download that lasts an
// hour hold up other commands; std::async would start a thread per call and keep none.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace vantrel {

// Runs every submitted task at once: an idle thread takes it, or a new thread is started.
// A task that lasts an hour therefore never delays another. Threads idle for a while exit.
class WorkerPool {
  public:
    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Waits for the running tasks to finish.
    ~WorkerPool();

    void submit(std::function<void()> task);

  private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable all_done;
        std::deque<std::function<void()>> tasks;
        size_t idle = 0;
        size_t alive = 0;
        bool stopping = false;
    };
    static void work(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace vantrel
