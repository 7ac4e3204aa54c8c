// OButton: push buttons built from a strip of faces or from face files, with face choice and captions.
#include <algorithm>

#include "controls/Ocontrol.h"
#include "graph/Oclip.h"
#include "graph/Otext.h"

namespace {

template <class T>
T* Live(T* object) {
    return OGraph::IsAlive(object) ? object : nullptr;
}

// A new clip holding clones of the source's frames first .. last (inclusive); null when it gets none.
OClip* FaceFromFrames(OClip* source, int first, int last) {
    auto* face = new OClip;
    for (int i = first; i <= last; ++i) {
        if (!source->ValidFrame(i) || !OGraph::IsAlive(source->frames[i])) continue;
        if (OGraph* frame = source->frames[i]->Clone()) face->AddChild(frame);
    }
    if (face->frameCount == 0) {
        OGraph::Destroy(face);
        return nullptr;
    }
    face->frameRate = source->frameRate;
    return face;
}

// A new face clip: from its own file, else a clone of frame `wanted` (or the last one below it) of the
// default clip, when `useDefault`.
OClip* FaceFromFile(const char* path, bool tryFile, bool useDefault, OClip* defaultClip, int wanted) {
    auto* face = new OClip;
    if (tryFile && face->LoadFile(path)) return face;
    if (useDefault && defaultClip != nullptr) {
        face->Clear();
        const int index = std::min(wanted, defaultClip->frameCount - 1);
        if (defaultClip->ValidFrame(index) && OGraph::IsAlive(defaultClip->frames[index]))
            if (OGraph* frame = defaultClip->frames[index]->Clone()) face->AddChild(frame);
    }
    return face;
}

}  // namespace

OClip* OButton::NormalClip() const { return Live(normalClip); }
OClip* OButton::HoverClip() const { return Live(hoverClip); }
OClip* OButton::PressedClip() const { return Live(pressedClip); }
OText* OButton::Caption() const { return Live(caption); }

void OButton::MakeButtonFromStrip(const char* captionText, const char* clipPath, int normalStart,
                                  int hoverStart, int pressedStart, bool isFocusable,
                                  const char* fallbackPath) {
    auto* source = new OClip;
    if (clipPath == nullptr || !source->LoadFile(clipPath)) source->LoadFile(fallbackPath);
    BuildFromStrip(captionText, source, source->frameCount, normalStart, hoverStart, pressedStart,
                   isFocusable);
    Destroy(source);
}

void OButton::BuildFromStrip(const char* captionText, OClip* source, int end, int normalStart, int hoverStart,
                             int pressedStart, bool isFocusable) {
    focusable = isFocusable;
    SetSize(0, 0, 0);

    const int n = std::clamp(end, 0, source->frameCount);
    // Starts past the frames fall back to the last frame; starts before the first frame to the first.
    if (n < 3 || pressedStart >= n) pressedStart = n - 1;
    if (n < 2 || hoverStart >= n) hoverStart = n - 1;
    if (n < 1 || normalStart >= n) normalStart = n - 1;
    if (n > 0) {
        normalStart = std::max(normalStart, 0);
        hoverStart = std::max(hoverStart, 0);
        pressedStart = std::max(pressedStart, 0);
    }

    // Each face runs up to the frame before the next face's start, or is just its first frame.
    const int normalLast = hoverStart > normalStart ? hoverStart - 1 : normalStart;
    const int hoverLast = pressedStart > hoverStart ? pressedStart - 1 : hoverStart;
    const int pressedLast = std::max(n - 1, pressedStart);

    normalClip = n > 0 ? FaceFromFrames(source, normalStart, normalLast) : nullptr;
    hoverClip = n > 0 ? FaceFromFrames(source, hoverStart, hoverLast) : nullptr;
    pressedClip = n > 0 ? FaceFromFrames(source, pressedStart, pressedLast) : nullptr;
    if (normalClip != nullptr) AddChild(normalClip);
    if (hoverClip != nullptr) {
        hoverClip->SetVisible(false);
        AddChild(hoverClip);
    }
    if (pressedClip != nullptr) {
        pressedClip->SetVisible(false);
        AddChild(pressedClip);
    }
    FinishButton(captionText, kStripCaptionHeight);
}

