// The game window on real clips: its layout, sprite failures, progress, buttons and keys, and a win
// through real input that opens the new-level dialog on the first input three seconds later, never before.
#include <algorithm>
#include <cstring>

#include "PlayTest.h"
#include "dialogs/Wndexit.h"
#include "dialogs/Wndhelp.h"
#include "dialogs/Wndnewlevel.h"
#include "dialogs/Wndoptions.h"
#include "rules/Progress.h"
#include "graph/Otext.h"
#include "gw/Settings.h"

namespace playtest {
namespace {

using gw::rules::Body;

OText* FindText(OWindow* window, const char* text) {
    for (OGraph* object : window->objects)
        if (auto* t = dynamic_cast<OText*>(object); t && OGraph::IsAlive(t) && t->text == text) return t;
    return nullptr;
}

// Sorts level 1's atoms by hand: colour 1 into the left room, colour 2 into the right half, all far
// from the wall so that the next tick finds the left room complete.
void SortLevelOne(OGameWindow* game) {
    float left = 40, right = 480;
    for (Body* atom : game->Game()->field.atoms) {
        if (atom->Tag() == 1) {
            atom->SetPosition(left, 200, gw::rules::kMovedAtomDepth);
            left += 100;
        } else {
            atom->SetPosition(right, 300, gw::rules::kMovedAtomDepth);
            right += 100;
        }
    }
}

class GameWindowTest : public PlayTest {
protected:
    // Plays level 1 for `ms`, then wins it through a mouse move and the next frame.
    void WinLevelOne(OGameWindow* game, std::uint32_t ms = 2000) {
        for (std::uint32_t t = 0; t < ms; t += 25) Frame();
        ASSERT_FALSE(game->State()->finished);
        SortLevelOne(game);
        Move(game, 300, 250);
        Frame();
        ASSERT_TRUE(game->State()->finished);
    }
};

TEST_F(GameWindowTest, LayoutFollowsTheClientAreaOfTheDialogFrame) {
    OGameWindow* game = MakeGame();
    EXPECT_EQ(game->width, 794);
    EXPECT_EQ(game->height, 594);
    EXPECT_EQ(game->frameRate, 40);
    EXPECT_EQ(headless::Info(game->systemWindow).caption, "Gatewarden");

    const OButton* c = game->closeButton;
    EXPECT_EQ(c->absX, 794 - c->w - 2);
    EXPECT_EQ(game->minimiseButton->absX, c->absX - game->minimiseButton->w - 2);
    EXPECT_EQ(game->helpButton->absX, game->minimiseButton->absX - game->helpButton->w - 2);
    for (const OButton* b : {game->closeButton, game->minimiseButton, game->helpButton})
        EXPECT_EQ(b->absY, 0);
    const OButton* row[] = {game->newButton, game->levelsButton, game->moreButton, game->exitButton};
    EXPECT_EQ(row[0]->absX, 5);
    EXPECT_EQ(row[0]->absY, 594 - row[0]->h - 10);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(row[i]->absX, row[i - 1]->absX + row[i - 1]->w + 5);
        EXPECT_EQ(row[i]->absY, row[0]->absY);
    }
    // The buttons come from their own clips, not the default face, and fit between the frame bars.
    EXPECT_GT(game->exitButton->absX + game->exitButton->w, 400);
    EXPECT_LT(game->exitButton->absX + game->exitButton->w, 614);

    OText* time = game->timeLabel;
    OText* caption = FindText(game, "Time:");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(time->text, "0");
    EXPECT_EQ(game->levelLabel->text, "Level 1");
    EXPECT_EQ(time->absX, 694);
    EXPECT_EQ(time->absY, 514);
    EXPECT_EQ(caption->absX, 614);
    EXPECT_EQ(caption->absY, 514);
    EXPECT_EQ(game->levelLabel->absX, 614);
    EXPECT_GT(game->levelLabel->h, 0);
    EXPECT_EQ(game->levelLabel->absY, 514 + game->levelLabel->h);
    for (const OText* label : {time, caption, game->levelLabel}) {
        EXPECT_STREQ(label->style.faceName, "Comic Sans MS");
        EXPECT_EQ(label->style.height, 32);
        EXPECT_EQ(label->style.colour, 0x800000u);
    }

