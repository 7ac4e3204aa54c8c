// A temporary minimal control with the input operations the engine window routes to; replaced by the
// controls folder's own header as soon as that exists (engine/CMakeLists.txt picks whichever exists).
#pragma once

#include <cstdint>

#include "graph/Ograph.h"

class OControl : public OGraph {
public:
    virtual bool HitTest(int x, int y) { return visible && x >= 0 && x < w && y >= 0 && y < h; }
    virtual void CaptureChanged(OControl*) {}
    virtual void MouseMove(int, int) {}
    virtual void FocusChanged(OControl*) {}
    virtual void InputDown(int, int, int) {}
    virtual void InputUp(int, int, int) {}
    virtual void CharInput(std::uint8_t) {}

    std::uint32_t state = 0;
    bool focusable = false;
};
