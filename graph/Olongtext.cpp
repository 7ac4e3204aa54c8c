// The paragraph layout: splitting into words at white space, filling lines, and aligning each line.
#include "graph/Olongtext.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/Canvas.h"
#include "graph/Otext.h"

namespace {

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return, so a line break
// in the text only ends a word and starts no new line.
bool IsSeparator(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Moves the words of a finished line by the alignment's share of the slack and empties the line.
void FinishLine(const gw::graph::TextFlow& flow, std::vector<OText*>& line) {
    // penX is still just past the last word's trailing space here, so callers reset it only
    // afterwards. With right 300 and penX 240 the slack is 60: centred words move by 30,
    // right-aligned ones by 60.
    const std::int32_t slack = flow.right - flow.penX;
    std::int32_t shift = slack;
    if (flow.alignment == gw::graph::kFlowLeft)
        shift = 0;
    else if (flow.alignment == gw::graph::kFlowCentre)
        shift = slack / 2;
    if (shift != 0)
        for (OText* word : line)
            if (OGraph::IsAlive(word)) word->MoveBy(static_cast<float>(shift), 0, 0);
    line.clear();
}

}  // namespace

void InitTextFlow(gw::graph::TextFlow& flow, gw::canvas::Canvas* window) {
    flow = gw::graph::TextFlow{};
    flow.window = window;
    flow.right = window != nullptr ? static_cast<std::int32_t>(std::trunc(window->width)) : 0;
    flow.style = gw::platform::TextStyle{};
    flow.style.height = 18;
}

void SetMargins(gw::graph::TextFlow& flow, std::int32_t left, std::int32_t right) {
    flow.left = left;
    flow.penX = left;
    flow.right = right;
}

void ApplyStyle(const gw::graph::TextFlow& flow, OText& text) { text.style = flow.style; }

void FlowText(gw::graph::TextFlow& flow, const char* text) {
    if (text == nullptr || *text == '\0' || flow.window == nullptr) return;

    // Every separator ends a word, and so does the end of the text; each word carries one trailing space.
    std::vector<std::string> words;
    std::string current;
    for (const char* p = text; *p != '\0'; ++p) {
        if (IsSeparator(static_cast<unsigned char>(*p))) {
            // Two separators in a row push a lone space, so "a  b" becomes "a ", " ", "b " and the
            // gap keeps its width.
            words.push_back(current + ' ');
            current.clear();
        } else {
            current += *p;
        }
    }
    words.push_back(current + ' ');

    std::vector<OText*> line;
    float lastHeight = 0;
    for (const std::string& word : words) {
        auto* object = new OText;
        ApplyStyle(flow, *object);
        object->SetText(word.c_str());
        // Without a window, Measure only copies the current w and h, so the size is read after
        // this call.
        flow.window->AddObject(object);
        if (!OGraph::IsAlive(object)) continue;
        object->SetPosition(static_cast<float>(flow.penX), static_cast<float>(flow.penY), 0);
        const float width = object->w;
        lastHeight = object->h;
        // The width includes the trailing space: at penX 250 with right 300, a width of 50 stays
        // and 51 wraps.
        if (static_cast<float>(flow.penX) + width > static_cast<float>(flow.right)) {
            FinishLine(flow, line);
            flow.penX = flow.left;
            // The step down is the height of the wrapping word, not of the tallest word in the
            // finished line.
            flow.penY = static_cast<std::int32_t>(std::trunc(static_cast<float>(flow.penY) + object->h));
            object->SetPosition(static_cast<float>(flow.penX), static_cast<float>(flow.penY), 0);
        }
        flow.penX = static_cast<std::int32_t>(std::trunc(static_cast<float>(flow.penX) + width));
        line.push_back(object);
    }
    FinishLine(flow, line);
    flow.penX = flow.left;
    // If no word stayed alive, lastHeight is 0 and the pen keeps its line.
    flow.penY = static_cast<std::int32_t>(std::trunc(static_cast<float>(flow.penY) + lastHeight));
}
