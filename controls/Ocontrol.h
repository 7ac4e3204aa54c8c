// The interactive drawable objects: OControl (state bits, events, sounds), OButton, OCheckbox and OEdit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/WindowControl.h"

class OClip;
class OText;

// A group that tracks hover, press, Enter, focus and capture, turns changes of that state into numbered
// events and hands them to its parent control or to its window's Command.
class OControl : public gw::engine::WindowControl {
public:
    // State bits.
    static constexpr std::uint32_t kHover = 1;      // the pointer is over the control
    static constexpr std::uint32_t kPressed = 2;    // the left button went down on it and is still down
    static constexpr std::uint32_t kEnterDown = 4;  // Enter went down while it had the focus
    static constexpr std::uint32_t kFocused = 8;    // it holds the window's keyboard focus
    static constexpr std::uint32_t kCaptured = 16;  // it holds the window's mouse capture

    // Event codes passed to Notify and on to the window's Command.
    static constexpr std::uint16_t kEventEntered = 1;
    static constexpr std::uint16_t kEventLeft = 2;
    static constexpr std::uint16_t kEventFocusGained = 4;
    static constexpr std::uint16_t kEventFocusLost = 8;
    static constexpr std::uint16_t kEventCaptureGained = 16;
    static constexpr std::uint16_t kEventCaptureLost = 32;
    static constexpr std::uint16_t kEventPressed = 64;
    static constexpr std::uint16_t kEventReleased = 128;
    static constexpr std::uint16_t kEventEnterPressed = 256;
    static constexpr std::uint16_t kEventEnterReleased = 512;
    static constexpr std::uint16_t kEventCommand = 1024;  // a click, or Enter released while focused

    // Input codes of InputDown and InputUp: mouse buttons, otherwise virtual-key codes.
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;
    static constexpr int kMiddleButton = 4;
    static constexpr int kKeyTab = 9;
    static constexpr int kKeyEnter = 13;

    // The sound the program gives its controls for hovering and clicking.
    static constexpr const char* kDefaultSound = "WAV\\over.wav";

    OControl();
    ~OControl() override;

    void Clear() override;
    OGraph* Clone() override;
    bool SetPosition(float x, float y, float z) override;
    // Hiding a visible, attached control takes the window's capture and focus away (from whoever holds them).
    void SetVisible(bool visible) override;

    // ---- Operations added by controls, in slot order (those the window calls come from
    // gw::engine::WindowControl) ---- True when visible and (x, y), relative to the absolute position, lies
    // inside the size.
    bool HitTest(int x, int y) override;
    virtual void SetText(const char* text);
    // Null when the control has no text.
    virtual const char* GetText();
    // Emits the events for the state bits that changed since the last call.
    virtual void UpdateState();
    void CaptureChanged(gw::engine::WindowControl* holder) override;
    void MouseMove(int x, int y) override;
    void FocusChanged(gw::engine::WindowControl* holder) override;
    void InputDown(int code, int x, int y) override;
    void InputUp(int code, int x, int y) override;
    void CharInput(std::uint8_t ch) override;
    // Plays the sound of the event, then passes it to the parent control or the window's Command.
    virtual void Notify(OControl* source, std::uint16_t code);

    // Copies of both wave names; null means no sound.
    void SetSounds(const char* hoverSound, const char* clickSound);

    // The parent when it is a live control, else null.
    OControl* ParentControl() const;

    // ---- Fields, in declaration order (focusable, which the window reads, is gw::engine::WindowControl's)
    // ----
    std::uint32_t previousState = 0;
    std::optional<std::string> hoverSound;
    std::optional<std::string> clickSound;
    std::uint32_t state = 0;

protected:
    // Makes this new control a clone of `from`: children cloned, then sounds and the focusable flag.
    bool InitControlClone(OControl* from);

private:
    // Set while the control hides and shows itself around a move: a move is not a hide.
    bool moving_ = false;
};

// A push button: three face clips (normal, hover, pressed) and a centred caption, in that child order.
// Made in place and then handed to its window, which owns it from then on:
//   auto* ok = new OButton;
//   ok->MakeButton("OK", "", "", "", true, OButton::kDefaultClip);
//   ok->SetSounds(OControl::kDefaultSound, OControl::kDefaultSound);
//   ok->SetPosition(x, y, ok->relZ);
//   window->AddObject(ok);  // its clicks reach the window's Command as (ok, kEventCommand)
class OButton : public OControl {
public:
    // The default face clip of buttons and the caption heights of the two construction forms.
    static constexpr const char* kDefaultClip = "CLP\\def_btn.clp";
    static constexpr int kStripCaptionHeight = 28;
    static constexpr int kFileCaptionHeight = 36;

    OButton() = default;
    ~OButton() override = default;

    // Builds a new button whose faces are cut from one clip: the normal face from frame `normalStart`
    // up to the hover start, the hover face up to the pressed start, the pressed face to the end. A path
    // that is null or does not load falls back to `fallbackPath`. Call once, on a new button.
    void MakeButtonFromStrip(const char* caption, const char* clipPath, int normalStart, int hoverStart,
                             int pressedStart, bool focusable, const char* fallbackPath);
    // Builds a new button with a clip file per face; faces whose file fails come from frames 0, 1 and 2
    // of the default clip (a null hover or pressed path leaves that face empty). Call once, on a new button.
    void MakeButton(const char* caption, const char* normalPath, const char* hoverPath,
                    const char* pressedPath, bool focusable, const char* defaultPath);

