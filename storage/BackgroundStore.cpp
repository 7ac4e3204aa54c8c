// The saving thread: takes queued lines one at a time and hands them to the inner store.
#include "storage/BackgroundStore.h"

namespace gw {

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
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(line, std::move(done));
    }
    wake_.notify_one();
}

void BackgroundStore::Run() {
    for (;;) {
        std::pair<std::string, SaveDone> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Stopping still writes what was handed over: a save made just before the program ends counts.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        inner_.Save(job.first, std::move(job.second));
    }
}

}  // namespace gw
