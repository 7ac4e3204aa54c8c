// Word-wrapping layout of paragraphs: one OText per word, added to a window and placed line by line.
#pragma once

#include <cstdint>

#include "platform/TextStyle.h"

namespace gw::canvas {
class Canvas;
}  // namespace gw::canvas
class OText;

namespace gw::graph {

// The pen and limits of a layout; callers change the fields directly between paragraphs.
struct TextFlow {
    std::int32_t penX = 0;
    std::int32_t penY = 0;                 // top of the current line
    std::int32_t left = 0;                 // pen x at the start of every line
    std::int32_t right = 0;                // a word fits when its right edge is at or before this x
    gw::platform::TextStyle style;         // given to every word
    std::int32_t alignment = 1;            // kFlowLeft, kFlowCentre, any other value right
    gw::canvas::Canvas* window = nullptr;  // receives the words
};

inline constexpr std::int32_t kFlowLeft = 1;
inline constexpr std::int32_t kFlowCentre = 3;
inline constexpr std::int32_t kFlowRight = 2;

}  // namespace gw::graph

// Pen at (0, 0), margins 0 and the window's client width, style "Arial" 18 black, left alignment.
void InitTextFlow(gw::graph::TextFlow& flow, gw::canvas::Canvas* window);
// Left margin and pen x become `left`; the right limit becomes `right`.
void SetMargins(gw::graph::TextFlow& flow, std::int32_t left, std::int32_t right);
// Gives the text object the flow's whole style.
void ApplyStyle(const gw::graph::TextFlow& flow, OText& text);
// Lays out one paragraph and leaves the pen at the start of the next line. An empty text does nothing.
void FlowText(gw::graph::TextFlow& flow, const char* text);