    // The top 16 pixels drag the window except where a button is.
    EXPECT_EQ(headless::HitTest(game->systemWindow, 400, 5), gw::platform::Reply::Caption);
    EXPECT_EQ(headless::HitTest(game->systemWindow, 400, 16), gw::platform::Reply::Default);
    EXPECT_EQ(headless::HitTest(game->systemWindow, static_cast<int>(c->absX + 2), 5),
              gw::platform::Reply::Default);

    // Level 1: one vertical wall (bar and hole) and six atoms; four frame bars.
    EXPECT_EQ(game->Game()->field.atoms.size(), 6u);
    EXPECT_EQ(game->Game()->field.verticalHoles.size(), 1u);
}

TEST_F(GameWindowTest, MissingPlayfieldSpriteFailsWithErrorCodeTwo) {
    for (const char* name : {"SKINS/1.clp", "SKINS/4.clp", "SKINS/h1.clp", "SKINS/vHole3.clp"}) {
        SCOPED_TRACE(name);
        fs::remove_all(folder_ / "data");
        UseDataCopy();
        RemoveDataFile(name);
        gw::engine::WindowCreation().requestedWidth = 800;
        gw::engine::WindowCreation().requestedHeight = 600;
        auto* game = new OGameWindow(*store_, saves_);
        ASSERT_EQ(game->errorCode, 0);
        EXPECT_FALSE(game->Create());
        EXPECT_EQ(game->errorCode, 2);
        game->Dispose();
        EXPECT_EQ(OGraph::LiveCount(), liveObjects_);  // every prototype loaded before the failure is gone
    }
}

TEST_F(GameWindowTest, MissingFrameBarsAndButtonFacesAreNotErrors) {
    UseDataCopy();
    RemoveDataFile("SKINS/hBar.clp");
    RemoveDataFile("SKINS/vBar.clp");
    RemoveDataFile("CLP/btMore.clp");
    OGameWindow* game = MakeGame();
    EXPECT_EQ(game->errorCode, 0);
    // The More button falls back on the default face.
    EXPECT_GT(game->moreButton->w, 0);
    EXPECT_EQ(game->Game()->field.atoms.size(), 6u);
}

TEST_F(GameWindowTest, ProgressIsLoadedFromItsStore) {
    gw::rules::Progress saved;
    saved.level = 7;
    saved.soundOn = false;
    saved.bestTimes[6] = 30;
    ASSERT_TRUE(gwtest::SaveStoredProgress(StateFile().string(), saved));
    OGameWindow* game = MakeGame();
    EXPECT_EQ(game->State()->level, 7);
    EXPECT_FALSE(game->State()->soundOn);
    EXPECT_EQ(game->State()->bestTimes[6], 30);
    EXPECT_EQ(game->levelLabel->text, "Level 7");
    EXPECT_EQ(game->Game()->field.atoms.size(), 15u);  // level 7: three colours of five
}

TEST_F(GameWindowTest, ClockRunsWhileMinimisedAndStopsAtTheWin) {
    OGameWindow* game = MakeGame();
    Frame();
    Key(game, 0x7B);  // F12
    EXPECT_TRUE(headless::Info(game->systemWindow).minimised);
    for (int i = 0; i < 80; ++i) Frame();
    EXPECT_EQ(game->timeLabel->text, "2");
    game->ShowRestored(true);
    ClickOn(game, game->minimiseButton);
    EXPECT_TRUE(headless::Info(game->systemWindow).minimised);

    SortLevelOne(game);
    Move(game, 300, 250);
    Frame();
    ASSERT_TRUE(game->State()->finished);
    const std::string shown = game->timeLabel->text;
    const float x = game->Game()->field.atoms[0]->X();
    for (int i = 0; i < 80; ++i) Frame();
    EXPECT_EQ(game->timeLabel->text, shown);
    EXPECT_NE(game->Game()->field.atoms[0]->X(), x);  // atoms keep moving after the win
}

TEST_F(GameWindowTest, NewRestartsTheLevelWithTheClockAtZero) {
    OGameWindow* game = MakeGame();
    for (int i = 0; i < 80; ++i) Frame();
    const std::vector<Body*> before = game->Game()->field.atoms;
    ClickOn(game, game->newButton);
    EXPECT_EQ(game->State()->elapsed, 0);
    EXPECT_EQ(game->timeLabel->text, "0");
    EXPECT_EQ(game->Game()->field.atoms.size(), 6u);
    EXPECT_EQ(game->State()->level, 1);

    // After a win, New plays the same level again.
    WinLevelOne(game);
    ClickOn(game, game->newButton);
    EXPECT_FALSE(game->State()->finished);
    EXPECT_EQ(game->State()->level, 1);
    EXPECT_TRUE(game->Game()->field.verticalHoles[0]->Visible());
}

TEST_F(GameWindowTest, MoreOpensTheCataloguePageFillingTheScreen) {
    OGameWindow* game = MakeGame();
    ClickOn(game, game->moreButton);
    const auto opens = headless::ShellOpens();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target,
              std::string(gw::settings::kSiteUrl) + "/cgi-bin/screen.pl/games.shtml?r=gw&c=b");
    EXPECT_TRUE(opens[0].maximised);
    EXPECT_FALSE(game->disabled);
}

