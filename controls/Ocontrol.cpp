// OControl: the state bits of an interactive object, the events their changes emit, and their delivery.
#include "controls/Ocontrol.h"

#include "engine/Owindow.h"
#include "platform/Platform.h"

namespace {

// One state bit and the events its change emits, in the order in which changes are reported.
struct BitEvents {
    std::uint32_t bit;
    std::uint16_t set;
    std::uint16_t cleared;
};

constexpr BitEvents kBitEvents[] = {
    {OControl::kHover, OControl::kEventEntered, OControl::kEventLeft},
    {OControl::kPressed, OControl::kEventPressed, OControl::kEventReleased},
    {OControl::kEnterDown, OControl::kEventEnterPressed, OControl::kEventEnterReleased},
    {OControl::kFocused, OControl::kEventFocusGained, OControl::kEventFocusLost},
    {OControl::kCaptured, OControl::kEventCaptureGained, OControl::kEventCaptureLost},
};

std::optional<std::string> CopyName(const char* name) {
    if (name == nullptr) return std::nullopt;
    return std::string(name);
}

}  // namespace

OControl::OControl() {
    // Controls lie just in front of their parent's plane.
    relZ = -1.0f;
    absZ = -1.0f;
}

OControl::~OControl() {
    // A control released while it still holds the window's capture or focus (a child control, which the
    // window's own bookkeeping does not see) must not leave the window pointing at freed memory. The
    // holders are cleared directly: a half-destroyed object must not receive change calls.
    if (window == nullptr || !gw::canvas::Canvas::IsLive(window)) return;
    Window()->ForgetControl(this);
}

void OControl::Clear() {
    OGroup::Clear();
    hoverSound.reset();
    clickSound.reset();
}

OGraph* OControl::Clone() {
    auto* copy = new OControl;
    copy->InitControlClone(this);
    return copy;
}

bool OControl::InitControlClone(OControl* from) {
    if (!InitClone(from)) return false;
    hoverSound = from->hoverSound;
    clickSound = from->clickSound;
    focusable = from->focusable;
    return true;
}

bool OControl::SetPosition(float x, float y, float z) {
    const bool wasMoving = moving_;
    moving_ = true;
    const bool result = OGroup::SetPosition(x, y, z);
    moving_ = wasMoving;
    return result;
}

void OControl::SetVisible(bool v) {
    const bool wasVisible = visible;
    OGroup::SetVisible(v);
    if (wasVisible && !v && window != nullptr && !moving_) {
        OWindow* w = Window();
        w->SetCaptureControl(nullptr);
        w->SetFocusControl(nullptr);
    }
}

bool OControl::HitTest(int x, int y) {
    return visible && x >= 0 && static_cast<float>(x) < w && y >= 0 && static_cast<float>(y) < h;
}

void OControl::SetText(const char*) {}

const char* OControl::GetText() { return nullptr; }

void OControl::UpdateState() {
    if (window != nullptr && state != previousState) {
        Window()->Redraw();
        for (const BitEvents& change : kBitEvents) {
            if (((state ^ previousState) & change.bit) == 0) continue;
            // The bit counts as reported before its event goes out: a handler that changes the state again
            // (hiding this control, moving the focus) emits only what changes after it, never a repeat.
            previousState ^= change.bit;
            const bool nowSet = (state & change.bit) != 0;
            Notify(this, nowSet ? change.set : change.cleared);
            if (!IsAlive(this)) return;
            if (nowSet) continue;
            const bool click = (change.bit == kPressed && (state & kHover) != 0) ||
                               (change.bit == kEnterDown && (state & kFocused) != 0);
            if (click) {
                Notify(this, kEventCommand);
                if (!IsAlive(this)) return;
            }
        }
    }
    previousState = state;
}

void OControl::CaptureChanged(gw::engine::WindowControl* holder) {
    if (holder == this)
        state |= kCaptured;
    else
        state &= ~(kHover | kPressed | kEnterDown | kCaptured);
    UpdateState();
}

// Taking the capture or the focus emits events, and the window's Command may release this control in
// answer: after each such call a released control is not touched again.
void OControl::MouseMove(int x, int y) {
    if (HitTest(x, y)) {
        if ((state & (kHover | kPressed)) == 0 && window != nullptr) {
            Window()->SetCaptureControl(this);
            if (!IsAlive(this)) return;
        }
        // Hovering focuses.
        if (window != nullptr && (state & kFocused) == 0 && focusable) {
            Window()->SetFocusControl(this);
            if (!IsAlive(this)) return;
        }
        state |= kHover;
    } else {
        state &= ~kHover;
        if ((state & kPressed) == 0 && window != nullptr) {
            Window()->SetCaptureControl(nullptr);
            if (!IsAlive(this)) return;
        }
    }
    UpdateState();
}

void OControl::FocusChanged(gw::engine::WindowControl* holder) {
    if (holder == this)
        state |= kFocused;
    else
        state &= ~(kFocused | kEnterDown);
    UpdateState();
}

void OControl::InputDown(int code, int, int) {
    switch (code) {
        case kLeftButton:
            state |= kPressed;
            if (window != nullptr) {
                if (focusable) Window()->SetFocusControl(this);
                if (!IsAlive(this)) return;
                if (window != nullptr) Window()->SetCaptureControl(this);
                if (!IsAlive(this)) return;
            }
            break;
        case kKeyTab:
            if (window != nullptr) Window()->FocusNext();
            if (!IsAlive(this)) return;
            break;
        case kKeyEnter:
            state |= kEnterDown;
            break;
        default:
            break;
    }
    UpdateState();
}

void OControl::InputUp(int code, int, int) {
    if (code == kLeftButton) state &= ~kPressed;
    if (code == kKeyEnter) state &= ~kEnterDown;
    UpdateState();
}

void OControl::CharInput(std::uint8_t) {}

void OControl::Notify(OControl* source, std::uint16_t code) {
    // The wave player never interrupts a sound that is still playing.
    if (code == kEventEntered && hoverSound) gw::platform::PlayWave(hoverSound->c_str());
    if (code == kEventCommand && clickSound) gw::platform::PlayWave(clickSound->c_str());
    if (OControl* parentControl = ParentControl())
        parentControl->Notify(source, code);
    else if (window != nullptr)
        Window()->Command(source, code);
}

void OControl::SetSounds(const char* hover, const char* click) {
    hoverSound = CopyName(hover);
    clickSound = CopyName(click);
}

OControl* OControl::ParentControl() const { return dynamic_cast<OControl*>(LiveParent()); }
