// What the page mirrors of the engine's windows for assistive technology and touch: every shown window
// with its name, its texts and its controls (kind, name, place, state), as JSON the page asks for.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/Ocontrol.h"
#include "dialogs/Wndexit.h"
#include "dialogs/Wndhelp.h"
#include "dialogs/Wndintro.h"
#include "dialogs/Wndnewlevel.h"
#include "dialogs/Wndoptions.h"
#include "dialogs/Wndresult.h"
#include "engine/Owindow.h"
#include "platform/Cp1252.h"
#include "hosts/web/WebBackend.h"
#include "game/Game.h"
#include "graph/Otext.h"

namespace {

void AppendJsonString(std::string& out, std::string_view cp1252) {
    const std::string text = gw::platform::Cp1252ToUtf8(cp1252);
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Blanks run together, none at the ends ("Level  4" reads "Level 4").
std::string Squeezed(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The window's name as a player would say it: its caption where it has one of its own, else what it is.
std::string WindowName(OWindow* w) {
    if (!w->caption.empty() && w->caption != "Dialog window" && w->caption != "Main window")
        return w->caption;
    if (dynamic_cast<OWndHelp*>(w) != nullptr) return "Help";
    if (dynamic_cast<OWndOptions*>(w) != nullptr) return "Levels";
    if (dynamic_cast<OWndResult*>(w) != nullptr) return "Publish your total";
    if (dynamic_cast<OWndExit*>(w) != nullptr) return "Quit the game?";
    if (dynamic_cast<OWndNewLevel*>(w) != nullptr) return "Start new level?";
    return "Gatewarden";
}

// The game window's image buttons carry their words on their faces.
const char* GameButtonName(OGameWindow* game, gw::engine::WindowControl* c) {
    if (game == nullptr) return nullptr;
    if (c == game->closeButton) return "Close";
    if (c == game->minimiseButton) return "Minimise";
    if (c == game->helpButton) return "Help";
    if (c == game->newButton) return "New level";
    if (c == game->levelsButton) return "Levels";
    if (c == game->moreButton) return "More games";
    if (c == game->exitButton) return "Exit";
    return nullptr;
}

struct TextAt {
    const OText* text;
    float x, y, w, h;
};

// A control without words of its own is named by the text beside it on its row (a level box by its
// "Level 4"), or else the text just above it (the name field by "Enter your name:").
std::string LabelFor(const gw::engine::WindowControl* c, const std::vector<TextAt>& texts) {
    const TextAt* best = nullptr;
    for (const TextAt& t : texts) {
        if (std::fabs(t.y - c->absY) <= 4 && t.x >= c->absX + c->w - 1 && (best == nullptr || t.x < best->x))
            best = &t;
    }
    if (best != nullptr) return Squeezed(best->text->GetText());
    // The line above: its words (the long-text layout makes a text of each) left to right.
    for (const TextAt& t : texts) {
        if (t.y + t.h <= c->absY + 2 && (best == nullptr || t.y > best->y)) best = &t;
    }
    if (best == nullptr) return {};
    std::vector<const TextAt*> line;
    for (const TextAt& t : texts) {
        if (std::fabs(t.y - best->y) <= 2) line.push_back(&t);
    }
    std::sort(line.begin(), line.end(), [](const TextAt* a, const TextAt* b) { return a->x < b->x; });
    std::string label;
    for (const TextAt* t : line) label += (label.empty() ? "" : " ") + Squeezed(t->text->GetText());
    // "Enter your name:" names the field "Enter your name".
    while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
    return label;
}

std::string Snapshot() {
    std::string out = "[";
    bool firstWindow = true;
    for (OWindow* w : gw::engine::LiveWindows()) {
        gw::platform::SystemWindow* system = w->systemWindow;
        if (system == nullptr || !system->exists || !system->shown || system->minimised || w->IsClosing())
            continue;
        std::vector<TextAt> texts;
        for (OGraph* g : w->objects) {
            const auto* t = dynamic_cast<const OText*>(g);
            if (t != nullptr && t->visible && !Squeezed(t->GetText()).empty())
                texts.push_back({t, t->absX, t->absY, t->w, t->h});
        }
        if (!firstWindow) out += ',';
        firstWindow = false;
        out += "{\"id\":" + std::to_string(system->id) + ",\"name\":";
        AppendJsonString(out, WindowName(w));
        const bool dialog = w->owner != nullptr;
        out += std::string(",\"dialog\":") + (dialog ? "true" : "false");
        out += std::string(",\"enabled\":") + (system->enabled ? "true" : "false");
        out += ",\"texts\":[";
        // Lines of one paragraph (a gap under a line height) read as one text.
        std::string paragraph;
        float lastBottom = -1e9f;
        bool firstText = true;
        const auto flush = [&] {
            if (paragraph.empty()) return;
            if (!firstText) out += ',';
            firstText = false;
            AppendJsonString(out, paragraph);
            paragraph.clear();
        };
        // Each line, left to right within it, in reading order.
        std::vector<TextAt> ordered = texts;
        std::stable_sort(ordered.begin(), ordered.end(), [](const TextAt& a, const TextAt& b) {
            return std::fabs(a.y - b.y) > 2 ? a.y < b.y : a.x < b.x;
        });
        float lastY = -1e9f;
        for (const TextAt& t : ordered) {
            const bool sameLine = std::fabs(t.y - lastY) <= 2;
            if (!sameLine && t.y - lastBottom > std::max(4.0f, t.h * 0.3f)) flush();
            if (!paragraph.empty()) paragraph += ' ';
            paragraph += Squeezed(t.text->GetText());
            lastBottom = std::max(sameLine ? lastBottom : -1e9f, t.y + t.h);
            lastY = t.y;
        }
        flush();
        out += "],\"controls\":[";
        bool firstControl = true;
        auto* game = dynamic_cast<OGameWindow*>(w);
        for (gw::engine::WindowControl* c : w->controls) {
            if (!c->visible || c->w <= 0 || c->h <= 0) continue;
            auto* control = dynamic_cast<OControl*>(c);
            if (control == nullptr) continue;
            const char* kind = "button";
            bool checked = false;
            bool focused = w->focus == c;
            std::string name;
            std::string value;
            if (auto* box = dynamic_cast<OCheckbox*>(control)) {
                kind = "checkbox";
                checked = box->CurrentState() == 1;
                focused = focused || (box->CurrentControl() != nullptr && w->focus == box->CurrentControl());
                name = LabelFor(c, texts);
            } else if (auto* edit = dynamic_cast<OEdit*>(control)) {
                kind = "edit";
                value = edit->GetText() != nullptr ? edit->GetText() : "";
                name = LabelFor(c, texts);
            } else if (const char* gameName = GameButtonName(game, c)) {
                name = gameName;
            } else {
                name = Squeezed(control->GetText() != nullptr ? control->GetText() : "");
            }
            if (!firstControl) out += ',';
            firstControl = false;
            out += std::string("{\"kind\":\"") + kind + "\",\"name\":";
            AppendJsonString(out, name);
            char place[96];
            std::snprintf(place, sizeof place, ",\"x\":%g,\"y\":%g,\"w\":%g,\"h\":%g", c->absX, c->absY, c->w,
                          c->h);
            out += place;
            out += std::string(",\"checked\":") + (checked ? "true" : "false");
            out += std::string(",\"focused\":") + (focused ? "true" : "false");
            if (std::string_view(kind) == "edit") {
                out += ",\"value\":";
                AppendJsonString(out, value);
            }
            out += '}';
        }
        out += "]}";
    }
    return out + "]";
}

}  // namespace

// The shown windows, bottom first, as JSON (UTF-8); valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gw_web_access_snapshot() {
    static std::string snapshot;
    snapshot = Snapshot();
    return snapshot.c_str();
}
