// Shared fixture of the play tests: the generated data files (or a copy to break), a state folder of the
// test's own with the progress store the game windows are given, a stopped clock, frames and input
// driven by the test, and every window disposed of after.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/Ocontrol.h"
#include "dialogs/OpenDialogs.h"
#include "dialogs/Wndintro.h"
#include "engine/FrameThread.h"
#include "engine/Owindow.h"
#include "hosts/headless/Headless.h"
#include "game/Game.h"
#include "storage/StateFileStore.h"
#include "tests/support/HeadlessTest.h"
#include "tests/support/StoredProgress.h"
#include "tests/support/TempFolder.h"

namespace playtest {

namespace fs = std::filesystem;
namespace headless = gw::headless;

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        gwtest::ResetHeadless(1000);
        headless::SetWaveDuration(0);
        gw::dialogs::IntroFadeCounter() = 255;

        folder_ = gwtest::FreshTempFolder("play");
        fs::create_directories(folder_ / "state");
        headless::SetDataFolder(std::string(GW_PLAY_DATA_DIR) + "/");
        headless::SetStateFolder((folder_ / "state").string() + "/");
        store_ = std::make_unique<gw::storage::StateFileStore>(StateFile().string());

        gw::engine::WindowCreation() = gw::engine::CreationSettings{};
        gw::engine::WindowCreation().backgroundColour = 0xFFC0C0;
        gw::engine::WindowCreation().styleFlags = 7;
        liveObjects_ = OGraph::LiveCount();
    }

    void TearDown() override {
        gwtest::DisposeAllWindows();
        // Every clip, text and button of the windows has been released with them.
        EXPECT_EQ(OGraph::LiveCount(), liveObjects_);
        fs::remove_all(folder_);
    }

    // A copy of the data folder that the test may break; the backend reads from it from now on.
    void UseDataCopy() {
        const fs::path copy = folder_ / "data";
        fs::copy(GW_PLAY_DATA_DIR, copy, fs::copy_options::recursive);
        headless::SetDataFolder(copy.string() + "/");
    }
    void RemoveDataFile(const std::string& name) { ASSERT_TRUE(fs::remove(folder_ / "data" / name)) << name; }

    fs::path StateFile() const { return folder_ / "state" / "state.dat"; }
    // The progress in the state file, as the next run would load it; false when none could be loaded.
    bool LoadSaved(gw::rules::Progress& progress) const {
        return gwtest::LoadStoredProgress(StateFile().string(), progress);
    }

    // The game window as the start-up code makes it (800 x 600, dialog frame), created, with the state
    // file of the test's state folder as its store, saving in the thread that saves.
    OGameWindow* MakeGame() {
        gw::engine::WindowCreation().requestedWidth = 800;
        gw::engine::WindowCreation().requestedHeight = 600;
        auto* game = new OGameWindow(*store_, saves_);
        game->dialogs = &gw::dialogs::ProgramDialogs();
        EXPECT_EQ(game->errorCode, 0);
        game->SetCaption("Gatewarden");
        EXPECT_TRUE(game->Create());
        return game;
    }

    // One frame pass, `ms` after the previous one.
    static void Frame(std::uint32_t ms = 25) {
        headless::AdvanceClock(ms);
        gw::engine::FramePass();
    }

    // Input through the headless queue and the windows' own message handling.
    static void Move(OWindow* w, int x, int y) {
        headless::MouseMove(w->systemWindow, x, y);
        headless::DispatchPending();
    }
    // The pointer arrives in two moves, as a real one does: a control that still holds the capture from
    // an earlier click lets go on the first.
    static void Click(OWindow* w, int x, int y) {
        headless::MouseMove(w->systemWindow, x - 1, y);
        headless::MouseMove(w->systemWindow, x, y);
        headless::ButtonDown(w->systemWindow, 1, x, y);
        headless::ButtonUp(w->systemWindow, 1, x, y);
        headless::DispatchPending();
    }
    static void ClickOn(OWindow* w, const OGraph* control) {
        Click(w, static_cast<int>(control->absX + control->w / 2),
              static_cast<int>(control->absY + control->h / 2));
    }
    static void Key(OWindow* w, int virtualKey) { gwtest::KeyStroke(w, virtualKey); }

    // The newest live window when it is of type W, else null.
    template <class W>
    static W* Newest() {
        return gwtest::NewestWindow<W>();
    }

    fs::path folder_;
    std::unique_ptr<gw::storage::StateFileStore> store_;
    gw::storage::SaveTracker saves_;
    std::size_t liveObjects_ = 0;
};

}  // namespace playtest