void OButton::MakeButton(const char* captionText, const char* normalPath, const char* hoverPath,
                         const char* pressedPath, bool isFocusable, const char* defaultPath) {
    focusable = isFocusable;
    SetSize(0, 0, 0);

    OClip* defaultClip = new OClip;
    if (!defaultClip->LoadFile(defaultPath)) {
        Destroy(defaultClip);
        defaultClip = nullptr;
    }
    // The normal face falls back whether its path is missing or fails; the other two only when a path
    // was given and fails.
    normalClip = FaceFromFile(normalPath, normalPath != nullptr, true, defaultClip, 0);
    AddChild(normalClip);
    hoverClip = FaceFromFile(hoverPath, hoverPath != nullptr, hoverPath != nullptr, defaultClip, 1);
    hoverClip->SetVisible(false);
    AddChild(hoverClip);
    pressedClip = FaceFromFile(pressedPath, pressedPath != nullptr, pressedPath != nullptr, defaultClip, 2);
    pressedClip->SetVisible(false);
    AddChild(pressedClip);
    if (defaultClip != nullptr) Destroy(defaultClip);

    FinishButton(captionText, kFileCaptionHeight);
}

void OButton::FinishButton(const char* captionText, int textHeight) {
    SaveGeometry();
    caption = new OText(captionText);
    caption->alignFlags = kAlignLeft | kAlignRight | kAlignTop | kAlignBottom;
    caption->style.height = textHeight;
    caption->style.weight = 400;
    AddChild(caption);
    caption->SetVisible(true);
    RestoreGeometry();
    if (w <= 0 || h <= 0) SetSize(60, 30, 0);
    caption->Align();
    UpdateState();
}

void OButton::ChooseFace() {
    const bool showPressed = ((state & kPressed) && (state & kHover)) || (state & kEnterDown);
    const bool showHover = ((state & kHover) && !(state & kPressed)) || (state & kFocused);
    OClip* chosen = showPressed ? PressedClip() : showHover ? HoverClip() : NormalClip();
    // A face without frames leaves the faces as they are.
    if (chosen == nullptr || chosen->frameCount < 1) return;
    for (OClip* face : {NormalClip(), HoverClip(), PressedClip()})
        if (face != nullptr && face != chosen) face->SetVisible(false);
    chosen->Play(0);
    chosen->SetVisible(true);
}

void OButton::UpdateState() {
    if (state != previousState && window != nullptr) {
        ChooseFace();
        PostRegion(this, kShow, nullptr);
    }
    OControl::UpdateState();
}

void OButton::PostRegion(OGraph*, std::uint8_t kind, ORECT*) {
    // The clip's own gate would drop a notice whose source is this button, so the climb starts at the base.
    if (visible) OGraph::PostRegion(this, kind, nullptr);
}

void OButton::SetText(const char* newText) {
    if (OText* text = Caption()) text->SetText(newText);
}

const char* OButton::GetText() {
    OText* text = Caption();
    return text != nullptr ? text->GetText() : nullptr;
}

void OButton::Clear() {
    normalClip = nullptr;
    hoverClip = nullptr;
    pressedClip = nullptr;
    caption = nullptr;
    OControl::Clear();
}

OGraph* OButton::Clone() {
    // Cloning replaces every child with clones of the master's, so the new button needs no faces of its own.
    auto* copy = new OButton;
    copy->InitControlClone(this);
    copy->LinkChildren();
    return copy;
}

void OButton::LinkChildren() {
    auto child = [this](std::size_t i) { return i < frames.size() ? Live(frames[i]) : nullptr; };
    normalClip = dynamic_cast<OClip*>(child(0));
    hoverClip = dynamic_cast<OClip*>(child(1));
    pressedClip = dynamic_cast<OClip*>(child(2));
    caption = dynamic_cast<OText*>(child(3));
}
