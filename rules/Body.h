// The body operations the game logic uses on atoms, bars and holes, so the rules run on real sprites or plain
// records.
#pragma once

#include <cstdint>

namespace gw::rules {

// One sprite of the playfield. In the game window each body wraps a drawable clip of its scene; headless
// code uses PlainBody. Positions are top-left corners in client pixels; velocity is pixels per frame.
class Body {
public:
    virtual ~Body() = default;

    virtual float X() const = 0;
    virtual float Y() const = 0;
    // Size of the body's clip; constant for a body's lifetime.
    virtual float Width() const = 0;
    virtual float Height() const = 0;
    // Moves the body; a larger depth is drawn further back.
    virtual void SetPosition(float x, float y, float depth) = 0;

    virtual float Vx() const = 0;
    virtual float Vy() const = 0;
    virtual void SetVelocity(float vx, float vy) = 0;

    // Hiding a hole closes it for good: the tick treats a hidden hole as solid wall.
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;

    // The owner's integer: an atom's colour (1 to 4), a hole's slide offset.
    virtual std::int32_t Tag() const = 0;
    virtual void SetTag(std::int32_t tag) = 0;

    // Shows the first frame and holds it.
    virtual void StopAnimation() = 0;
    // Resumes advancing frames from where the clip stands.
    virtual void PlayAnimation() = 0;

    // A new body sharing this one's frames, not yet part of any scene. The caller owns it until Destroy.
    virtual Body* Clone() const = 0;
    // Removes the body from its scene and frees it; the pointer is dead afterwards.
    virtual void Destroy() = 0;
};

// Whatever holds the bodies that are shown: the game window's scene, or nothing at all headless.
class BodyScene {
public:
    virtual ~BodyScene() = default;
    // Adds a freshly cloned body to the scene, after it has been placed.
    virtual void Add(Body& body) = 0;
};

}  // namespace gw::rules
