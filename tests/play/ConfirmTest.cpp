// The two yes/no confirmations: their pictures or written questions, button placement and captions,
// the hover sound gated by the sound flag, and focus taken by hovering so that Enter answers.
#include <algorithm>

#include "PlayTest.h"
#include "dialogs/Wndexit.h"
#include "dialogs/Wndnewlevel.h"
#include "graph/Oclip.h"
#include "graph/Otext.h"

namespace playtest {
namespace {

// Opens each confirmation from a real game window, then drives it with simulated moves, clicks,
// keys and close requests. The tests read back the dialog's objects, the recorded sounds, the
// surviving windows and the game's state. The game comes first in every test because the dialogs
// open through it, and queued events are dispatched before their outcome is checked. An answer of
// No is recognised by what stays unchanged: no close request, no saved state file, the same level.
class ConfirmTest : public PlayTest {
protected:
    template <class Dialog>
    Dialog* Open(OGameWindow* game) {
        // Any type other than OWndExit takes the new-level branch, so the template suits these two
        // dialogs only. The opening call's result is not used; the dialog is looked up afterwards
        // as the newest window of its type.
        if constexpr (std::is_same_v<Dialog, OWndExit>)
            game->OpenQuitDialog();
        else
            game->OpenNewLevelDialog();
        auto* dialog = Newest<Dialog>();
        // This check does not stop the test, so callers assert the pointer again before using it.
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    static std::vector<OText*> Words(OWindow* dialog) {
        std::vector<OText*> words;
        for (OGraph* object : dialog->objects)
            if (auto* t = dynamic_cast<OText*>(object); t && OGraph::IsAlive(t)) words.push_back(t);
        return words;
    }
};

TEST_F(ConfirmTest, ButtonsStandOnTheBottomEdgeAroundTheCentreWithWhiteItalicCaptions) {
    OGameWindow* game = MakeGame();
    auto* quit = Open<OWndExit>(game);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->width, 294);  // 300 x 200 outer, inside the dialog frame
    EXPECT_EQ(quit->height, 194);
    EXPECT_EQ(quit->frameRate, 12);
    const OButton* yes = quit->yesButton;
    const OButton* no = quit->noButton;
    // The client area is 294 wide, so its centre is 147. Yes ends 30 to the left of it and No
    // starts 30 to the right, leaving a gap of 60 whatever the widths of the faces.
    EXPECT_EQ(yes->absX, 147 - yes->w - 30);
    EXPECT_EQ(no->absX, 147 + 30);
    EXPECT_EQ(yes->absY, 194 - yes->h);
    EXPECT_EQ(no->absY, 194 - no->h);
    EXPECT_STREQ(const_cast<OButton*>(yes)->GetText(), "Yes");
    EXPECT_STREQ(const_cast<OButton*>(no)->GetText(), "No");
    for (const OButton* b : {yes, no}) {
        const gw::platform::TextStyle& style = b->Caption()->style;
        EXPECT_EQ(style.height, 24);
        EXPECT_EQ(style.weight, 400);
        EXPECT_EQ(style.italic, 1);
        EXPECT_EQ(style.colour, 0xFFFFFFu);
        EXPECT_TRUE(b->focusable);
    }
    EXPECT_EQ(quit->focus, nullptr);

