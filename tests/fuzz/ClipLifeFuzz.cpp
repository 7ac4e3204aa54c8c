// Fuzz target for a clip's life in a window: any input that loads is added to a headless window, ticked
// and redrawn through its frames and commands (a release among them included), cloned, and released;
// afterwards no object of it is left alive.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "hosts/headless/Headless.h"
#include "graph/Oclip.h"

namespace {

OWindow* TheWindow() {
    static OWindow* window = [] {
        gw::headless::SetScreenSize(1024, 768);
        gw::headless::UseRealClock(false);
        gw::headless::SetClock(1000);
        gw::engine::WindowCreation().styleFlags = 7;
        gw::engine::WindowCreation().requestedWidth = 400;
        gw::engine::WindowCreation().requestedHeight = 300;
        auto* w = new OWindow(nullptr);
        if (!w->Create()) std::abort();
        return w;
    }();
    return window;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OWindow* window = TheWindow();
    const std::size_t before = OGraph::LiveCount();
    {
        gw::canvas::EngineLock engine;
        auto* clip = new OClip;
        if (!clip->LoadBytes(std::vector<std::uint8_t>(data, data + size))) {
            OGraph::Destroy(clip);
            if (OGraph::LiveCount() != before) std::abort();
            return 0;
        }
        // A clone shares the frames; the master is placed in the window, the clone beside it.
        OGraph* clone = clip->Clone();
        clip->SetPosition(10, 10, 0);
        window->AddObject(clip);
        if (clone) {
            clone->SetPosition(-3.5f, 200.25f, 1);
            window->AddObject(clone);
        }
        for (int i = 0; i < 12; ++i) {
            gw::headless::AdvanceClock(40);
            gw::engine::FramePass();
            if (OGraph::IsAlive(clip) && i == 5) clip->Stop(1);
        }
        if (clone && OGraph::IsAlive(clone)) OGraph::Destroy(clone);
        if (OGraph::IsAlive(clip)) OGraph::Destroy(clip);
        gw::headless::AdvanceClock(40);
        gw::engine::FramePass();
    }
    if (OGraph::LiveCount() != before) std::abort();
    return 0;
}
