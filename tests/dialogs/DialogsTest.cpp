// The help, levels and result windows over a real game window, driven through headless input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/Ocontrol.h"
#include "dialogs/Dialog.h"
#include "dialogs/OpenDialogs.h"
#include "resultcode/ResultCode.h"
#include "dialogs/Wndexit.h"
#include "dialogs/Wndhelp.h"
#include "dialogs/Wndnewlevel.h"
#include "dialogs/Wndoptions.h"
#include "dialogs/Wndresult.h"
#include "engine/FrameThread.h"
#include "hosts/headless/Headless.h"
#include "game/Game.h"
#include "graph/Otext.h"
#include "storage/StateFileStore.h"
#include "tests/support/HeadlessTest.h"
#include "tests/support/TempFolder.h"

namespace {

namespace headless = gw::headless;

// Gives each test its own game window, built on the generated data and an empty state folder. A
// test opens a dialog through the game window or the dialog functions, fetches it with Top, sends
// headless input to its system window, and then reads the controls, the game state and the
// recorded sounds and shell opens. Queued work such as a close takes effect in Dispatch, so
// assertions about it come afterwards.
class DialogsTest : public ::testing::Test {
protected:
    // The order counts: the headless host is reset and given its folders first, then the creation
    // settings are filled in, and only then is the game window made. A failed ASSERT here makes
    // the test framework skip the test body.
    void SetUp() override {
        gwtest::ResetHeadless();
        headless::SetWaveDuration(0);
        headless::SetDataFolder(GW_TEST_DATA_DIR);
        stateDir_ = gwtest::FreshTempFolder("dialogs");
        headless::SetStateFolder(stateDir_.string() + "/");

        // As the start-up code makes the game window.
        gw::engine::WindowCreation() = gw::engine::CreationSettings{};
        // These settings are shared between tests and reached through a reference, so they start
        // from defaults above before the values for this window go in.
        gw::engine::WindowCreation().backgroundColour = 0xFFC0C0;
        gw::engine::WindowCreation().styleFlags = 7;
        gw::engine::WindowCreation().requestedWidth = 800;
        gw::engine::WindowCreation().requestedHeight = 600;
        // The store has to exist before the game window, which is handed a reference to it. As a
        // fixture member it is destroyed after TearDown, when the windows are already gone.
        store_ =
            std::make_unique<gw::storage::StateFileStore>((stateDir_ / OGameWindow::kStateFileName).string());
        game = new OGameWindow(*store_, gw::storage::SaveTracker{});
        game->dialogs = &gw::dialogs::ProgramDialogs();
        ASSERT_EQ(game->errorCode, 0);
        ASSERT_TRUE(game->Create()) << "the game window needs the generated data in " << GW_TEST_DATA_DIR;
        // Cleared last, so that a test counts only the sounds and shell opens it caused itself.
        headless::ClearRecords();
    }

    // The windows go first, while the store and its folder still exist.
    void TearDown() override {
        gwtest::DisposeAllWindows();
        std::filesystem::remove_all(stateDir_);
    }

    // The newest live window as a dialog of type T (null when it is not one).
    template <class T>
    T* Top() {
        return gwtest::NewestWindow<T>();
    }

    static void Dispatch() { headless::DispatchPending(); }
    // A pointer arriving at (x, y): the first move reaches only a control that still holds the capture
    // (which lets go of it), the next one the control under the pointer, as with a real mouse.
    static void MoveTo(OWindow* w, int x, int y) {
        headless::MouseMove(w->systemWindow, x, y);
        headless::MouseMove(w->systemWindow, x, y);
        Dispatch();
    }
    // A left click at the centre of a control.
    static void ClickOn(OWindow* w, const OGraph* target) {
        // The point is worked out before any input is sent, because the click may close the window
        // and take the target with it. Fractions are cut: a centre at 42.5 becomes 42.
        const int x = static_cast<int>(target->absX + target->w / 2);
        const int y = static_cast<int>(target->absY + target->h / 2);
        // The move is dispatched before the press, so the control under the pointer has been
        // entered by the time the button goes down.
        MoveTo(w, x, y);
        headless::ButtonDown(w->systemWindow, 1, x, y);
        headless::ButtonUp(w->systemWindow, 1, x, y);
        Dispatch();
    }
    static void PressKey(OWindow* w, int key) { gwtest::KeyStroke(w, key); }
    static void Type(OWindow* w, const std::string& text) { gwtest::TypeText(w, text); }
    static int CountOf(const std::vector<std::string>& list, const std::string& item) {
        return static_cast<int>(std::count(list.begin(), list.end(), item));
    }