    // The picture is at the top centre.
    const auto clip = std::find_if(quit->objects.begin(), quit->objects.end(),
                                   [](OGraph* o) { return dynamic_cast<OClip*>(o) != nullptr; });
    // Stops the test here when no clip is found, since the next lines dereference the iterator.
    ASSERT_NE(clip, quit->objects.end());
    EXPECT_EQ((*clip)->absX, (294 - (*clip)->w) * 0.5f);
    EXPECT_EQ((*clip)->absY, 5);
    EXPECT_TRUE(Words(quit).empty());
}

TEST_F(ConfirmTest, MissingPictureWritesTheQuestionInstead) {
    UseDataCopy();
    RemoveDataFile("CLP/ExitPic.clp");
    RemoveDataFile("CLP/NewLevel.clp");
    OGameWindow* game = MakeGame();
    auto check = [&](OWindow* dialog, const std::string& question, float top, std::uint32_t colour) {
        const std::vector<OText*> words = Words(dialog);
        std::string text;
        // The extremes start beyond any real position, so the first word replaces both.
        float left = 1e9f, right = -1e9f;
        for (const OText* word : words) {
            text += word->text;
            EXPECT_EQ(word->absY, top) << word->text;
            EXPECT_EQ(word->style.height, 36);
            EXPECT_EQ(word->style.colour, colour);
            left = std::min(left, word->absX);
            right = std::max(right, word->absX + word->w);
        }
        // The pieces are joined in the order of the object list, so a word added out of order
        // fails here as well as a wrong one.
        EXPECT_EQ(text, question + " ");
        // The trailing space widens the line on the right and shifts its measured middle. For a
        // dialog 294 wide, a middle from 135 to 159 passes.
        EXPECT_NEAR((left + right) / 2, dialog->width / 2, 12);  // centred (the trailing space included)
    };
    auto* quit = Open<OWndExit>(game);
    ASSERT_NE(quit, nullptr);
    check(quit, "Quit the game?", 10, 0x0000FF);
    quit->Dispose();
    auto* next = Open<OWndNewLevel>(game);
    ASSERT_NE(next, nullptr);
    check(next, "Start new level?", 40, 0xFF0000);
}

TEST_F(ConfirmTest, HoverSoundOncePerEntryOnlyWithSoundOn) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound);
        OGameWindow* game = MakeGame();
        game->State()->soundOn = sound;
        auto* dialog = Open<OWndNewLevel>(game);
        ASSERT_NE(dialog, nullptr);
        // Cleared after the dialog is open, so that only sounds caused by the moves below are
        // compared.
        headless::ClearRecords();
        const OButton* yes = dialog->yesButton;
        const OButton* no = dialog->noButton;
        const int y = static_cast<int>(yes->absY + yes->h / 2);
        Move(dialog, static_cast<int>(yes->absX + 5), y);
        Move(dialog, static_cast<int>(yes->absX + 10), y);  // still inside: no second sound
        // x 147 lies in the gap between the buttons and y 20 is near the top, so the next move
        // counts as a fresh entry.
        Move(dialog, 147, 20);                              // off both
        Move(dialog, static_cast<int>(no->absX + 5), y);
        // One entry into Yes and one into No give two sounds; with the flag off the same moves
        // give none.
        const std::vector<std::string> expected =
            sound ? std::vector<std::string>{"WAV\\over.wav", "WAV\\over.wav"} : std::vector<std::string>{};
        EXPECT_EQ(headless::WavesPlayed(), expected);
        ClickOn(dialog, dialog->noButton);  // clicking plays nothing more
        EXPECT_EQ(headless::WavesPlayed(), expected);
        // Each pass ends with its own game gone, so the next starts with a new window and flag.
        game->Dispose();
        headless::DispatchPending();
    }
}

TEST_F(ConfirmTest, EnterAnswersOnlyAfterTheButtonTookTheFocusByHovering) {
    OGameWindow* game = MakeGame();
    auto* quit = Open<OWndExit>(game);
    ASSERT_NE(quit, nullptr);
    Key(quit, 13);  // nothing has the focus yet
    // With no focused button Enter answers nothing, and the dialog stays open.
    EXPECT_EQ(Newest<OWndExit>(), quit);
    const OButton* no = quit->noButton;
    Move(quit, static_cast<int>(no->absX + no->w / 2), static_cast<int>(no->absY + no->h / 2));
    Key(quit, 13);
    EXPECT_EQ(Newest<OGameWindow>(), game);
    EXPECT_FALSE(game->closeRequest);
    EXPECT_FALSE(fs::exists(StateFile()));
}

TEST_F(ConfirmTest, ClosedFromOutsideActsLikeNo) {
    OGameWindow* game = MakeGame();
    auto* quit = Open<OWndExit>(game);
    ASSERT_NE(quit, nullptr);
    headless::CloseRequest(quit->systemWindow);
    headless::DispatchPending();
    EXPECT_EQ(Newest<OGameWindow>(), game);
    EXPECT_FALSE(game->disabled);
    EXPECT_FALSE(game->closeRequest);
    EXPECT_FALSE(fs::exists(StateFile()));

    auto* next = Open<OWndNewLevel>(game);
    ASSERT_NE(next, nullptr);
    headless::CloseRequest(next->systemWindow);
    headless::DispatchPending();
    // Yes would have moved the game on to level 2.
    EXPECT_EQ(game->State()->level, 1);
}

}  // namespace
}  // namespace playtest
