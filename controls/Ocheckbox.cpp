// OCheckbox: a toggle that shows one of its state controls, passes input to it and advances on its clicks.
#include "controls/Ocontrol.h"
#include "engine/Owindow.h"
#include "graph/Oclip.h"

void OCheckbox::MakeCheckbox(OControl* stateA, OControl* stateB, bool isFocusable,
                             const char* /*fallbackPath*/) {
    if (!IsAlive(stateA) || !IsAlive(stateB) || stateA == stateB) {
        // The states were handed over; ones that cannot be used are released rather than leaked.
        if (IsAlive(stateA)) Destroy(stateA);
        if (stateB != stateA && IsAlive(stateB)) Destroy(stateB);
        return;
    }
    SetSize(0, 0, 0);
    currentFrame = 0;
    stateA->SetVisible(true);
    stateB->SetVisible(false);
    AddChild(stateA);
    AddChild(stateB);
    focusable = isFocusable;
}

void OCheckbox::MakeCheckbox(const char* captionText, const char* clipPath, int start, bool isFocusable,
                             const char* fallbackPath) {
    if (start < 0) start = 0;
    // Each state takes three consecutive frames; a clip that does not load or cannot give both states
    // their frames is replaced by the fallback, when that loads.
    auto* source = new OClip;
    const bool loaded = clipPath != nullptr && source->LoadFile(clipPath);
    if (!loaded || source->frameCount < start + 6) {
        auto* fallback = new OClip;
        if (fallback->LoadFile(fallbackPath) && fallback->frameCount > 0) {
            Destroy(source);
            source = fallback;
        } else {
            Destroy(fallback);
        }
    }
    if (source->frameCount < start + 6) start = 0;

    auto* stateA = new OButton;
    stateA->BuildFromStrip(captionText, source, start + 3, start, start + 1, start + 2, isFocusable);
    auto* stateB = new OButton;
    // The second state's pressed face is frame start + 5 alone, not every frame to the end of the clip.
    stateB->BuildFromStrip(captionText, source, start + 6, start + 3, start + 4, start + 5, isFocusable);
    Destroy(source);
    MakeCheckbox(stateA, stateB, isFocusable, fallbackPath);
}

int OCheckbox::CurrentState() const {
    return currentFrame >= 0 && currentFrame < StateCount() ? currentFrame : 0;
}

OControl* OCheckbox::CurrentControl() const {
    if (frames.empty()) return nullptr;
    OGraph* current = frames[static_cast<std::size_t>(CurrentState())];
    return IsAlive(current) ? dynamic_cast<OControl*>(current) : nullptr;
}

void OCheckbox::Select(int i) {
    if (frames.empty()) return;
    OControl* leaving = CurrentControl();
    const std::uint32_t noted = leaving != nullptr ? leaving->state : state;

    // Hiding a state and handing on the focus emit events, and the window's Command may release the
    // check box or its states in answer; nothing of it is touched after that.
    OGraph* old = frames[static_cast<std::size_t>(CurrentState())];
    if (IsAlive(old)) old->SetVisible(false);
    if (!IsAlive(this) || frames.empty()) return;
    currentFrame = i >= 0 && i < StateCount() ? i : 0;
    OGraph* now = frames[static_cast<std::size_t>(currentFrame)];
    if (IsAlive(now)) now->SetVisible(true);
    if (!IsAlive(this)) return;

    OControl* heir = CurrentControl();
    if (heir == nullptr) heir = this;
    if ((noted & kFocused) != 0 && window != nullptr) Window()->SetFocusControl(heir);
    if (!IsAlive(this) || !IsAlive(heir)) return;
    if ((noted & kCaptured) != 0 && window != nullptr) Window()->SetCaptureControl(heir);
}

bool OCheckbox::HitTest(int x, int y) {
    if (!visible || currentFrame < 0 || frames.empty()) return false;
    // State controls lie at (0, 0) inside the check box, so the coordinates pass unchanged.
    if (OControl* current = CurrentControl()) return current->HitTest(x, y);
    return OControl::HitTest(x, y);
}

void OCheckbox::MouseMove(int x, int y) {
    if (OControl* current = CurrentControl())
        current->MouseMove(x, y);
    else
        OControl::MouseMove(x, y);
}

void OCheckbox::InputDown(int code, int x, int y) {
    if (OControl* current = CurrentControl())
        current->InputDown(code, x, y);
    else
        OControl::InputDown(code, x, y);
}

void OCheckbox::InputUp(int code, int x, int y) {
    if (OControl* current = CurrentControl())
        current->InputUp(code, x, y);
    else
        OControl::InputUp(code, x, y);
}

void OCheckbox::CharInput(std::uint8_t ch) {
    if (OControl* current = CurrentControl())
        current->CharInput(ch);
    else
        OControl::CharInput(ch);
}

const char* OCheckbox::GetText() {
    OControl* current = CurrentControl();
    const char* text = current != nullptr ? current->GetText() : nullptr;
    return text != nullptr ? text : "";
}

void OCheckbox::SetText(const char* text) {
    for (OGraph* child : LiveChildren())
        if (auto* stateControl = dynamic_cast<OControl*>(child)) stateControl->SetText(text);
}

void OCheckbox::CaptureChanged(gw::engine::WindowControl* holder) {
    OControl* current = CurrentControl();
    if (current != nullptr && holder == this && window != nullptr) {
        Window()->SetCaptureControl(current);
        if (!IsAlive(this)) return;
    }
    OControl::CaptureChanged(holder);
}

void OCheckbox::FocusChanged(gw::engine::WindowControl* holder) {
    OControl* current = CurrentControl();
    if (current == nullptr || holder != this)
        OControl::FocusChanged(holder);
    else if (current->focusable && window != nullptr)
        Window()->SetFocusControl(current);
}

void OCheckbox::PostRegion(OGraph*, std::uint8_t kind, ORECT*) {
    if (visible) OGraph::PostRegion(this, kind, nullptr);
}

void OCheckbox::Notify(OControl* source, std::uint16_t code) {
    // The event is reported as the check box's own, before the state moves on: the window's Command sees
    // the state the click was made in.
    OControl::Notify(this, code);
    if (!IsAlive(this)) return;
    if (source != this && IsAlive(source)) {
        state = source->state;
        previousState = source->previousState;
    }
    if (code == kEventCommand && !frames.empty()) Select(CurrentState() + 1);
}

OGraph* OCheckbox::Clone() {
    auto* copy = new OCheckbox;
    copy->InitControlClone(this);
    return copy;
}
