// OEdit: a one-line text field with a blinking caret, horizontal scrolling, caret keys and deletion.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "controls/Ocontrol.h"
#include "graph/Oclip.h"
#include "graph/Otext.h"

void OEdit::MakeEdit(const char* captionText, const char* clipPath, int normalStart, int hoverStart,
                     int pressedStart, bool isFocusable, const char* fallbackPath) {
    MakeButtonFromStrip(captionText, clipPath, normalStart, hoverStart, pressedStart, isFocusable,
                        fallbackPath);
    caret = 0;
    refresh = true;
    caretClip = new OClip;
    caretClip->frameRate = kCaretRate;
    caretClip->SetVisible(false);
    AddChild(caretClip);
}

OClip* OEdit::CaretClip() const { return IsAlive(caretClip) ? caretClip : nullptr; }

void OEdit::SetWindow(gw::canvas::Canvas* newWindow) {
    OText* text = Caption();
    // Detaching, or attaching again to the same window, changes no layout.
    if (newWindow == nullptr || newWindow == window || IsDestroying() || text == nullptr) {
        OButton::SetWindow(newWindow);
        return;
    }

    // The caption measures itself on the window; an empty text is measured as one space.
    text->autoSize = true;
    text->SetWindow(newWindow);
    int textHeight = static_cast<int>(text->h);
    if (text->Length() == 0) {
        text->SetText(" ");
        textHeight = static_cast<int>(text->h);
        text->SetText("");
    }
    if (h - 2 < static_cast<float>(textHeight)) textHeight = static_cast<int>(std::trunc(h - 2));
    textHeight = std::max(textHeight - textHeight % 2, 0);
    int textWidth = static_cast<int>(std::trunc(w - (h - static_cast<float>(textHeight))));
    textWidth = std::max(textWidth - textWidth % 2, 0);

    // The caption is inset by (h - text height) / 2 on every side.
    text->autoSize = false;
    text->SetSize(static_cast<float>(textWidth), static_cast<float>(textHeight), text->d);
    text->SetPosition((w - static_cast<float>(textWidth)) * 0.5f, (h - static_cast<float>(textHeight)) * 0.5f,
                      text->relZ);

    // The caret: a black bar whose pixels are drawn (key colour 1), then the same bar fully transparent.
    if (OClip* caretFrames = CaretClip()) {
        caretFrames->SetVisible(false);
        caretFrames->Clear();
        auto* bar = new OBitmap;
        bar->MakeBlank(kCaretWidth, static_cast<float>(textHeight));
        bar->keyColour = 1;
        caretFrames->AddChild(bar);
        if (OGraph* blank = bar->Clone()) {
            blank->keyColour = 0;
            caretFrames->AddChild(blank);
        }
    }
    SetCaret(text->Length());
    OButton::SetWindow(newWindow);
}

void OEdit::SetText(const char* newText) {
    if (newText != nullptr && maxLength > 0 && std::strlen(newText) > static_cast<std::size_t>(maxLength)) {
        OButton::SetText(std::string(newText, static_cast<std::size_t>(maxLength)).c_str());
    } else {
        OButton::SetText(newText);
    }
    OText* text = Caption();
    if (text == nullptr) return;
    // A first visible character at or past the end of the new text would hide all of it, and the
    // caption refuses to scroll to a character it does not have; the field starts from the beginning.
    if (text->firstVisible > 0 && text->firstVisible >= text->Length()) text->firstVisible = 0;
    FillBack(text);
    // A shorter text must not leave the caret past its end; the caret clip follows any scrolling.
    SetCaret(std::min(caret, text->Length()));
}

void OEdit::SetCaret(int i) {
    OText* text = Caption();
    if (text == nullptr) {
        caret = 0;
        return;
    }
    const int length = text->Length();
    const int first = text->FirstVisible();
    const int last = text->LastVisible();

    caret = std::clamp(i, 0, length);
    if (caret < first) text->SetFirstVisible(caret);
    if (caret > last) {
        if (caret < length)
            text->SetFirstVisible(first + caret - last);
        else if (text->CharBox(length - 1).right >= text->w)
            text->SetFirstVisible(first + caret - last);
    }
    // Scrolling by characters assumes they are about equally wide; with wide characters coming into view
    // and narrow ones leaving, scroll on until the character at the caret (the end: the caret itself) is
    // inside the caption again.
    if (text->FirstVisible() > caret) text->SetFirstVisible(caret);
    while (text->FirstVisible() < caret) {
        const ORECT box = text->CharBox(caret);
        const bool inside = caret < length ? box.right < text->w : box.left < text->w;
        const int before = text->FirstVisible();
        if (inside) break;
        text->SetFirstVisible(before + 1);
        if (text->FirstVisible() == before) break;
    }
    PlaceCaretClip(text);
    refresh = true;
}

