// The result window: the total, the name field, and Ok opening the results page in the browser.
#include "dialogs/Wndresult.h"

#include "controls/Ocontrol.h"
#include "dialogs/Dialog.h"
#include "dialogs/Resultcode.h"
#include "engine/Oframe.h"
#include "graph/Olongtext.h"
#include "graph/Otext.h"

OWndResult::OWndResult(OWindow* owner) : ODialog(owner) {}

bool OWndResult::Create() {
    OEngineLock engine;
    okButton = MakeDialogButton("Ok");
    cancelButton = MakeDialogButton("Cancel");
    AddButtonPair(*this, okButton, cancelButton, 20);

    OTextFlow flow;
    InitTextFlow(flow, this);
    SetMargins(flow, 20, static_cast<std::int32_t>(width - 20));
    flow.penY += 10;
    flow.alignment = kFlowCentre;
    flow.style.height = 36;
    flow.style.colour = 0x000064;
    FlowText(flow, "Your total time is");
    FlowText(flow, std::to_string(totalTime).c_str());
    flow.style.colour = 0;
    flow.style.height = 24;
    flow.penY += 20;
    FlowText(flow, "Enter your name:");

    nameField = new OEdit;
    nameField->MakeEdit("", kEditClip, 0, 1, 2, true, OEdit::kDefaultClip);
    // No longer than the results server reads in the address Ok opens.
    nameField->maxLength = gw::dialogs::kMaxPublishedName;
    nameField->SetPosition((width - nameField->w) * 0.5f, static_cast<float>(flow.penY), 0);
    AddObject(nameField);
    // The window is there to take a name, so typing goes to the field at once, caret showing.
    SetFocusControl(nameField);

    frameRate = kFrameRate;
    return OWindow::Create();
}

bool OWndResult::Destroy() {
    okButton = cancelButton = nullptr;
    nameField = nullptr;
    return OWindow::Destroy();
}

std::string OWndResult::ResultAddress() {
    const char* name = OGraph::IsAlive(nameField) ? nameField->GetText() : nullptr;
    const std::string record = gw::dialogs::ResultRecord(totalTime, name ? name : "");
    return gw::dialogs::ResultAddress(gw::dialogs::EncodeResult(record));
}

void OWndResult::KeyDown(int code, int x, int y) {
    if (code == kKeyEscape) {
        // As Cancel: nothing is published, also when Ok follows before the window has gone.
        answered_ = true;
        PostClose();
        return;
    }
    OWindow::KeyDown(code, x, y);
}

void OWndResult::Command(OWindowControl* source, std::uint16_t event) {
    const bool button = source && (source == okButton || source == cancelButton);
    if (!button || answered_) return;
    if (event == OControl::kEventEntered) {
        PlayHoverSound(game);
    } else if (event == OControl::kEventCommand) {
        // The address holds only digits after the fixed part, so no typed name can change what opens.
        // Whether a browser came up is not reported: the dialog closes all the same.
        if (source == okButton) gw::platform::ShellOpen(ResultAddress().c_str(), true);
        // A second click or Enter that arrives before the close request is handled publishes nothing more.
        answered_ = true;
        PostClose();
    }
}
