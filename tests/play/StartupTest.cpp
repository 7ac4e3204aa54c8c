// The start-up stages on the headless backend: intro, game, quit and the exit page; closing windows from
// outside; the failures that end the program with a message box (1) or without one (2); and a host
// that may not wait for saves (the browser).
#include "PlayTest.h"
#include "app/Startup.h"
#include "dialogs/Wndexit.h"
#include "rules/Progress.h"
#include "graph/Otext.h"

namespace playtest {
namespace {

class StartupTest : public PlayTest {
protected:
    // Frames and events until the start-up code leaves the intro (or gives up); false when it failed.
    bool RunIntro(gw::app::Startup& startup, int maxFrames = 400) {
        for (int i = 0; i < maxFrames && startup.stage == gw::app::Startup::kIntro; ++i) {
            Frame(40);
            headless::DispatchPending();
            if (!startup.AfterEvent()) return false;
        }
        return startup.stage == gw::app::Startup::kGame;
    }
    bool After(gw::app::Startup& startup) {
        headless::DispatchPending();
        return startup.AfterEvent();
    }
    // Plays from the intro to Exit → Yes and the quit message on the state folder as the test left it.
    // Returns the texts of the message boxes shown up to the end.
    std::vector<std::string> PlayToQuit() {
        std::vector<std::string> texts;
        gw::app::Startup startup;
        EXPECT_TRUE(startup.Begin());
        headless::KeyDown(startup.intro->systemWindow, ' ');
        EXPECT_TRUE(After(startup));
        EXPECT_EQ(startup.stage, gw::app::Startup::kGame);
        if (!startup.game) return texts;
        for (const auto& box : headless::MessageBoxes()) texts.push_back(box.text + " | before the quit");
        headless::ClearRecords();
        ClickOn(startup.game, startup.game->exitButton);
        EXPECT_TRUE(startup.AfterEvent());
        auto* quit = Newest<OWndExit>();
        EXPECT_NE(quit, nullptr);
        if (!quit) return texts;
        ClickOn(quit, quit->yesButton);
        EXPECT_TRUE(startup.AfterEvent());
        EXPECT_EQ(startup.stage, gw::app::Startup::kEnded);
        // The player has been told before the quit message ends the loop and the exit page opens.
        EXPECT_TRUE(headless::ShellOpens().empty());
        for (const auto& box : headless::MessageBoxes()) texts.push_back(box.text);
        int code = -1;
        EXPECT_TRUE(headless::QuitPosted(&code));
        EXPECT_EQ(startup.Finish(code), 0);
        EXPECT_EQ(headless::ShellOpens().size(), 1u);
        return texts;
    }
};

TEST_F(StartupTest, IntroThenGameThenQuitOpensTheExitPageWithCodeZero) {
    gw::app::Startup startup;
    ASSERT_TRUE(startup.Begin());
    ASSERT_NE(startup.intro, nullptr);
    EXPECT_EQ(headless::Info(startup.intro->systemWindow).caption, "Main window");
    EXPECT_EQ(headless::Info(startup.intro->systemWindow).background, 0xFFC0C0u);
    EXPECT_EQ(headless::Info(startup.intro->systemWindow).styleFlags, 3u);
    ASSERT_TRUE(RunIntro(startup));

    // The intro is gone and the game window was made in the same pass.
    ASSERT_EQ(gw::engine::LiveWindows().size(), 1u);
    OGameWindow* game = startup.game;
    ASSERT_EQ(gw::engine::LiveWindows().front(), game);
    const headless::WindowInfo info = headless::Info(game->systemWindow);
    EXPECT_EQ(info.caption, "Gatewarden");
    EXPECT_EQ(info.styleFlags, 7u);
    EXPECT_EQ(info.outer.right - info.outer.left, 800);
    EXPECT_TRUE(game->quitOnDestroy);
    EXPECT_FALSE(game->deleteOnDestroy);
    EXPECT_FALSE(headless::PresentLog().empty());  // its first picture is shown before the first frame

    for (int i = 0; i < 10; ++i) Frame();
    ClickOn(game, game->exitButton);
    ASSERT_TRUE(startup.AfterEvent());
    auto* quit = Newest<OWndExit>();
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(headless::ShellOpens().empty());
    ClickOn(quit, quit->yesButton);
    ASSERT_TRUE(startup.AfterEvent());
    EXPECT_EQ(startup.stage, gw::app::Startup::kEnded);
    EXPECT_TRUE(gw::engine::LiveWindows().empty());
    EXPECT_TRUE(fs::exists(StateFile()));

    int code = -1;
    ASSERT_TRUE(headless::QuitPosted(&code));
    EXPECT_EQ(startup.Finish(code), 0);
    const auto opens = headless::ShellOpens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target, "../html/Games.html");
    EXPECT_TRUE(opens[0].maximised);
}

TEST_F(StartupTest, IntroEndedByAKeyOrClosedFromOutsideGoesOnToTheGame) {
    for (bool fromOutside : {false, true}) {
        SCOPED_TRACE(fromOutside);
        gw::app::Startup startup;
        ASSERT_TRUE(startup.Begin());
        Frame(40);
        if (fromOutside)
            headless::DestroyRequest(startup.intro->systemWindow);
        else
            headless::KeyDown(startup.intro->systemWindow, ' ');
        ASSERT_TRUE(After(startup));
        EXPECT_EQ(startup.stage, gw::app::Startup::kGame);
        ASSERT_NE(startup.game, nullptr);
        EXPECT_EQ(gw::engine::LiveWindows().size(), 1u);
        startup.game->quitOnDestroy = false;
        startup.game->Dispose();
        headless::ClearRecords();
    }
}

TEST_F(StartupTest, TheGameLoadsTheProgressKeptInTheStateFolder) {
    gw::rules::Progress kept;
    kept.level = 7;
    kept.soundOn = false;
    kept.bestTimes[6] = 30;
    ASSERT_TRUE(gwtest::SaveStoredProgress(StateFile().string(), kept));
    gw::app::Startup startup;
    ASSERT_TRUE(startup.Begin());
    headless::KeyDown(startup.intro->systemWindow, ' ');
    ASSERT_TRUE(After(startup));
    ASSERT_NE(startup.game, nullptr);
    EXPECT_EQ(startup.game->State()->level, 7);
    EXPECT_FALSE(startup.game->State()->soundOn);
    EXPECT_EQ(startup.game->State()->bestTimes[6], 30);
    EXPECT_EQ(startup.game->levelLabel->text, "Level 7");
    startup.game->quitOnDestroy = false;
    startup.game->Dispose();
}

TEST_F(StartupTest, GameClosedFromOutsideSavesProgressAndQuitsAsYesDoes) {
    // Closed from outside while playing, and while the quit dialog is still asking.
    for (bool dialogOpen : {false, true}) {
        SCOPED_TRACE(dialogOpen);
        gw::app::Startup startup;
        ASSERT_TRUE(startup.Begin());
        headless::KeyDown(startup.intro->systemWindow, ' ');
        ASSERT_TRUE(After(startup));
        ASSERT_EQ(startup.stage, gw::app::Startup::kGame);
        OGameWindow* game = startup.game;
        game->State()->level = 6;
        game->StartLevel();
        if (dialogOpen) {
            game->OpenQuitDialog();
            ASSERT_NE(Newest<OWndExit>(), nullptr);
        }
        headless::CloseRequest(game->systemWindow);
        headless::DispatchPending();
        // Saved, and left to the start-up code to end, as after Yes.
        EXPECT_TRUE(gw::engine::IsLiveWindow(game));
        EXPECT_TRUE(game->closeRequest);
        ASSERT_TRUE(startup.AfterEvent());
        EXPECT_EQ(startup.stage, gw::app::Startup::kEnded);
        EXPECT_EQ(startup.game, nullptr);
        EXPECT_TRUE(gw::engine::LiveWindows().empty());
        int code = -1;
        ASSERT_TRUE(headless::QuitPosted(&code));
        EXPECT_EQ(startup.Finish(code), 0);
        gw::rules::Progress saved;
        ASSERT_TRUE(LoadSaved(saved));
        EXPECT_EQ(saved.level, 6);
        fs::remove(StateFile());
        headless::ClearRecords();
    }
}

TEST_F(StartupTest, FailuresEndTheProgramWithoutTheExitPage) {
    struct Case {
        const char* name;
        const char* missing;  // data file removed, or null
        bool noWindows;       // the system cannot make windows
        bool failsInBegin;    // the intro fails (else the game window)
        int exitCode;
        bool messageBox;
    };
    const Case cases[] = {
        {"intro clip", "CLP/Logo2.clp", false, true, 1, true},
        {"atom clip", "SKINS/1.clp", false, false, 1, true},
        {"hole clip", "SKINS/vHole1.clp", false, false, 1, true},
        {"no system window", nullptr, true, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_ / "data");
        UseDataCopy();
        if (c.missing) RemoveDataFile(c.missing);
        headless::FailWindowCreation(c.noWindows);
        headless::ClearRecords();
        gw::dialogs::IntroFadeCounter() = 255;

        gw::app::Startup startup;
        bool running = startup.Begin();
        EXPECT_EQ(running, !c.failsInBegin);
        if (running) {
            headless::KeyDown(startup.intro->systemWindow, ' ');
            running = After(startup);
            EXPECT_FALSE(running);
        }
        EXPECT_EQ(startup.exitCode, c.exitCode);
        const auto boxes = headless::MessageBoxes();
        if (c.messageBox) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Could not read clip");
            EXPECT_EQ(boxes[0].caption, "");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_TRUE(headless::ShellOpens().empty());
        EXPECT_TRUE(gw::engine::LiveWindows().empty());
        EXPECT_FALSE(headless::QuitPosted());
        // With the intro failing, no game window was ever made.
        if (c.failsInBegin) {
            EXPECT_EQ(startup.game, nullptr);
        }
        headless::FailWindowCreation(false);
    }
}

TEST_F(StartupTest, QuitWhoseSaveFailsTellsThePlayerBeforeTheProgramEnds) {
    struct Case {
        const char* name;
        bool writable;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"saved", true, {}},
        // A file where the state folder should be: no user, root included, can save below it.
        {"state folder cannot be made", false, {"Your progress could not be saved."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::ClearRecords();
        const fs::path parent = folder_ / c.name;
        if (!c.writable) gwtest::WriteAll(parent, "a file");
        const fs::path stateFolder = parent / "state";
        headless::SetStateFolder(stateFolder.string() + "/");
        EXPECT_EQ(PlayToQuit(), c.told);
        EXPECT_EQ(fs::exists(stateFolder / "state.dat"), c.writable);
    }
}

TEST_F(StartupTest, UnreadableProgressIsToldOnceAndNeverOverwritten) {
    // A folder in place of the state file: unreadable for every user, root included.
    fs::create_directories(StateFile() / "inside");
    const std::vector<std::string> told = PlayToQuit();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Your progress could not be read, so it will not be saved. | before the quit");
    EXPECT_TRUE(fs::is_directory(StateFile() / "inside"));
}

// A store handed over by a host that may not wait: its saves finish only when the test says, so the
// program must not wait for them and must tell the outcome once they have settled.
class HeldStore final : public gw::storage::ProgressStore {
public:
    explicit HeldStore(LoadResult load) : load_(load) {}
    LoadResult Load(std::string& line) override {
        line.clear();
        return load_;
    }
    void Save(const std::string&, SaveDone done) override { held.push_back(std::move(done)); }
    std::vector<SaveDone> held;

private:
    LoadResult load_;
};

TEST_F(StartupTest, AHostThatMayNotWaitFinishesOnceItsSavesHaveSettledAndIsToldThen) {
    struct Case {
        const char* name;
        gw::storage::ProgressStore::LoadResult load;
        bool kept;
        std::vector<std::string> told;  // before the quit, then in Finish
    };
    using Load = gw::storage::ProgressStore::LoadResult;
    const Case cases[] = {
        {"kept", Load::kAbsent, true, {}},
        {"not kept", Load::kAbsent, false, {"Your progress could not be saved."}},
        // The host's own notice stands for the unreadable one, and the failed save is not told again.
        {"no storage", Load::kUnreadable, false, {"no storage here | before the quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless::ClearRecords();
        HeldStore store(c.load);
        gw::app::Startup startup(gw::app::Startup::Progress{&store, false, "no storage here"});
        std::vector<std::string> told;
        ASSERT_TRUE(startup.Begin());
        headless::KeyDown(startup.intro->systemWindow, ' ');
        ASSERT_TRUE(After(startup));
        ASSERT_NE(startup.game, nullptr);
        for (const auto& box : headless::MessageBoxes()) told.push_back(box.text + " | before the quit");
        headless::ClearRecords();
        ClickOn(startup.game, startup.game->exitButton);
        ASSERT_TRUE(startup.AfterEvent());
        auto* quit = Newest<OWndExit>();
        ASSERT_NE(quit, nullptr);
        ClickOn(quit, quit->yesButton);
        // The quit's save is still held: the stages end without waiting and without a verdict.
        ASSERT_TRUE(startup.AfterEvent());
        EXPECT_EQ(startup.stage, gw::app::Startup::kEnded);
        ASSERT_FALSE(store.held.empty());
        EXPECT_FALSE(startup.ReadyToFinish());
        EXPECT_TRUE(headless::MessageBoxes().empty());
        for (auto& done : store.held) done(c.kept);
        EXPECT_TRUE(startup.ReadyToFinish());
        int code = -1;
        EXPECT_TRUE(headless::QuitPosted(&code));
        EXPECT_EQ(startup.Finish(code), 0);
        for (const auto& box : headless::MessageBoxes()) told.push_back(box.text);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(headless::ShellOpens().size(), 1u);
    }
}

// A host whose page can end at any moment saves every change of the progress as it is made, and all
// of it when the page is hidden; before and after the game window nothing is saved.
TEST_F(StartupTest, SavingNowKeepsWhatACloseFromOutsideKeepsOnlyWhileTheGameRuns) {
    std::vector<std::string> lines;
    // What reaches the store: the level field of each save.
    class Recording final : public gw::storage::ProgressStore {
    public:
        explicit Recording(std::vector<std::string>& lines) : lines_(lines) {}
        LoadResult Load(std::string& line) override {
            line.clear();
            return LoadResult::kAbsent;
        }
        void Save(const std::string& line, SaveDone done) override {
            lines_.push_back(line.substr(0, line.find('\t')));
            done(true);
        }

    private:
        std::vector<std::string>& lines_;
    } recording(lines);
    gw::app::Startup page(gw::app::Startup::Progress{&recording, false, "no storage here"});
    ASSERT_TRUE(page.Begin());
    page.SaveProgressNow(false);
    EXPECT_TRUE(lines.empty()) << "saved during the intro";
    headless::KeyDown(page.intro->systemWindow, ' ');
    ASSERT_TRUE(After(page));
    ASSERT_NE(page.game, nullptr);
    page.SaveProgressNow(true);
    EXPECT_TRUE(lines.empty()) << "saved what it had just loaded";
    // A box ticked in the levels window starts nothing, so nothing kept changed; its Ok starts the
    // level, which is the change saved (not one lost to the tick before it).
    page.game->State()->level = 5;
    page.SaveProgressNow(true);
    EXPECT_TRUE(lines.empty()) << "saved a level ticked but not started";
    page.game->StartLevel();
    page.SaveProgressNow(true);
    page.SaveProgressNow(true);
    EXPECT_EQ(lines, std::vector<std::string>{"5"});
    page.SaveProgressNow(false);  // the page is hidden: saved whatever changed
    EXPECT_EQ(lines, (std::vector<std::string>{"5", "5"}));
    ClickOn(page.game, page.game->exitButton);
    ASSERT_TRUE(page.AfterEvent());
    auto* quit = Newest<OWndExit>();
    ASSERT_NE(quit, nullptr);
    ClickOn(quit, quit->yesButton);
    ASSERT_TRUE(page.AfterEvent());
    ASSERT_EQ(page.stage, gw::app::Startup::kEnded);
    const std::size_t atQuit = lines.size();
    page.SaveProgressNow(false);
    EXPECT_EQ(lines.size(), atQuit) << "saved after the game window was gone";
}

}  // namespace
}  // namespace playtest