    // The top-level texts of a window, in the order they were added.
    static std::vector<OText*> Texts(OWindow* w) {
        std::vector<OText*> texts;
        for (OGraph* object : w->objects)
            if (auto* text = dynamic_cast<OText*>(object)) texts.push_back(text);
        return texts;
    }

    // Uses EXPECT because an ASSERT cannot return from a function that has a value. The result is
    // null when the newest window is not the levels window, so a test that may meet that case
    // checks it first.
    OWndOptions* OpenLevels() {
        EXPECT_TRUE(gw::dialogs::OpenLevelsWindow(game));
        return Top<OWndOptions>();
    }

    // Not deleted by the fixture; TearDown disposes of it together with the other windows.
    OGameWindow* game = nullptr;

    std::filesystem::path stateDir_;
    std::unique_ptr<gw::storage::StateFileStore> store_;  // the game window's progress, in stateDir_
};

// ---- Help window ----

TEST_F(DialogsTest, HelpShowsTheTitleCentredAndTheFourParagraphsWrappedFromTheLeftMargin) {
    ASSERT_TRUE(gw::dialogs::OpenHelpWindow(game));
    auto* help = Top<OWndHelp>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->width, 684);  // 690 x 530 outer inside the 3-pixel frame
    EXPECT_EQ(help->height, 524);
    EXPECT_TRUE(game->disabled);

    // The title is the first text and the words of the story follow as one text object each, so
    // the wrapping can be read from their positions.
    const std::vector<OText*> words = Texts(help);
    ASSERT_FALSE(words.empty());
    OText* title = words.front();
    EXPECT_EQ(title->text, "Gatewarden ");
    EXPECT_EQ(title->style.height, 36);
    EXPECT_EQ(title->style.colour, 0x000064u);
    // The middle between 20 and 664 is 342, which is also half the width of 684. One pixel of
    // tolerance covers rounding.
    EXPECT_NEAR(title->absX + title->w / 2, help->width / 2, 1.0) << "centred between 20 and W - 20";

    // The loop joins the words back into running text and notes where each line begins, so content
    // and layout are checked from one pass.
    std::string body;
    std::map<float, float> lineStarts;  // y -> leftmost x
    for (std::size_t i = 1; i < words.size(); ++i) {
        const OText* word = words[i];
        body += word->text;
        EXPECT_EQ(word->style.height, 22);
        EXPECT_EQ(word->style.weight, 500);
        EXPECT_EQ(word->style.colour, 0u);
        EXPECT_STREQ(word->style.faceName, "Arial");
        EXPECT_LE(word->absX + word->w, help->width - 20) << word->text;
        // emplace adds an entry only for a new y; for a known line it returns the existing entry,
        // which is then lowered to the smaller x. An exact float key works as long as the words of
        // a line share one y.
        auto [it, fresh] = lineStarts.emplace(word->absY, word->absX);
        if (!fresh) it->second = std::min(it->second, word->absX);
    }
    std::string expected;
    // Each word carries its own trailing space, so a paragraph ends in one space as well. A word
    // lost or doubled at a line break would make the two strings differ.
    for (const char* paragraph : OWndHelp::kParagraphs) expected += std::string(paragraph) + " ";
    EXPECT_EQ(body, expected);
    EXPECT_NE(body.find("Creation - \"The Law of Growing Chaos\". When"), std::string::npos);
    EXPECT_GT(lineStarts.size(), 8u) << "the paragraphs wrap";
    for (const auto& [y, x] : lineStarts) EXPECT_EQ(x, 20) << "line at y " << y;
    EXPECT_EQ(words[1]->absY, title->absY + title->h + 10) << "the story starts 10 below the title line";
    // Play fills the bottom-right corner, so a word is clear of it when it ends left of the button
    // or above it. The title is checked along with the story.
    const ORECT play = help->playButton->OwnRect();
    for (const OText* word : words) {
        const ORECT r = word->OwnRect();
        EXPECT_LE(r.bottom, help->height) << "all of the story is visible: " << word->text;
        EXPECT_TRUE(r.right <= play.left || r.bottom <= play.top) << "no word under Play: " << word->text;
    }

