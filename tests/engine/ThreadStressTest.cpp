// Stress of the engine lock: the real frame thread ticks and redraws windows while this thread, as the
// user-interface thread, changes their scenes, opens and disposes of owned windows and sends input.
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "EngineTest.h"
#include "graph/Otext.h"

namespace hl = gw::headless;

namespace {

using namespace std::chrono_literals;

// A window that counts what reaches it; ticks come from the frame thread, input from this thread.
class Counting : public OWindow {
public:
    using OWindow::OWindow;
    void Tick(std::uint32_t now) override {
        ticks.fetch_add(1);
        OWindow::Tick(now);
    }
    void MouseMoved(int x, int y) override {
        moves.fetch_add(1);
        OWindow::MouseMoved(x, y);
    }
    void KeyDown(int code, int x, int y) override {
        keys.fetch_add(1);
        OWindow::KeyDown(code, x, y);
    }
    std::atomic<int> ticks{0}, moves{0}, keys{0};
};

class ThreadStress : public enginetest::RealFrameThreadTest {
protected:
    void SetUp() override {
        RealFrameThreadTest::SetUp();
        hl::KeepPresentLog(false);  // thousands of frames; the log is not read here
        gw::engine::WindowCreation().backgroundColour = 0x00FFC0C0;
    }
    void TearDown() override {
        hl::KeepPresentLog(true);
        RealFrameThreadTest::TearDown();
    }

    template <class W = Counting>
    W* Open(int w, int h, OWindow* owner) {
        gw::engine::WindowCreation().requestedWidth = w;
        gw::engine::WindowCreation().requestedHeight = h;
        auto* window = new W(owner);
        EXPECT_EQ(window->errorCode, 0);
        EXPECT_TRUE(window->Create());
        return window;
    }

    std::mt19937 rng{20261218};
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    float Coord(int lo, int hi) { return static_cast<float>(Pick(lo * 4, hi * 4)) / 4.0f; }

    // A moving object for the frame thread to tick: a bitmap (a clone now and then) or a text.
    OGraph* NewObject(OWindow* window, std::vector<OGraph*>& objects) {
        OGraph* g = nullptr;
        const int kind = Pick(0, 2);
        if (kind == 0 && !objects.empty()) {
            g = objects[static_cast<std::size_t>(Pick(0, static_cast<int>(objects.size()) - 1))]->Clone();
        } else if (kind == 1) {
            auto* t = new OText("Levels");
            t->style.height = Pick(10, 24);
            g = t;
        } else {
            auto* b = new OBitmap;
            b->MakeBlank(static_cast<float>(Pick(2, 30)), static_cast<float>(Pick(2, 30)));
            std::fill(b->pixels, b->pixels + b->stride * static_cast<std::size_t>(b->h),
                      std::uint8_t(Pick(1, 255)));
            g = b;
        }
        if (!g) return nullptr;
        g->SetPosition(Coord(-20, 220), Coord(-20, 170), static_cast<float>(Pick(0, 2)));
        g->SetVelocity(Coord(-2, 2), Coord(-2, 2), 0);
        window->AddObject(g);
        return g;
    }
};

TEST_F(ThreadStress, FrameThreadAndUserInterfaceThreadShareWindowsAndObjects) {
    const std::size_t liveBefore = OGraph::LiveCount();
    auto* main = Open(200, 150, nullptr);
    ASSERT_TRUE(gw::engine::FrameThreadRunning());
    {
        gw::canvas::EngineLock engine;
        main->frameRate = 200;  // a pass every 5 ms: many frames against the operations below
    }

    std::vector<OGraph*> objects;  // top-level objects of the window they were added to
    Counting* dialog = nullptr;
    int mainTicksAtOpen = 0, mainMovesAtOpen = 0, dialogsOpened = 0, openedAt = 0;

    const auto deadline = std::chrono::steady_clock::now() + 1500ms;
    for (int i = 0; i < 4000 && std::chrono::steady_clock::now() < deadline; ++i) {
        OWindow* target = dialog ? static_cast<OWindow*>(dialog) : main;
        const int op = Pick(0, 9);
        if (op <= 3) {
            // Scene work runs under the lock, as the message handling of the user-interface thread does.
            gw::canvas::EngineLock engine;
            std::erase_if(objects, [](OGraph* g) { return !OGraph::IsAlive(g); });
            if (op <= 1 && objects.size() < 40) {
                if (OGraph* g = NewObject(target, objects)) objects.push_back(g);
            } else if (!objects.empty()) {
                OGraph* g = objects[static_cast<std::size_t>(Pick(0, static_cast<int>(objects.size()) - 1))];
                switch (op) {
                    case 2:
                        OGraph::Destroy(g);
                        break;
                    default:
                        g->SetVisible(!g->visible);
                        g->SetTransparency(static_cast<std::uint32_t>(Pick(0, 255)));
                        if (auto* t = dynamic_cast<OText*>(g)) t->SetText(Pick(0, 1) ? "Exit" : "New");
                        // An immediate update, as controls make; every canvas here is a window.
                        if (g->window) static_cast<OWindow*>(g->window)->Redraw();
                        break;
                }
            }
        } else if (op <= 5) {
            hl::MouseMove(main->systemWindow, Pick(-10, 210), Pick(-10, 160));
            if (dialog) hl::MouseMove(dialog->systemWindow, Pick(0, 120), Pick(0, 90));
            hl::DispatchPending();
        } else if (op <= 7) {
            if (Pick(0, 1) == 0) {
                hl::KeyDown(target->systemWindow, 0x70);
                hl::KeyUp(target->systemWindow, 0x70);
            } else {
                hl::ButtonDown(target->systemWindow, 1, Pick(0, 100), Pick(0, 80));
                hl::ButtonUp(target->systemWindow, 1, Pick(0, 100), Pick(0, 80));
            }
            hl::DispatchPending();
        } else if (!dialog) {
            if (Pick(0, 5) != 0) continue;  // the main window gets most of the run
            dialog = Open(120, 90, main);
            openedAt = i;
            ++dialogsOpened;
            gw::canvas::EngineLock engine;  // the dialog is in the tick roster now
            dialog->frameRate = 200;
            EXPECT_TRUE(main->disabled);
            mainTicksAtOpen = main->ticks;
            mainMovesAtOpen = main->moves;
        } else if (i - openedAt >= 40) {
            {
                // A disabled owner is neither ticked nor given input while its owned window lives.
                gw::canvas::EngineLock engine;
                EXPECT_EQ(main->ticks.load(), mainTicksAtOpen);
                EXPECT_EQ(main->moves.load(), mainMovesAtOpen);
            }
            // Its objects go with it; the objects of the main window stay.
            {
                gw::canvas::EngineLock engine;
                std::erase_if(objects, [&](OGraph* g) { return !OGraph::IsAlive(g) || g->window == dialog; });
            }
            dialog->Dispose();
            dialog = nullptr;
            EXPECT_FALSE(main->disabled);
        }
        std::this_thread::sleep_for(250us);  // lets the frame thread take the lock between operations
    }

    if (dialog) dialog->Dispose();
    const int mainTicks = main->ticks;
    EXPECT_GT(mainTicks, 0);
    EXPECT_GT(dialogsOpened, 0);
    EXPECT_GT(main->moves.load() + main->keys.load(), 0);

    // Objects still in the main window are released with it; kept ones would survive and be counted.
    main->Dispose();
    EXPECT_TRUE(gw::engine::LiveWindows().empty());
    EXPECT_EQ(OGraph::LiveCount(), liveBefore);
}

}  // namespace