TEST_F(GameWindowTest, ExitAndCloseOpenTheQuitDialog) {
    OGameWindow* game = MakeGame();
    for (OButton* button : {game->exitButton, game->closeButton}) {
        ClickOn(game, button);
        auto* quit = Newest<OWndExit>();
        ASSERT_NE(quit, nullptr);
        EXPECT_EQ(quit->owner, game);
        EXPECT_TRUE(game->disabled);
        EXPECT_EQ(
            headless::Info(quit->systemWindow).outer.right - headless::Info(quit->systemWindow).outer.left,
            300);
        ClickOn(quit, quit->noButton);
        EXPECT_EQ(Newest<OGameWindow>(), game);
        EXPECT_FALSE(game->disabled);
    }
    EXPECT_FALSE(game->closeRequest);
    EXPECT_FALSE(fs::exists(StateFile()));
}

TEST_F(GameWindowTest, WinSavesAndOpensTheNewLevelDialogOnTheFirstInputAfterThreeSeconds) {
    OGameWindow* game = MakeGame();
    WinLevelOne(game, 2000);
    EXPECT_EQ(game->State()->bestTimes[0], 2);
    gw::rules::Progress saved;
    ASSERT_TRUE(LoadSaved(saved));
    EXPECT_EQ(saved.bestTimes[0], 2);

    // Three seconds of input after the win open nothing.
    for (std::uint32_t t = 25; t <= 3000; t += 25) {
        Frame();
        Move(game, 300, 200 + static_cast<int>(t % 100));
        Key(game, 'A');
        ASSERT_EQ(Newest<OWndNewLevel>(), nullptr) << t << " ms after the win";
    }
    // The frame that passes three seconds schedules it; it still waits for input.
    Frame();
    EXPECT_TRUE(game->State()->newLevelPending);
    Frame();
    EXPECT_EQ(Newest<OWndNewLevel>(), nullptr);
    Move(game, 310, 250);
    auto* dialog = Newest<OWndNewLevel>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->owner, game);
    EXPECT_TRUE(game->disabled);
    EXPECT_FALSE(game->State()->newLevelPending);

    // While the dialog is open the game is not ticked: atoms stand still.
    const float x = game->Game()->field.atoms[0]->X();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(game->Game()->field.atoms[0]->X(), x);

    // No keeps the solved level; the dialog is not offered again.
    ClickOn(dialog, dialog->noButton);
    EXPECT_EQ(Newest<OGameWindow>(), game);
    EXPECT_TRUE(game->State()->finished);
    for (int i = 0; i < 200; ++i) Frame();
    Move(game, 200, 200);
    EXPECT_EQ(Newest<OWndNewLevel>(), nullptr);
}