    // The strip form on a loaded clip, using its frames below `end` only (`end` <= its frame count).
    // The source clip stays with the caller.
    void BuildFromStrip(const char* captionText, OClip* source, int end, int normalStart, int hoverStart,
                        int pressedStart, bool focusable);

    // Chooses the face, posts a redraw of the whole button, then emits the events.
    void UpdateState() override;
    // Any notice from inside is posted as one for the whole button, which is always redrawn as a whole.
    void PostRegion(OGraph* source, std::uint8_t kind, ORECT* rect) override;
    void SetText(const char* text) override;
    const char* GetText() override;
    void Clear() override;
    OGraph* Clone() override;

    // The links, or null where the linked object is gone.
    OClip* NormalClip() const;
    OClip* HoverClip() const;
    OClip* PressedClip() const;
    OText* Caption() const;

    // ---- Fields, after those of OControl ----
    OClip* normalClip = nullptr;
    OClip* hoverClip = nullptr;
    OClip* pressedClip = nullptr;
    OText* caption = nullptr;

protected:
    // Adds the caption text without letting it enlarge the button, gives an empty button its default
    // size, aligns the caption and emits the first state.
    void FinishButton(const char* captionText, int textHeight);
    // Takes the four links from the first four children (after cloning).
    void LinkChildren();

private:
    void ChooseFace();
};

// A multi-state toggle: its children are state controls, one shown at a time; clicking the shown one
// moves on to the next state. Input goes to the state shown.
class OCheckbox : public OControl {
public:
    // The clip whose frames 0 to 5 make the two states of the single-clip form.
    static constexpr const char* kDefaultClip = "CLP\\def_cbox.clp";

    OCheckbox() = default;
    ~OCheckbox() override = default;

    // Takes the two state controls (shown first: A). If either is not alive, or both are the same object,
    // the check box stays without states and releases whichever one is alive. The fallback path serves
    // only the single-clip form.
    void MakeCheckbox(OControl* stateA, OControl* stateB, bool focusable, const char* fallbackPath);
    // The single-clip form: two buttons carrying the caption, the first with frames start .. start + 2 of
    // the clip as its normal, hover and pressed faces, the second with frames start + 3 .. start + 5. A clip
    // that does not load or is too short is replaced by the fallback clip.
    void MakeCheckbox(const char* caption, const char* clipPath, int start, bool focusable,
                      const char* fallbackPath = kDefaultClip);

    // The current state index, or 0 when the index is not a state.
    int CurrentState() const;
    int StateCount() const { return static_cast<int>(frames.size()); }
    // The current state when it is a live control, else null.
    OControl* CurrentControl() const;
    // Shows state i (0 when i is not a state), keeping the focus and capture of the state it leaves.
    void Select(int i);

    bool HitTest(int x, int y) override;
    void MouseMove(int x, int y) override;
    void InputDown(int code, int x, int y) override;
    void InputUp(int code, int x, int y) override;
    void CharInput(std::uint8_t ch) override;
    const char* GetText() override;
    void SetText(const char* text) override;
    void CaptureChanged(gw::engine::WindowControl* holder) override;
    void FocusChanged(gw::engine::WindowControl* holder) override;
    void PostRegion(OGraph* source, std::uint8_t kind, ORECT* rect) override;
    void Notify(OControl* source, std::uint16_t code) override;
    OGraph* Clone() override;
};

// A single-line text field: a button whose caption is the edited text, with a blinking caret,
// horizontal scrolling, caret keys, Backspace, Delete and typed characters.
class OEdit : public OButton {
public:
    // Keys the field handles besides those of every control.
    static constexpr int kKeyBackspace = 8;
    static constexpr int kKeyEnd = 35;
    static constexpr int kKeyHome = 36;
    static constexpr int kKeyLeft = 37;
    static constexpr int kKeyRight = 39;
    static constexpr int kKeyDelete = 46;
    static constexpr const char* kDefaultClip = "CLP\\def_edit.clp";
    // The caret: a bar this wide and an empty frame, alternating at this rate.
    static constexpr float kCaretWidth = 3;
    static constexpr int kCaretRate = 4;

    OEdit() = default;
    ~OEdit() override = default;

    // The strip form of a button (see OButton), then an empty, hidden caret clip as the fifth child.
    void MakeEdit(const char* caption, const char* clipPath, int normalStart, int hoverStart,
                  int pressedStart, bool focusable, const char* fallbackPath);

    // Attaching insets the caption by (h - text height) / 2 on every side and builds the caret frames.
    void SetWindow(gw::canvas::Canvas* window) override;
    // The caption's text; a shorter text pulls the caret back to its end.
    void SetText(const char* text) override;
    void InputDown(int code, int x, int y) override;
    void CharInput(std::uint8_t ch) override;
    // Restarts or hides the caret when it must be refreshed, then the button's face and events.
    void UpdateState() override;
    void Clear() override;
    OGraph* Clone() override;

    // Moves the caret (clamped to 0 .. length) and scrolls the caption so that it stays visible.
    void SetCaret(int i);
    // Deletes character i of the text; nothing outside the text.
    void DeleteChar(int i);
    int Caret() const { return caret; }
    OClip* CaretClip() const;

    // ---- Fields, after those of OButton ----
    int caret = 0;
    bool refresh = true;
    OClip* caretClip = nullptr;
    // The most characters the field holds (0: no limit); typing refuses further ones and a longer
    // text from SetText is cut.
    int maxLength = 0;

private:
    // Scrolls back over characters left of the first visible one while the rest of the text fits.
    void FillBack(OText* text);
    void PlaceCaretClip(OText* text);
};
