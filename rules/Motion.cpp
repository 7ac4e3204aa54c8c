// The motion rules of one tick. Times are in frames: 0 to 1 means during the next move.
// Formulas are evaluated in double precision; times are kept in single precision like positions.
#include "rules/Motion.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

// Floats and doubles are computed at their own precision: with the x87 unit's excess precision the
// rules would reach another state than on every other build.
static_assert(FLT_EVAL_METHOD == 0,
              "the rules need SSE2 (or equal) arithmetic, not x87: build with -msse2 -mfpmath=sse");

namespace gw::rules {

namespace {

constexpr float kKeepFactor = 0.95f;
constexpr float kNewFactor = 1.0f - 0.95f;
constexpr float kNoHit = 1000.0f;
constexpr float kHorizon = 100.0f;

// Frames for `position` to reach `target` at a non-zero `velocity`.
float TimeTo(double target, double position, double velocity) {
    return static_cast<float>((target - position) / velocity);
}

// Places the atom at the point of contact t frames ahead and reflects one velocity component.
void ReflectAt(Body& atom, float t, bool reflectX) {
    const float vx = atom.Vx(), vy = atom.Vy();
    atom.SetPosition(static_cast<float>(atom.X() + double{t} * vx),
                     static_cast<float>(atom.Y() + double{t} * vy), kMovedAtomDepth);
    if (reflectX) {
        atom.SetVelocity(-vx, vy);
    } else {
        atom.SetVelocity(vx, -vy);
    }
    atom.PlayAnimation();
}

int SmoothedSpeed(int speed, int cursor, int lastCursor) {
    const double sample = std::abs(static_cast<double>(cursor) - lastCursor);
    return static_cast<int>(double{kKeepFactor} * speed + sample * double{kNewFactor});
}

}  // namespace

void UpdateMouseSpeed(GameState& state, int cursorX, int cursorY) {
    state.mouseSpeedX = SmoothedSpeed(state.mouseSpeedX, cursorX, state.lastCursorX);
    state.mouseSpeedY = SmoothedSpeed(state.mouseSpeedY, cursorY, state.lastCursorY);
    state.lastCursorX = cursorX;
    state.lastCursorY = cursorY;
}

void CollideAtoms(const std::vector<Body*>& atoms, float diameterSquared) {
    // The inner loop starts at the second atom, not after i: every pair but those with the first atom
    // is looked at in both orders, and i == j is skipped by a == 0.
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        for (std::size_t j = 1; j < atoms.size(); ++j) {
            Body& a = *atoms[i];
            Body& b = *atoms[j];
            const double dx = double{b.X()} - a.X(), dy = double{b.Y()} - a.Y();
            const double distanceSquared = dx * dx + dy * dy;
            const double vxi = a.Vx(), vyi = a.Vy(), vxj = b.Vx(), vyj = b.Vy();
            const double dvx = vxi - vxj, dvy = vyi - vyj;
            const double approach = dvx * dx + dvy * dy;
            const double relativeSpeedSquared = dvx * dvx + dvy * dvy;
            const double disc =
                approach * approach - (distanceSquared - diameterSquared) * relativeSpeedSquared;
            if (!(disc >= 0 && approach > 0 && relativeSpeedSquared > 0)) continue;
            const float t = static_cast<float>((approach - std::sqrt(disc)) / relativeSpeedSquared);
            if (t > 1.0f) continue;

            // Swap the velocity components along the line of centres; keep the tangential ones.
            const double distance = std::sqrt(distanceSquared);
            const double nx = -dy / distance, ny = dx / distance;
            const double p = dvx * nx + dvy * ny;
            a.SetVelocity(static_cast<float>(vxj + p * nx), static_cast<float>(vyj + p * ny));
            b.SetVelocity(static_cast<float>(vxi - p * nx), static_cast<float>(vyi - p * ny));
            a.PlayAnimation();
            b.PlayAnimation();
        }
    }
}

void BounceOffBorder(Body& atom, const AtomShape& shape, const PlayfieldRect& rect) {
    const double x = atom.X(), y = atom.Y(), vx = atom.Vx(), vy = atom.Vy();
    float tx = kNoHit, ty = kNoHit;
    if (vx > 0) tx = TimeTo(double{rect.right} - shape.width, x, vx);
    if (vx < 0) tx = TimeTo(rect.left, x, vx);
    if (vy > 0) ty = TimeTo(double{rect.bottom} - shape.height, y, vy);
    if (vy < 0) ty = TimeTo(rect.top, y, vy);
    // No lower bound: an atom beyond an edge is put back onto it.
    const float t = tx < ty ? tx : ty;
    if (t <= 1.0f) ReflectAt(atom, t, tx < ty);
}