    // Play sits 10 in from the bottom-right corner.
    EXPECT_EQ(help->playButton->absX + help->playButton->w, help->width - 10);
    EXPECT_EQ(help->playButton->absY + help->playButton->h, help->height - 10);
    EXPECT_STREQ(help->playButton->GetText(), "Play");
}

// Play has the focus as soon as the window opens, so Enter reaches it without a hover. Afterwards
// the game window must be enabled and the newest window again.
TEST_F(DialogsTest, EnterClosesHelpAtOnceWithoutThePointerMoving) {
    ASSERT_TRUE(gw::dialogs::OpenHelpWindow(game));
    auto* help = Top<OWndHelp>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->focus, help->playButton);
    PressKey(help, OControl::kKeyEnter);
    EXPECT_FALSE(gw::engine::IsLiveWindow(help));
    EXPECT_FALSE(game->disabled);
    EXPECT_EQ(Top<OGameWindow>(), game);
    EXPECT_TRUE(headless::ShellOpens().empty());
}

// Both settings run on one game window, which is why each round closes its help window. Records
// are cleared after opening, so only the hover counts; MoveTo sends two moves, yet one sound is
// expected because the button is entered once.
TEST_F(DialogsTest, HoveringPlayPlaysTheSoundOnlyWithSoundOn) {
    for (const bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn);
        game->State()->soundOn = soundOn;
        ASSERT_TRUE(gw::dialogs::OpenHelpWindow(game));
        auto* help = Top<OWndHelp>();
        headless::ClearRecords();
        MoveTo(help, static_cast<int>(help->playButton->absX + 5),
               static_cast<int>(help->playButton->absY + 5));
        EXPECT_EQ(CountOf(headless::WavesPlayed(), "WAV\\over.wav"), soundOn ? 1 : 0);
        help->PostClose();
        Dispatch();
        ASSERT_FALSE(gw::engine::IsLiveWindow(help));
    }
}

// The starting count already includes the game window's objects, so each dialog must bring the
// count back to exactly that number. The result window is closed before the levels window that
// owns it.
TEST_F(DialogsTest, EachDialogReleasesAllItsObjectsWhenItCloses) {
    // The live-object set keeps every object reachable, so a leak shows in its count, not in a leak check.
    const std::size_t before = OGraph::LiveCount();
    ASSERT_TRUE(gw::dialogs::OpenHelpWindow(game));
    Top<OWndHelp>()->PostClose();
    Dispatch();
    EXPECT_EQ(OGraph::LiveCount(), before) << "help";

    OWndOptions* levels = OpenLevels();
    ASSERT_TRUE(levels->OpenResultWindow());
    Top<OWndResult>()->PostClose();
    Dispatch();
    EXPECT_EQ(Top<OWndOptions>(), levels);
    levels->PostClose();
    Dispatch();
    EXPECT_EQ(OGraph::LiveCount(), before) << "levels and result, with the box face prototypes";
}

// ---- Levels window ----