void OEdit::PlaceCaretClip(OText* text) {
    OClip* caretFrames = CaretClip();
    if (caretFrames == nullptr) return;
    const ORECT box = text->CharBox(caret);
    caretFrames->SetPosition(text->relX + box.left, text->relY + box.top, text->relZ);
}

void OEdit::FillBack(OText* text) {
    // After a deletion near the end of a scrolled text, bring back the characters hidden on the left
    // while the rest of the text still fits, so the field does not show empty space beside hidden text.
    while (text->FirstVisible() > 0) {
        const int first = text->FirstVisible();
        const float restWidth = text->CharBox(text->Length()).left - text->CharBox(first - 1).left;
        if (restWidth >= text->w) break;
        text->SetFirstVisible(first - 1);
        if (text->FirstVisible() == first) break;
    }
}

void OEdit::DeleteChar(int i) {
    OText* text = Caption();
    if (text == nullptr || i < 0 || i >= text->Length()) return;
    if (i < caret) SetCaret(i);
    std::string edited = text->text;
    edited.erase(static_cast<std::size_t>(i), 1);
    text->SetText(edited.c_str());
    FillBack(text);
    SetCaret(caret);
}

void OEdit::InputDown(int code, int x, int y) {
    OText* text = Caption();
    const int length = text != nullptr ? text->Length() : 0;
    switch (code) {
        case kLeftButton:
            if (text != nullptr) SetCaret(text->CharAt(static_cast<float>(x) - text->relX));
            break;
        case kKeyBackspace:
            DeleteChar(caret - 1);
            break;
        case kKeyEnd:
            SetCaret(length);
            break;
        case kKeyHome:
            SetCaret(0);
            break;
        case kKeyLeft:
            SetCaret(caret - 1);
            break;
        case kKeyRight:
            SetCaret(caret + 1);
            break;
        case kKeyDelete:
            DeleteChar(caret);
            break;
        default:
            break;
    }
    // A click also presses, focuses and captures; Enter and Tab work as on every control.
    OButton::InputDown(code, x, y);
}

void OEdit::CharInput(std::uint8_t ch) {
    // Control characters (Tab, Enter, Backspace as characters) are never inserted.
    if (ch < 32) return;
    OText* text = Caption();
    if (text == nullptr) return;
    if (maxLength > 0 && text->Length() >= maxLength) return;
    std::string edited = text->text;
    const auto at = static_cast<std::size_t>(std::clamp(caret, 0, text->Length()));
    edited.insert(at, 1, static_cast<char>(ch));
    text->SetText(edited.c_str());
    SetCaret(static_cast<int>(at) + 1);
    refresh = true;
    UpdateState();
}

void OEdit::UpdateState() {
    if (!refresh && (state == previousState || window == nullptr)) return;
    refresh = false;
    if (OClip* caretFrames = CaretClip()) {
        if ((state & kFocused) != 0) {
            caretFrames->Play(0);
            caretFrames->SetVisible(true);
        } else {
            caretFrames->SetVisible(false);
        }
    }
    OButton::UpdateState();
}

void OEdit::Clear() {
    OButton::Clear();
    caretClip = nullptr;
}

OGraph* OEdit::Clone() {
    auto* copy = new OEdit;
    copy->InitControlClone(this);
    copy->maxLength = maxLength;
    copy->LinkChildren();
    OGraph* fifth = copy->frames.size() >= 5 && IsAlive(copy->frames[4]) ? copy->frames[4] : nullptr;
    copy->caretClip = dynamic_cast<OClip*>(fifth);
    if (copy->caretClip == nullptr) {
        copy->caretClip = new OClip;
        copy->caretClip->frameRate = kCaretRate;
        copy->AddChild(copy->caretClip);
    }
    copy->caretClip->SetVisible(false);
    return copy;
}