void HitVerticalWall(Body& atom, const AtomShape& shape, const Body& hole, const Body& bar, int mouseSpeedY) {
    const double x = atom.X(), y = atom.Y(), vx = atom.Vx(), vy = atom.Vy();
    const double w = shape.width, h = shape.height, r = shape.radius;
    const double holeLeft = hole.X(), holeRight = holeLeft + hole.Width();
    const double holeTop = hole.Y(), holeBottom = holeTop + hole.Height();
    const double middle = holeLeft + hole.Width() * 0.5;

    // When the atom's leading side reaches the wall's near face.
    float tx = kNoHit;
    if (vx > 0) tx = TimeTo(holeLeft, x + w, vx);
    if (vx < 0) tx = TimeTo(holeRight, x, vx);
    if (tx < 0 && ((vx > 0 && x > middle) || (vx < 0 && x + w < middle))) tx = kNoHit;  // already past
    if (tx < kHorizon) {
        const double top = y + tx * vy;
        if (top + r < bar.Y() || double{bar.Y()} + bar.Height() < top + r) {
            tx = kNoHit;  // the centre passes beyond an end of the bar
        } else if (top > holeTop && top + h < holeBottom && hole.Visible() &&
                   mouseSpeedY < kPassingSpeedLimit) {
            tx = kNoHit;  // through the hole
        }
    }

    // When the atom, moving along the wall inside the hole, reaches the hole's end.
    float ty = kNoHit;
    if (vy > 0) ty = TimeTo(holeBottom, y + h, vy);
    if (vy < 0) ty = TimeTo(holeTop, y, vy);
    if (ty < 0 && ((vy > 0 && y > holeBottom) || (vy < 0 && y + h < holeTop))) ty = kNoHit;
    if (ty < kHorizon) {
        const double left = x + ty * vx;
        if (left + w < holeLeft || left > holeRight) ty = kNoHit;  // not within the wall's thickness
    }

    const float t = tx < ty ? tx : ty;
    if (t > -1.0f && t <= 1.0f) ReflectAt(atom, t, tx < ty);
}

void HitHorizontalWall(Body& atom, const AtomShape& shape, const Body& hole, const Body& bar,
                       int mouseSpeedX) {
    const double x = atom.X(), y = atom.Y(), vx = atom.Vx(), vy = atom.Vy();
    const double w = shape.width, h = shape.height, r = shape.radius;
    const double holeLeft = hole.X(), holeRight = holeLeft + hole.Width();
    const double holeTop = hole.Y(), holeBottom = holeTop + hole.Height();
    const double middle = holeTop + hole.Height() * 0.5;

    float ty = kNoHit;
    if (vy > 0) ty = TimeTo(holeTop, y + h, vy);
    if (vy < 0) ty = TimeTo(holeBottom, y, vy);
    if (ty < 0 && ((vy > 0 && y > middle) || (vy < 0 && y + h < middle))) ty = kNoHit;
    if (ty < kHorizon) {
        const double left = x + ty * vx;
        if (left + r < bar.X() || double{bar.X()} + bar.Width() < left + r) {
            ty = kNoHit;
        } else if (left > holeLeft && left + w < holeRight && hole.Visible() &&
                   mouseSpeedX < kPassingSpeedLimit) {
            ty = kNoHit;
        }
    }

    float tx = kNoHit;
    if (vx > 0) tx = TimeTo(holeRight, x + w, vx);
    if (vx < 0) tx = TimeTo(holeLeft, x, vx);
    if (tx < 0 && ((vx > 0 && x > holeRight) || (vx < 0 && x + w < holeLeft))) tx = kNoHit;
    if (tx < kHorizon) {
        const double top = y + tx * vy;
        if (top + h < holeTop || top > holeBottom) tx = kNoHit;
    }

    const float t = tx < ty ? tx : ty;
    if (t > -1.0f && t <= 1.0f) ReflectAt(atom, t, tx < ty);
}

}  // namespace gw::rules
