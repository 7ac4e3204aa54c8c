// Rectangle clamping shared by the redraw, the primitives and the drawable objects.
#include "canvas/Orect.h"

void gw::canvas::ClampRect(ORECT& r, float left, float top, float right, float bottom) {
    if (r.left < left) r.left = left;
    if (r.top < top) r.top = top;
    if (r.right > right) r.right = right;
    if (r.bottom > bottom) r.bottom = bottom;
}