TEST_F(DialogsTest, LevelsListsBestTimesAndTheirTotal) {
    struct Case {
        std::vector<int> times;  // levels 1, 2, ...; the rest have none
        const char* total;
    };
    // A level without a time counts 1000. With no times that makes 10 x 1000 = 10000; with 45 and
    // 30 it is 75 + 8 x 1000 = 8075. The number is padded to seven characters after the colon, so
    // the shorter total has one more space.
    const Case cases[] = {
        {{}, "Total time:  10000"},
        {{45, 30}, "Total time:   8075"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        auto& best = game->State()->bestTimes;
        // Refilled for each case, so times from the case before do not carry over.
        best.fill(1000);
        for (std::size_t i = 0; i < c.times.size(); ++i) best[i] = c.times[i];
        OWndOptions* levels = OpenLevels();
        ASSERT_NE(levels, nullptr);
        ASSERT_EQ(levels->levelBoxes.size(), 10u);
        ASSERT_EQ(levels->timeLabels.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            const OText* level = levels->levelLabels[static_cast<std::size_t>(i)];
            const OText* time = levels->timeLabels[static_cast<std::size_t>(i)];
            const OCheckbox* box = levels->levelBoxes[static_cast<std::size_t>(i)];
            // Levels 1 to 9 get a second space, which makes their labels as long as that of level
            // 10.
            EXPECT_EQ(level->text, (i < 9 ? "Level  " : "Level ") + std::to_string(i + 1));
            EXPECT_EQ(time->text, std::to_string(best[static_cast<std::size_t>(i)]));
            EXPECT_EQ(box->absX, 30);
            // Rows are 25 apart: the first box stands at y 30 and the tenth at 30 + 225 = 255.
            EXPECT_EQ(box->absY, 30 + 25 * i);
            EXPECT_EQ(level->absX, box->absX + box->w + 10);
            EXPECT_EQ(time->absY, box->absY);
            EXPECT_EQ(time->absX + time->w, levels->width - 30) << "right-aligned";
            EXPECT_EQ(time->style.colour, OWndOptions::kLabelColour);
        }
        ASSERT_NE(levels->totalLabel, nullptr);
        EXPECT_EQ(levels->totalLabel->text, c.total);
        EXPECT_EQ(levels->totalLabel->absX + levels->totalLabel->w, levels->width - 30);
        EXPECT_EQ(levels->totalLabel->absY,
                  levels->timeLabels.back()->absY + levels->timeLabels.back()->h + 5);
        // The next case needs a new window, which takes its labels from the best times set by
        // then.
        levels->PostClose();
        Dispatch();
        ASSERT_FALSE(gw::engine::IsLiveWindow(levels));
    }
}

TEST_F(DialogsTest, ChoosingLevelFourAndOkStartsLevelFour) {
    // Written straight into the state, so the levels window opens with box 2 checked while the
    // game's label still reads Level 1.
    game->State()->level = 2;
    OWndOptions* levels = OpenLevels();
    ASSERT_NE(levels, nullptr);
    // Lists the level numbers of the checked boxes, counted from 1. Comparing the whole list shows
    // both that the right box is on and that no other is.
    auto checked = [&] {
        std::vector<int> on;
        for (std::size_t i = 0; i < levels->levelBoxes.size(); ++i)
            if (levels->levelBoxes[i]->CurrentState() == 1) on.push_back(static_cast<int>(i) + 1);
        return on;
    };
    EXPECT_EQ(checked(), std::vector<int>{2});

    ClickOn(levels, levels->levelBoxes[3]);
    EXPECT_EQ(checked(), std::vector<int>{4});
    // The click itself writes the choice into the game state. The label changes only when a level
    // starts, so the two may differ until Ok.
    EXPECT_EQ(game->State()->level, 4);
    // A second click on the same box must not clear it, or no level would be chosen.
    ClickOn(levels, levels->levelBoxes[3]);
    EXPECT_EQ(checked(), std::vector<int>{4}) << "the checked box stays checked";
    EXPECT_EQ(game->levelLabel->text, "Level 1") << "a click only chooses; Ok starts";

    ClickOn(levels, levels->okButton);
    EXPECT_FALSE(gw::engine::IsLiveWindow(levels));
    EXPECT_EQ(game->State()->level, 4);
    EXPECT_EQ(game->levelLabel->text, "Level 4");
    EXPECT_FALSE(game->disabled);
}

// The close comes through the system window instead of a button. The click has already stored
// level 7, from box index 6, so the choice outlives the window although Ok was never pressed.
TEST_F(DialogsTest, ClosingLevelsFromOutsideKeepsTheChoiceButStartsNothing) {
    OWndOptions* levels = OpenLevels();
    ClickOn(levels, levels->levelBoxes[6]);
    headless::CloseRequest(levels->systemWindow);
    Dispatch();
    EXPECT_FALSE(gw::engine::IsLiveWindow(levels));
    EXPECT_EQ(game->State()->level, 7);
    EXPECT_EQ(game->levelLabel->text, "Level 1");
}

// Unlike Play in the help window, the boxes ignore the sound setting. Entering gives one sound and
// clicking another, hence two.
TEST_F(DialogsTest, LevelBoxesPlayTheirSoundEvenWithSoundOff) {
    game->State()->soundOn = false;
    OWndOptions* levels = OpenLevels();
    const OCheckbox* box = levels->levelBoxes[5];
    headless::ClearRecords();
    ClickOn(levels, box);  // enter, then click
    EXPECT_EQ(CountOf(headless::WavesPlayed(), "WAV\\over.wav"), 2);
}

// ---- Result window ----

TEST_F(DialogsTest, PublishShowsTheSameTotalAndOkOpensTheResultAddress) {
    auto& best = game->State()->bestTimes;
    best.fill(1000);
    best[0] = 45;
    best[1] = 30;
    OWndOptions* levels = OpenLevels();
    ClickOn(levels, levels->publishButton);
    auto* result = Top<OWndResult>();
    ASSERT_NE(result, nullptr);
    // The levels window owns the result window, so it is the one disabled now and enabled again on
    // closing.
    EXPECT_EQ(result->owner, levels);
    EXPECT_TRUE(levels->disabled);
    EXPECT_EQ(result->totalTime, 8075);
    // Button captions are not among the window's top-level objects, so this list holds just the
    // message and the prompt, one entry per word.
    std::vector<std::string> words;
    for (const OText* t : Texts(result)) words.push_back(t->text);
    EXPECT_EQ(words, (std::vector<std::string>{"Your ", "total ", "time ", "is ", "8075 ", "Enter ", "your ",
                                               "name: "}));

    EXPECT_EQ(result->focus, result->nameField) << "the name can be typed at once";
    // The space, the ampersand and the question mark would have a meaning of their own in an
    // address, so they show that the name travels in encoded form.
    Type(result, "Ann & Bob?");
    EXPECT_STREQ(result->nameField->GetText(), "Ann & Bob?");
    ClickOn(result, result->okButton);
    // From here on the result pointer may be compared but no longer followed.
    EXPECT_FALSE(gw::engine::IsLiveWindow(result));
    EXPECT_TRUE(gw::engine::IsLiveWindow(levels)) << "closing returns to the levels window";
    EXPECT_FALSE(levels->disabled);

    const auto opens = headless::ShellOpens();
    ASSERT_EQ(opens.size(), 1u);
    // The record is a tab-separated list with the total first and the name third. The expected
    // digits come from the program's own encoder, so this fixes the fields and their order, not
    // the encoding.
    const std::string digits = gw::resultcode::EncodeResult("8075\t0\tAnn & Bob?\tgtw\texe");
    EXPECT_EQ(opens[0].target, gw::resultcode::ResultAddress(digits));
    EXPECT_TRUE(opens[0].maximised);
    // Everything after the marker must be a digit. If the marker were absent, npos + 3 would wrap
    // round to 2 and the search would meet a letter of the address, so the check would still fail.
    EXPECT_EQ(opens[0].target.find_first_not_of("0123456789", opens[0].target.find("?e=") + 3),
              std::string::npos);
}

TEST_F(DialogsTest, TheNameFieldTakesNoMoreThanThePublishedAddressCarries) {
    OWndOptions* levels = OpenLevels();
    ClickOn(levels, levels->publishButton);
    auto* result = Top<OWndResult>();
    ASSERT_NE(result, nullptr);
    // Both ways in are tried: a text set by the owner, ten characters too long, is cut, and a
    // character typed into the full field is refused. A z in the name would show the second had
    // failed.
    result->nameField->SetText(std::string(gw::resultcode::kMaxPublishedName + 10, 'n').c_str());
    Type(result, "z");
    const std::string name = result->nameField->GetText();
    EXPECT_EQ(name, std::string(gw::resultcode::kMaxPublishedName, 'n'));
    // The longest name's request line stays within the 64 KiB the results server reads, with room for
    // a long server address.
    EXPECT_LT(("GET " + result->ResultAddress() + " HTTP/1.1").size(), 64u * 1024 - 1000);
}

TEST_F(DialogsTest, EmptyNamePublishesTheBareRecordAndCancelPublishesNothing) {
    OWndOptions* levels = OpenLevels();
    ClickOn(levels, levels->publishButton);
    auto* result = Top<OWndResult>();
    ASSERT_NE(result, nullptr);
    // The state folder is new, so no level has a best time and the total is 10 x 1000.
    EXPECT_EQ(result->totalTime, 10000);
    ClickOn(result, result->cancelButton);
    EXPECT_FALSE(gw::engine::IsLiveWindow(result));
    EXPECT_TRUE(headless::ShellOpens().empty());

    // Cancel has recorded nothing, so the single shell open counted below belongs to this second
    // window.
    ClickOn(levels, levels->publishButton);
    result = Top<OWndResult>();
    ASSERT_NE(result, nullptr);
    // Enter on the focused Ok (after the pointer has given it the focus), then a stray click before the
    // close is handled: one publication only.
    MoveTo(result, static_cast<int>(result->okButton->absX + 5),
           static_cast<int>(result->okButton->absY + 5));
    // Sent directly to the host because PressKey and ClickOn dispatch on their own: the window
    // would be gone before the click, and two answers could not meet in one queue.
    headless::KeyDown(result->systemWindow, OControl::kKeyEnter);
    headless::KeyUp(result->systemWindow, OControl::kKeyEnter);
    headless::ButtonDown(result->systemWindow, 1, static_cast<int>(result->okButton->absX + 5),
                         static_cast<int>(result->okButton->absY + 5));
    headless::ButtonUp(result->systemWindow, 1, static_cast<int>(result->okButton->absX + 5),
                       static_cast<int>(result->okButton->absY + 5));
    Dispatch();
    EXPECT_FALSE(gw::engine::IsLiveWindow(result));
    const auto opens = headless::ShellOpens();
    ASSERT_EQ(opens.size(), 1u);
    // An empty name leaves two tabs side by side, so the later fields keep their positions.
    EXPECT_EQ(opens[0].target,
              gw::resultcode::ResultAddress(gw::resultcode::EncodeResult("10000\t0\t\tgtw\texe")));
}

// The failure switch stays on until it is turned off, so only the result window is affected. The
// levels window must end up enabled, since no dialog exists whose closing would enable it again.
TEST_F(DialogsTest, AResultWindowThatCannotBeMadeLeavesTheLevelsWindowWorking) {
    OWndOptions* levels = OpenLevels();
    headless::FailWindowCreation(true);
    EXPECT_FALSE(levels->OpenResultWindow());
    headless::FailWindowCreation(false);
    EXPECT_EQ(Top<OWndOptions>(), levels);
    EXPECT_FALSE(levels->disabled);
    ClickOn(levels, levels->okButton);
    EXPECT_FALSE(gw::engine::IsLiveWindow(levels));
}

// ---- The pointer after a dialog ----

TEST_F(DialogsTest, APressOnThePointerLeftWhereItWasWhenTheDialogOpenedReachesTheButtonUnderIt) {
    // The button that opened the dialog lost the pointer while the game window was disabled; once the
    // dialog is gone, a press without any move in between must still land on it.
    struct Case {
        const char* name;
        // A pointer to member lets the table name a button without a window; it is joined to this
        // test's game window inside the loop.
        OButton* OGameWindow::*button;
        // A type cannot be stored in a table, so each case brings its own cast test. The lambdas
        // capture nothing, which lets them convert to plain function pointers.
        bool (*isDialog)(OWindow*);
        void (*close)(OWindow*);
    };
    const Case cases[] = {
        {"Levels, Escape", &OGameWindow::levelsButton,
         [](OWindow* w) { return dynamic_cast<OWndOptions*>(w) != nullptr; },
         [](OWindow* d) { PressKey(d, gw::dialogs::kKeyEscape); }},
        {"Exit, Escape", &OGameWindow::exitButton,
         [](OWindow* w) { return dynamic_cast<OWndExit*>(w) != nullptr; },
         [](OWindow* d) { PressKey(d, gw::dialogs::kKeyEscape); }},
        {"Levels, closed from outside", &OGameWindow::levelsButton,
         [](OWindow* w) { return dynamic_cast<OWndOptions*>(w) != nullptr; },
         [](OWindow* d) {
             headless::CloseRequest(d->systemWindow);
             Dispatch();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OButton* button = game->*c.button;
        // Worked out the same way as in ClickOn, so the later press falls on the very pixel where
        // the pointer was left.
        const int x = static_cast<int>(button->absX + button->w / 2);
        const int y = static_cast<int>(button->absY + button->h / 2);
        ClickOn(game, button);
        OWindow* dialog = Top<OWindow>();
        // Top returns the game window itself when no dialog opened, so that is ruled out before
        // the type is tested.
        ASSERT_TRUE(dialog != game && c.isDialog(dialog));
        c.close(dialog);
        ASSERT_FALSE(gw::engine::IsLiveWindow(dialog));
        EXPECT_EQ(game->capture, button) << "the button under the pointer knows it is there";
        // ClickOn would move the pointer first and give the button the capture again, which would
        // hide what is being tested.
        headless::ButtonDown(game->systemWindow, 1, x, y);
        headless::ButtonUp(game->systemWindow, 1, x, y);
        Dispatch();
        OWindow* again = Top<OWindow>();
        ASSERT_TRUE(again != game && c.isDialog(again)) << "the press on the unmoved pointer was lost";
        // Removes the second dialog so that the next case finds the game window enabled and on
        // top.
        again->Dispose();
        Dispatch();
    }
}

// ---- Escape in every dialog ----

TEST_F(DialogsTest, EscapeBacksOutOfEveryDialogAndOtherKeysKeepTheirMeaning) {
    struct Case {
        const char* name;
        // The lambdas below spell out their return type because a function pointer returning
        // OWindow* does not accept one returning a derived class.
        OWindow* (*open)(OGameWindow*);
        // The window that must be left standing once the dialog has gone.
        OWindow* (*beneath)(OGameWindow*);
    };
    const Case cases[] = {
        {"quit", [](OGameWindow* g) -> OWindow* { return gw::dialogs::OpenDialog<OWndExit>(g, g, 300, 200); },
         [](OGameWindow* g) -> OWindow* { return g; }},
        {"new level",
         [](OGameWindow* g) -> OWindow* { return gw::dialogs::OpenDialog<OWndNewLevel>(g, g, 300, 200); },
         [](OGameWindow* g) -> OWindow* { return g; }},
        {"help",
         [](OGameWindow* g) -> OWindow* {
             return gw::dialogs::OpenDialog<OWndHelp>(g, g, OWndHelp::kWidth, OWndHelp::kHeight);
         },
         [](OGameWindow* g) -> OWindow* { return g; }},
        {"levels",
         [](OGameWindow* g) -> OWindow* {
             auto* levels =
                 gw::dialogs::OpenDialog<OWndOptions>(g, g, OWndOptions::kWidth, OWndOptions::kHeight);
             ClickOn(levels, levels->levelBoxes[6]);  // chosen, not started
             return levels;
         },
         [](OGameWindow* g) -> OWindow* { return g; }},
        {"result, the name field focused",
         [](OGameWindow* g) -> OWindow* {
             auto* levels =
                 gw::dialogs::OpenDialog<OWndOptions>(g, g, OWndOptions::kWidth, OWndOptions::kHeight);
             // Leaves two dialogs open, one above the other. With a name already typed, Escape
             // must close the upper one without publishing it.
             levels->OpenResultWindow();
             Type(gwtest::NewestWindow<OWndResult>(), "Ann");
             return gwtest::NewestWindow<OWndResult>();
         },
         [](OGameWindow*) -> OWindow* { return gwtest::NewestWindow<OWndOptions>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the dialog opens, because opening the levels case already clicks a box and
        // changes the level to 7.
        const int level = game->State()->level;
        OWindow* dialog = c.open(game);
        ASSERT_NE(dialog, nullptr);
        // Keys that meant nothing to the dialog before still mean nothing.
        for (int key : {0x41, 0x70, 0x71, 0x08, 0x20}) PressKey(dialog, key);
        ASSERT_TRUE(gw::engine::IsLiveWindow(dialog));
        PressKey(dialog, gw::dialogs::kKeyEscape);
        EXPECT_FALSE(gw::engine::IsLiveWindow(dialog));
        // Looked up after Escape: the result case asks for the newest window as a levels window,
        // and while the result window is open that gives null.
        OWindow* beneath = c.beneath(game);
        ASSERT_NE(beneath, nullptr);
        EXPECT_EQ(Top<OWindow>(), beneath);
        EXPECT_FALSE(beneath->disabled);
        // Nothing was answered: no save, no quit, no level started, nothing published.
        EXPECT_FALSE(game->closeRequest);
        EXPECT_EQ(game->levelLabel->text, "Level 1");
        EXPECT_TRUE(headless::ShellOpens().empty());
        // Making the game window writes nothing here, so a file in the folder would mean that the
        // dialog had saved.
        EXPECT_TRUE(std::filesystem::is_empty(stateDir_));
        if (std::string(c.name) == "levels") {
            EXPECT_EQ(game->State()->level, 7) << "the chosen level stays chosen";
            // Puts the level back, as all cases share one game state.
            game->State()->level = level;
        } else {
            EXPECT_EQ(game->State()->level, level);
        }
        // After the result case the levels window is still open and would keep the game window
        // disabled for a case that followed.
        if (beneath != game) beneath->Dispose();
        Dispatch();
    }
}

}  // namespace
