// The result window: the total, the name field, and Ok sending the kept runs and then opening the
// results page in the browser.
#include "dialogs/Wndresult.h"

#include <atomic>
#include <utility>
#include <vector>

#include "controls/Ocontrol.h"
#include "dialogs/Dialog.h"
#include "resultcode/ResultCode.h"
#include "engine/FrameThread.h"
#include "rules/Recorder.h"
#include "graph/Olongtext.h"
#include "graph/Otext.h"

OWndResult::OWndResult(OWindow* owner) : gw::dialogs::Dialog(owner) {}

bool OWndResult::Create() {
    gw::canvas::EngineLock engine;
    okButton = gw::dialogs::MakeDialogButton("Ok");
    cancelButton = gw::dialogs::MakeDialogButton("Cancel");
    gw::dialogs::AddButtonPair(*this, okButton, cancelButton, 20);

    gw::graph::TextFlow flow;
    InitTextFlow(flow, this);
    SetMargins(flow, 20, static_cast<std::int32_t>(width - 20));
    flow.penY += 10;
    flow.alignment = gw::graph::kFlowCentre;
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
    nameField->maxLength = gw::resultcode::kMaxPublishedName;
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
    const std::string record = gw::resultcode::ResultRecord(totalTime, name ? name : "");
    return gw::resultcode::ResultAddress(gw::resultcode::EncodeResult(record));
}

// -1 while the request is under way, then the upload's number (0: not taken).
struct OWndResult::Upload {
    std::atomic<std::int64_t> id{-1};
};

void OWndResult::Publish() {
    address_ = ResultAddress();
    // The daily challenge's uploads go under the name last published.
    if (const char* typed = OGraph::IsAlive(nameField) ? nameField->GetText() : nullptr;
        game && typed && *typed)
        game->RememberName(typed);
    std::vector<std::pair<std::string, std::string>> runs;
    if (game) {
        for (int level = 1; level <= 10; ++level) {
            const std::string file = gw::rules::RunRecorder::LevelRunName(level);
            std::string bytes;
            if (game->LoadRun(file, bytes))
                runs.emplace_back(file.substr(0, file.size() - 6), std::move(bytes));
        }
    }
    if (runs.empty()) return OpenResult(0);
    std::string boundary;
    std::string body = gw::resultcode::RunsBody(runs, boundary);
    const char* name = OGraph::IsAlive(nameField) ? nameField->GetText() : nullptr;
    upload_ = std::make_shared<Upload>();
    gw::platform::HttpPost(gw::resultcode::RunsAddress(name ? name : "").c_str(),
                           ("multipart/form-data; boundary=" + boundary).c_str(), std::move(body),
                           kUploadLimitMs, [upload = upload_](int status, std::string answer) {
                               upload->id = status == 200 ? gw::resultcode::UploadId(answer) : 0;
                           });
    // A host that answered at once (the default sends nothing) opens now; otherwise Tick waits.
    if (upload_->id >= 0) OpenResult(upload_->id);
}

void OWndResult::OpenResult(std::int64_t upload) {
    std::string address = address_;
    if (upload > 0) address += "&r=" + std::to_string(upload);
    // Whether a browser came up is not reported: the dialog closes all the same.
    gw::platform::ShellOpen(address.c_str(), true);
    upload_.reset();
    PostClose();
}

void OWndResult::Tick(std::uint32_t now) {
    OWindow::Tick(now);
    if (!upload_) return;
    if (!uploadTimed_) {
        uploadTimed_ = true;
        uploadStart_ = now;
    }
    const std::int64_t id = upload_->id;
    // The request gives up after the limit itself; a little more here covers a host that does not.
    if (id >= 0 || now - uploadStart_ > kUploadLimitMs + 500) OpenResult(id > 0 ? id : 0);
}

void OWndResult::KeyDown(int code, int x, int y) {
    if (code == gw::dialogs::kKeyEscape && upload_) {
        // Published already: the address opens now, without waiting for the runs' answer.
        OpenResult(0);
        return;
    }
    if (code == gw::dialogs::kKeyEscape) {
        // As Cancel: nothing is published, also when Ok follows before the window has gone.
        answered_ = true;
        PostClose();
        return;
    }
    OWindow::KeyDown(code, x, y);
}

void OWndResult::Command(gw::engine::WindowControl* source, std::uint16_t event) {
    const bool button = source && (source == okButton || source == cancelButton);
    if (!button || answered_) return;
    if (event == OControl::kEventEntered) {
        gw::dialogs::PlayHoverSound(game);
    } else if (event == OControl::kEventCommand) {
        // The address holds only digits after the fixed part, so no typed name can change what opens.
        // A second click or Enter that arrives before the close request is handled publishes nothing more.
        answered_ = true;
        if (source == okButton) {
            Publish();
        } else {
            PostClose();
        }
    }
}