TEST_F(GameWindowTest, PendingDialogOpensOnAKeyOrAButtonPressAndTakesThatInput) {
    struct Case {
        const char* name;
        void (*input)(OGameWindow*);
    };
    const Case cases[] = {
        {"key", [](OGameWindow* g) { Key(g, 'A'); }},
        {"F1", [](OGameWindow* g) { Key(g, 0x70); }},
        {"button on New", [](OGameWindow* g) { ClickOn(g, g->newButton); }},
        {"right button",
         [](OGameWindow* g) {
             headless::ButtonDown(g->systemWindow, 2, 100, 100);
             headless::DispatchPending();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OGameWindow* game = MakeGame();
        WinLevelOne(game, 100);
        for (int i = 0; i < 125; ++i) Frame();
        ASSERT_TRUE(game->State()->newLevelPending);
        c.input(game);
        auto* dialog = Newest<OWndNewLevel>();
        ASSERT_NE(dialog, nullptr);
        // Only the new-level dialog opened; New did not restart the level under it.
        EXPECT_EQ(gw::engine::LiveWindows().size(), 2u);
        EXPECT_TRUE(game->State()->finished);
        game->Dispose();
        EXPECT_TRUE(gw::engine::LiveWindows().empty());
        headless::DispatchPending();
        fs::remove(StateFile());
    }
}

TEST_F(GameWindowTest, HelpAndLevelsOpenOverTheGameAlsoAfterAWin) {
    OGameWindow* game = MakeGame();
    WinLevelOne(game, 100);
    struct Case {
        const char* name;
        void (*input)(OGameWindow*);
    };
    const Case cases[] = {
        {"F1", [](OGameWindow* g) { Key(g, 0x70); }},
        {"F2", [](OGameWindow* g) { Key(g, 0x71); }},
        {"help button", [](OGameWindow* g) { ClickOn(g, g->helpButton); }},
        {"Levels button", [](OGameWindow* g) { ClickOn(g, g->levelsButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.input(game);
        ASSERT_EQ(gw::engine::LiveWindows().size(), 2u);
        OWindow* dialog = gw::engine::LiveWindows().back();
        EXPECT_EQ(dialog->owner, game);
        EXPECT_TRUE(game->disabled);
        dialog->Dispose();
        headless::DispatchPending();
        EXPECT_FALSE(game->disabled);
    }
    // F12 after the win still minimises.
    Key(game, 0x7B);
    EXPECT_TRUE(headless::Info(game->systemWindow).minimised);
}

TEST_F(GameWindowTest, NewLevelYesAdvancesAndWrapsFromTenToOne) {
    const std::pair<int, int> cases[] = {{1, 2}, {9, 10}, {10, 1}};
    for (auto [from, to] : cases) {
        SCOPED_TRACE(from);
        OGameWindow* game = MakeGame();
        game->State()->level = from;
        game->StartLevel();
        game->OpenNewLevelDialog();
        auto* dialog = Newest<OWndNewLevel>();
        ASSERT_NE(dialog, nullptr);
        Frame();
        ClickOn(dialog, dialog->yesButton);
        EXPECT_EQ(Newest<OGameWindow>(), game);
        EXPECT_EQ(game->State()->level, to);
        EXPECT_EQ(game->levelLabel->text, "Level " + std::to_string(to));
        EXPECT_FALSE(game->State()->finished);
        EXPECT_EQ(game->State()->elapsed, 0);
        game->Dispose();
        headless::DispatchPending();
    }
}

TEST_F(GameWindowTest, QuitYesSavesTheLevelBeingPlayedAndAsksToClose) {
    OGameWindow* game = MakeGame();
    game->State()->level = 4;
    game->StartLevel();
    ClickOn(game, game->exitButton);
    auto* quit = Newest<OWndExit>();
    ASSERT_NE(quit, nullptr);
    ClickOn(quit, quit->yesButton);
    EXPECT_TRUE(game->closeRequest);
    EXPECT_EQ(Newest<OGameWindow>(), game);  // the dialog is gone, the game waits for the start-up code
    gw::rules::Progress loaded;
    ASSERT_TRUE(LoadSaved(loaded));
    EXPECT_EQ(loaded.level, 4);
    // A closing game window is not ticked into another frame.
    const float x = game->Game()->field.atoms[0]->X();
    Frame();
    EXPECT_EQ(game->Game()->field.atoms[0]->X(), x);
}

TEST_F(GameWindowTest, AFreshLevelStartsAtZeroWhileAPauseInsideALevelCounts) {
    // A dialog left open for a while, then the level it starts: the pause belongs to no level.
    struct Case {
        const char* name;
        void (*start)(OGameWindow*);
    };
    const Case cases[] = {
        {"new-level Yes 15 s after a win",
         [](OGameWindow* g) {
             for (int i = 0; i < 125; ++i) Frame();
             Move(g, 310, 250);  // opens the pending dialog
             auto* dialog = Newest<OWndNewLevel>();
             ASSERT_NE(dialog, nullptr);
             Frame(15000);
             ClickOn(dialog, dialog->yesButton);
         }},
        {"levels Ok after a minute",
         [](OGameWindow* g) {
             Key(g, 0x71);
             auto* levels = Newest<OWndOptions>();
             ASSERT_NE(levels, nullptr);
             Frame(60000);
             ClickOn(levels, levels->okButton);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OGameWindow* game = MakeGame();
        WinLevelOne(game, 100);
        c.start(game);
        ASSERT_EQ(Newest<OGameWindow>(), game);
        ASSERT_FALSE(game->State()->finished);
        Frame();
        EXPECT_EQ(game->State()->elapsed, 0) << "the first tick of a level adds nothing";
        EXPECT_EQ(game->timeLabel->text, "0");
        Frame();
        EXPECT_EQ(game->State()->elapsed, 25);
        game->Dispose();
        headless::DispatchPending();
        fs::remove(StateFile());
    }

    // Help read for ten seconds in the middle of a level is part of that level's time.
    OGameWindow* game = MakeGame();
    for (int i = 0; i < 40; ++i) Frame();
    const std::int32_t before = game->State()->elapsed;
    Key(game, 0x70);
    auto* help = Newest<OWndHelp>();
    ASSERT_NE(help, nullptr);
    Frame(10000);
    ClickOn(help, help->playButton);
    Frame();
    EXPECT_EQ(game->State()->elapsed, before + 10025);
    EXPECT_EQ(game->timeLabel->text, "11");
}

TEST_F(GameWindowTest, AWinIsCreditedToTheLevelOnThePlayfieldNotToTheBoxChosenSince) {
    OGameWindow* game = MakeGame();
    for (int i = 0; i < 80; ++i) Frame();
    // Level 4 chosen in the levels window, which is then closed from outside: nothing starts.
    Key(game, 0x71);
    auto* levels = Newest<OWndOptions>();
    ASSERT_NE(levels, nullptr);
    ClickOn(levels, levels->levelBoxes[3]);
    headless::CloseRequest(levels->systemWindow);
    headless::DispatchPending();
    ASSERT_EQ(Newest<OGameWindow>(), game);
    ASSERT_EQ(game->State()->level, 4);

    SortLevelOne(game);
    Move(game, 300, 250);
    Frame();
    ASSERT_TRUE(game->State()->finished);
    EXPECT_EQ(game->State()->bestTimes[0], 2);
    EXPECT_EQ(game->State()->bestTimes[3], 1000);
    EXPECT_EQ(game->levelLabel->text, "Level 1");
    gw::rules::Progress saved;
    ASSERT_TRUE(LoadSaved(saved));
    EXPECT_EQ(saved.level, 1);  // the level just won, not the box left ticked
    EXPECT_EQ(saved.bestTimes[0], 2);
    EXPECT_EQ(saved.bestTimes[3], 1000);

    // The level after the win is the one after the level played.
    for (int i = 0; i < 125; ++i) Frame();
    Move(game, 310, 250);
    auto* next = Newest<OWndNewLevel>();
    ASSERT_NE(next, nullptr);
    ClickOn(next, next->yesButton);
    EXPECT_EQ(game->State()->level, 2);
    EXPECT_EQ(game->levelLabel->text, "Level 2");

    // A box clicked and left still decides what New starts.
    Key(game, 0x71);
    levels = Newest<OWndOptions>();
    ASSERT_NE(levels, nullptr);
    ClickOn(levels, levels->levelBoxes[3]);
    headless::CloseRequest(levels->systemWindow);
    headless::DispatchPending();
    ClickOn(game, game->newButton);
    EXPECT_EQ(game->levelLabel->text, "Level 4");
    EXPECT_EQ(game->Game()->field.atoms.size(), 12u);  // level 4: three colours of four
}

TEST_F(GameWindowTest, QuittingSavesTheLevelBeingPlayedNotABoxTickedWithoutOk) {
    OGameWindow* game = MakeGame();
    game->State()->level = 3;
    game->StartLevel();
    Key(game, 0x71);
    auto* levels = Newest<OWndOptions>();
    ASSERT_NE(levels, nullptr);
    ClickOn(levels, levels->levelBoxes[1]);
    Key(levels, 0x1B);  // Escape: the box stays ticked, nothing starts
    headless::DispatchPending();
    ASSERT_EQ(Newest<OWndOptions>(), nullptr);
    ClickOn(game, game->exitButton);
    auto* quit = Newest<OWndExit>();
    ASSERT_NE(quit, nullptr);
    ClickOn(quit, quit->yesButton);
    gw::rules::Progress saved;
    ASSERT_TRUE(LoadSaved(saved));
    EXPECT_EQ(saved.level, 3);
}

TEST_F(GameWindowTest, F12WithTheNewLevelDialogDueOpensItAndMinimises) {
    OGameWindow* game = MakeGame();
    WinLevelOne(game, 100);
    for (int i = 0; i < 125; ++i) Frame();
    ASSERT_TRUE(game->State()->newLevelPending);
    Key(game, 0x7B);
    EXPECT_NE(Newest<OWndNewLevel>(), nullptr);
    EXPECT_TRUE(headless::Info(game->systemWindow).minimised);
    EXPECT_EQ(gw::engine::LiveWindows().size(), 2u);
}

TEST_F(GameWindowTest, APointerThatJumpsFromOneButtonOntoTheNextClicksIt) {
    OGameWindow* game = MakeGame();
    const auto centre = [](const OButton* b) {
        return std::pair{static_cast<int>(b->absX + b->w / 2), static_cast<int>(b->absY + b->h / 2)};
    };
    const auto [mx, my] = centre(game->moreButton);
    const auto [ex, ey] = centre(game->exitButton);
    Move(game, mx, my);
    ASSERT_EQ(game->capture, game->moreButton);
    // One move from More straight onto Exit, then the click, with no move in between.
    Move(game, ex, ey);
    EXPECT_EQ(game->capture, game->exitButton);
    headless::ButtonDown(game->systemWindow, 1, ex, ey);
    headless::ButtonUp(game->systemWindow, 1, ex, ey);
    headless::DispatchPending();
    EXPECT_NE(Newest<OWndExit>(), nullptr);
    EXPECT_TRUE(headless::ShellOpens().empty()) << "More was not clicked";
}

}  // namespace
}  // namespace playtest
