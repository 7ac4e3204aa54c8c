// The help window: a centred title, four flowed paragraphs and a focused Play button that closes it.
#include "dialogs/Wndhelp.h"

#include <cstdio>

#include "controls/Ocontrol.h"
#include "dialogs/Dialog.h"
#include "engine/FrameThread.h"
#include "graph/Olongtext.h"
#include "graph/Otext.h"

OWndHelp::OWndHelp(OWindow* owner) : ODialog(owner) {}

bool OWndHelp::Create() {
    OEngineLock engine;
    playButton = MakeDialogButton("Play", 22);
    playButton->SetPosition(width - playButton->w - 10, height - playButton->h - 10, 0);
    AddObject(playButton);
    // With the focus on Play, Enter closes the window before the pointer has moved at all.
    SetFocusControl(playButton);

    OTextFlow flow;
    InitTextFlow(flow, this);
    SetMargins(flow, 20, static_cast<std::int32_t>(width - 20));
    flow.alignment = kFlowCentre;
    flow.style.height = 36;
    flow.style.colour = 0x000064;
    FlowText(flow, kTitle);

    flow.alignment = kFlowLeft;
    flow.style.height = 22;
    flow.style.colour = 0;
    std::snprintf(flow.style.faceName, sizeof flow.style.faceName, "%s", "Arial");
    flow.style.weight = 500;
    for (const char* paragraph : kParagraphs) {
        flow.penY += 10;
        FlowText(flow, paragraph);
    }

    frameRate = kFrameRate;
    return OWindow::Create();
}

bool OWndHelp::Destroy() {
    playButton = nullptr;
    return OWindow::Destroy();
}

void OWndHelp::KeyDown(int code, int x, int y) {
    if (code == kKeyEscape) {
        // As Play: the scene stops at once and the window closes.
        closeRequest = true;
        PostClose();
        return;
    }
    OWindow::KeyDown(code, x, y);
}

void OWndHelp::Command(OWindowControl* source, std::uint16_t event) {
    if (source == nullptr || source != playButton) return;
    if (event == OControl::kEventEntered) {
        PlayHoverSound(game);
    } else if (event == OControl::kEventCommand) {
        // The scene stops at once; the window goes when its close request has been handled.
        closeRequest = true;
        PostClose();
    }
}
