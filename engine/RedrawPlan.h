// How a redraw repaints the frame's dirty rectangles: each one alone (a moved object's two places
// joined where that pays), their bounding box, or the whole client area; by default whichever the
// cost estimate finds cheapest. The pixels on screen are the same
// every way; only the work and the rectangles presented differ.
#pragma once

namespace gw::engine {

enum class RedrawPlan {
    Cheapest,     // the default: the cheapest of the three by the estimate below
    Incremental,  // each dirty rectangle alone, whatever it costs
    Joined,       // each alone, but a moved object's overlapping old and new places as their union
    Merged,       // the bounding box of the dirty rectangles
    Full,         // the whole client area
};

// Process-wide; benchmarks and tests choose a fixed plan to compare the plans or to prove each of them
// draws the same pixels. Set while no redraw runs (under the engine lock or before any window exists).
void SetRedrawPlan(RedrawPlan plan);
RedrawPlan CurrentRedrawPlan();

}  // namespace gw::engine
