// The saving thread: takes queued lines one at a time and hands them to the inner store.
#include "storage/BackgroundStore.h"

namespace gw::storage {

BackgroundStore::BackgroundStore(ProgressStore& inner) : inner_(inner), thread_([this] { Run(); }) {}

BackgroundStore::~BackgroundStore() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

ProgressStore::LoadResult BackgroundStore::Load(std::string& line) { return inner_.Load(line); }

void BackgroundStore::Save(const std::string& line, SaveDone done) {
    Queue([this, line, done = std::move(done)]() mutable { inner_.Save(line, std::move(done)); });
}

void BackgroundStore::SaveRun(const std::string& name, const std::string& bytes, SaveDone done) {
    Queue([this, name, bytes, done = std::move(done)]() mutable {
        inner_.SaveRun(name, bytes, std::move(done));
    });
}

void BackgroundStore::Queue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void BackgroundStore::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Stopping still writes what was handed over: a save made just before the program ends counts.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}

}  // namespace gw::storage
