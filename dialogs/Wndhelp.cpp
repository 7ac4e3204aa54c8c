// The help window: a centred title, four flowed paragraphs and a focused Play button that closes it.
#include "dialogs/Wndhelp.h"

#include <cstdio>

#include "controls/Ocontrol.h"
#include "dialogs/Dialog.h"
#include "engine/FrameThread.h"
#include "graph/Olongtext.h"
#include "graph/Otext.h"

OWndHelp::OWndHelp(OWindow* owner) : gw::dialogs::Dialog(owner) {}

bool OWndHelp::Create() {
    gw::canvas::EngineLock engine;
    playButton = gw::dialogs::MakeDialogButton("Play", 22);
    playButton->SetPosition(width - playButton->w - 10, height - playButton->h - 10, 0);
    AddObject(playButton);
    // With the focus on Play, Enter closes the window before the pointer has moved at all.
    SetFocusControl(playButton);

    gw::graph::TextFlow flow;
    InitTextFlow(flow, this);
    SetMargins(flow, 20, static_cast<std::int32_t>(width - 20));
    flow.alignment = gw::graph::kFlowCentre;
    flow.style.height = 36;
    flow.style.colour = 0x000064;
    FlowText(flow, kTitle);

    flow.alignment = gw::graph::kFlowLeft;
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
    if (code == gw::dialogs::kKeyEscape) {
        // As Play: the scene stops at once and the window closes.
        closeRequest = true;
        PostClose();
        return;
    }
    OWindow::KeyDown(code, x, y);
}

void OWndHelp::Command(gw::engine::WindowControl* source, std::uint16_t event) {
    if (source == nullptr || source != playButton) return;
    if (event == OControl::kEventEntered) {
        gw::dialogs::PlayHoverSound(game);
    } else if (event == OControl::kEventCommand) {
        // The scene stops at once; the window goes when its close request has been handled.
        closeRequest = true;
        PostClose();
    }
}
