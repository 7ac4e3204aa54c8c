// The levels window: choosing the level, starting it with Ok, and Publish opening the result window.
#include "dialogs/Wndoptions.h"

#include <cstdio>

#include "controls/Ocontrol.h"
#include "dialogs/Dialog.h"
#include "dialogs/Wndresult.h"
#include "engine/FrameThread.h"
#include "rules/GameState.h"
#include "graph/Otext.h"

namespace {

std::string Formatted(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A dialog button that plays the default sound itself when entered and clicked.
OButton* MakeSoundingButton(const char* caption) {
    OButton* button = gw::dialogs::MakeDialogButton(caption);
    button->SetSounds(OControl::kDefaultSound, OControl::kDefaultSound);
    return button;
}

// A state face of the level boxes: frame 0 normal, frame 1 on for hover and pressed.
OButton* MakeBoxFace(const char* clip) {
    auto* face = new OButton;
    face->MakeButtonFromStrip("", clip, 0, 1, 1, true, OButton::kDefaultClip);
    return face;
}

OText* MakeLabel(OWindow& window, const std::string& text, std::uint32_t colour) {
    auto* label = new OText;
    label->style.height = 22;
    label->style.colour = colour;
    label->SetText(text.c_str());
    window.AddObject(label);
    return label;
}

}  // namespace

std::string gw::dialogs::LevelLabelText(int level) { return Formatted("Level %2d", level); }

std::string gw::dialogs::TotalTimeText(int total) { return Formatted("Total time:  %5d", total); }

OWndOptions::OWndOptions(OWindow* owner) : gw::dialogs::Dialog(owner) {}

bool OWndOptions::Create() {
    gw::canvas::EngineLock engine;
    okButton = MakeSoundingButton("Ok");
    publishButton = MakeSoundingButton("Publish");
    gw::dialogs::AddButtonPair(*this, okButton, publishButton, 20);

    // The boxes' faces are clones of these two, which are released once the boxes hold their clones.
    OButton* uncheckedFace = MakeBoxFace(kUncheckedClip);
    OButton* checkedFace = MakeBoxFace(kCheckedClip);

    const gw::rules::GameState* state = game ? game->State() : nullptr;
    const gw::rules::Progress defaults;
    const auto& bestTimes = state ? state->bestTimes : defaults.bestTimes;

    levelBoxes.clear();
    levelLabels.clear();
    timeLabels.clear();
    totalTime = 0;
    for (int i = 0; i < gw::rules::kLevelCount; ++i) {
        auto* box = new OCheckbox;
        box->MakeCheckbox(static_cast<OControl*>(uncheckedFace->Clone()),
                          static_cast<OControl*>(checkedFace->Clone()), true, OCheckbox::kDefaultClip);
        const float y = 30.0f + 25.0f * static_cast<float>(i);
        box->SetPosition(30, y, 0);
        box->SetSounds(OControl::kDefaultSound, OControl::kDefaultSound);
        levelBoxes.push_back(box);
        AddObject(box);

        OText* level = MakeLabel(*this, gw::dialogs::LevelLabelText(i + 1), kLabelColour);
        level->SetPosition(box->absX + box->w + 10, y, 0);
        levelLabels.push_back(level);

        const int best = bestTimes[static_cast<std::size_t>(i)];
        OText* time = MakeLabel(*this, Formatted("%d", best), kLabelColour);
        time->SetPosition(width - time->w - 30, y, 0);
        timeLabels.push_back(time);
        totalTime += best;
    }
    totalLabel = new OText;
    totalLabel->style.height = 22;
    totalLabel->style.colour = kTotalColour;
    totalLabel->style.weight = 600;
    totalLabel->SetText(gw::dialogs::TotalTimeText(totalTime).c_str());
    AddObject(totalLabel);
    const OText* lastTime = timeLabels.back();
    totalLabel->SetPosition(width - totalLabel->w - 30, lastTime->absY + lastTime->h + 5, 0);

    OGraph::Destroy(uncheckedFace);
    OGraph::Destroy(checkedFace);

    if (state && state->level >= 1 && state->level <= gw::rules::kLevelCount)
        levelBoxes[static_cast<std::size_t>(state->level - 1)]->Select(1);

    frameRate = kFrameRate;
    return OWindow::Create();
}

bool OWndOptions::Destroy() {
    okButton = publishButton = nullptr;
    levelBoxes.clear();
    levelLabels.clear();
    timeLabels.clear();
    totalLabel = nullptr;
    return OWindow::Destroy();
}

bool OWndOptions::OpenResultWindow() {
    gw::engine::WindowCreation().requestedWidth = OWndResult::kWidth;
    gw::engine::WindowCreation().requestedHeight = OWndResult::kHeight;
    auto* result = new OWndResult(this);
    result->game = game;
    result->totalTime = totalTime;
    if (result->errorCode != 0 || !result->Create()) {
        result->Dispose();
        return false;
    }
    return true;
}

void OWndOptions::KeyDown(int code, int x, int y) {
    if (code == gw::dialogs::kKeyEscape) {
        // As a close from outside: the level chosen so far stays chosen, nothing is started.
        PostClose();
        return;
    }
    OWindow::KeyDown(code, x, y);
}

void OWndOptions::Command(gw::engine::WindowControl* source, std::uint16_t event) {
    // The buttons and boxes play their own sounds; only clicks matter here.
    if (source == nullptr || event != OControl::kEventCommand) return;
    gw::rules::GameState* state = game ? game->State() : nullptr;

    if (source == okButton) {
        if (game && state) game->StartLevel();
        PostClose();
        return;
    }
    if (source == publishButton) {
        OpenResultWindow();
        return;
    }
    for (std::size_t i = 0; i < levelBoxes.size(); ++i) {
        if (source != levelBoxes[i]) continue;
        // Both go back to unchecked; the clicked box then advances itself to checked after this returns,
        // so exactly one box stays checked, also when the checked one is clicked again.
        if (state && state->level >= 1 && state->level <= static_cast<int>(levelBoxes.size()))
            levelBoxes[static_cast<std::size_t>(state->level - 1)]->Select(0);
        levelBoxes[i]->Select(0);
        if (state) state->level = static_cast<int>(i) + 1;
        return;
    }
}
