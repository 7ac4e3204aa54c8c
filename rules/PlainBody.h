// A body that is nothing but its record, for headless play, the simulator, tests and benchmarks.
#pragma once

#include <cmath>
#include <cstdint>

#include "rules/Body.h"

namespace gw::rules {

class PlainBody final : public Body {
public:
    PlainBody(float width, float height) : width_(width), height_(height) {}

    float X() const override { return x_; }
    float Y() const override { return y_; }
    float Width() const override { return width_; }
    float Height() const override { return height_; }
    void SetPosition(float x, float y, float depth) override {
        x_ = x;
        y_ = y;
        depth_ = depth;
    }
    float Vx() const override { return vx_; }
    float Vy() const override { return vy_; }
    void SetVelocity(float vx, float vy) override {
        vx_ = vx;
        vy_ = vy;
    }
    bool Visible() const override { return visible_; }
    void SetVisible(bool visible) override { visible_ = visible; }
    std::int32_t Tag() const override { return tag_; }
    void SetTag(std::int32_t tag) override { tag_ = tag; }
    void StopAnimation() override { playing_ = false; }
    void PlayAnimation() override { playing_ = true; }
    Body* Clone() const override { return new PlainBody(*this); }
    void Destroy() override { delete this; }

    float Depth() const { return depth_; }
    bool Playing() const { return playing_; }
    // What the engine's frame does to every body: move it by its velocity.
    void Move() {
        x_ += vx_;
        y_ += vy_;
    }
    // The engine's frame at `now` exactly as a clip of the game window takes it: a body that was never
    // ticked before moves only when it has a vertical velocity.
    void Frame(std::uint32_t now) {
        constexpr float kStill = 1e-6f;
        if (std::fabs(vy_) > kStill || (std::fabs(vx_) > kStill && lastFrame_ != 0)) Move();
        lastFrame_ = now;
    }

private:
    float x_ = 0, y_ = 0, depth_ = 0;
    float width_, height_;
    float vx_ = 0, vy_ = 0;
    bool visible_ = true;
    bool playing_ = true;
    std::int32_t tag_ = 0;
    std::uint32_t lastFrame_ = 0;
};

// A scene for plain bodies, which need no container to be simulated.
class PlainScene final : public BodyScene {
public:
    void Add(Body&) override {}
};

}  // namespace gw::rules
