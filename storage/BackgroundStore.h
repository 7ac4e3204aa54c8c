// A progress store that saves on a thread of its own, so that whoever saves (the frame thread at a
// win, under the engine lock) never waits for the disk.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "storage/ProgressStore.h"

namespace gw::storage {

class BackgroundStore final : public ProgressStore {
public:
    // Loads and saves through `inner`, which must outlive this store.
    explicit BackgroundStore(ProgressStore& inner);
    // Finishes every save handed over, then ends the thread.
    ~BackgroundStore() override;
    BackgroundStore(const BackgroundStore&) = delete;
    BackgroundStore& operator=(const BackgroundStore&) = delete;

    // Loads through the inner store in the calling thread.
    LoadResult Load(std::string& line) override;
    // Queues the line and returns at once; the saving thread passes it to the inner store, in the order
    // the saves were made, and `done` runs on that thread.
    void Save(const std::string& line, SaveDone done) override;
    // Queued like a save, in the same order, and kept by the inner store on the saving thread.
    void SaveRun(const std::string& name, const std::string& bytes, SaveDone done) override;
    bool LoadRun(const std::string& name, std::string& bytes) override { return inner_.LoadRun(name, bytes); }

private:
    void Run();
    void Queue(std::function<void()> job);

    ProgressStore& inner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the fields above exist
};

}  // namespace gw::storage
