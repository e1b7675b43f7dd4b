/*
 * Runs each submitted task at once on a detached thread, reusing a waiting thread or starting
 * another. All state sits in a Shared block under one mutex, held by shared_ptr so that each
 * thread keeps it alive. `idle` counts waiting threads and `alive` counts started ones; a thread
 * exits after 30 idle seconds, or when stopping with an empty queue.
 */
#include "util/worker_pool.hpp"

#include <chrono>
#include <thread>

namespace vantrel {

namespace {
constexpr auto kIdleLifetime = std::chrono::seconds(30);
}

WorkerPool::~WorkerPool() {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->wake.notify_all();
    // Tasks still queued run before threads exit, because a thread drains the queue before it
    // looks at `stopping`.
    shared_->all_done.wait(lock, [&] { return shared_->alive == 0; });
}

void WorkerPool::submit(std::function<void()> task) {
    std::lock_guard lock(shared_->mutex);
    shared_->tasks.push_back(std::move(task));
    // Every queued task needs an idle thread of its own, else a new one is started.
    if (shared_->idle >= shared_->tasks.size()) {
        shared_->wake.notify_one();
        return;
    }
    ++shared_->alive;
    std::thread(work, shared_).detach();
}

void WorkerPool::work(std::shared_ptr<Shared> shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        if (!shared->tasks.empty()) {
            auto task = std::move(shared->tasks.front());
            shared->tasks.pop_front();
            lock.unlock();
            task();
            task = nullptr;  // release captures before taking the lock again
            lock.lock();
            continue;
        }
        if (shared->stopping) {
            break;
        }
        ++shared->idle;
        const bool woke = shared->wake.wait_for(
            lock, kIdleLifetime, [&] { return !shared->tasks.empty() || shared->stopping; });
        --shared->idle;
        if (!woke) {
            break;
        }
    }
    --shared->alive;
    shared->all_done.notify_all();
}

}  // namespace vantrel
