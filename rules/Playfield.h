// The playfield: its rectangle, the atoms, the walls (bar and sliding hole) and the rooms they form.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rules/Body.h"

namespace gw::rules {

// The playfield rectangle, derived from the game window's client width.
struct PlayfieldRect {
    float left = 7.0f;
    float top = 10.0f;
    float right = 787.0f;
    float bottom = 490.0f;
    float centreX = 397.0f;
    float centreY = 250.0f;

    static PlayfieldRect ForClientWidth(float clientWidth);
};

// A compartment that closes for good once it holds all atoms of one colour and nothing else.
struct ORoom {
    float left = 0, top = 0, right = 0, bottom = 0;  // integral values
    std::vector<Body*> holes;                        // the doors; the walls' lists own them
    std::int32_t colour = 0;  // colour of the first atom counted this tick, 0 when none
    std::int32_t count = 0;   // atoms of that colour this tick; kForeignCount once another colour is seen
    bool closed = false;

    static constexpr std::int32_t kForeignCount = -10000;
};

// The sprites every body is cloned from; owned by whoever loaded them (the game window, or PlainPrototypes).
// Index k - 1 holds colour k of the atoms and size variant k of bars and holes.
struct Prototypes {
    std::array<Body*, 4> atoms{};
    std::array<Body*, 3> horizontalBars{};
    std::array<Body*, 3> verticalBars{};
    std::array<Body*, 3> horizontalHoles{};
    std::array<Body*, 3> verticalHoles{};
};

// Depths: bars at the back, holes over them, atoms in front.
inline constexpr float kBarDepth = 0.0f;
inline constexpr float kHoleDepth = -5.0f;
inline constexpr float kSpawnDepth = -10.0f;
inline constexpr float kMovedAtomDepth = -5.0f;

class Playfield {
public:
    // The atom size comes from atom prototype 1; every prototype must be set.
    Playfield(BodyScene& scene, const Prototypes& prototypes, float clientWidth);
    ~Playfield();
    Playfield(const Playfield&) = delete;
    Playfield& operator=(const Playfield&) = delete;

    // A vertical wall whose centre line is x and whose bar starts at y; returns its hole.
    Body* MakeVerticalWall(int variant, int x, int y);
    // A horizontal wall whose bar starts at x and whose centre line is y; returns its hole.
    Body* MakeHorizontalWall(int variant, int x, int y);
    // Destroys every atom, bar and hole and forgets the rooms; the prototypes stay.
    void Clear();
    void AddRoom(float left, float top, float right, float bottom, const std::vector<Body*>& holes);

    BodyScene& scene;
    const Prototypes prototypes;
    const PlayfieldRect rect;

    const float atomWidth;
    const float atomHeight;
    const float diameter;
    const float radius;
    const float diameterSquared;

    // Parallel lists: the i-th hole and the i-th bar of one orientation form one wall.
    std::vector<Body*> atoms;
    std::vector<Body*> verticalBars;
    std::vector<Body*> verticalHoles;
    std::vector<Body*> horizontalBars;
    std::vector<Body*> horizontalHoles;
    std::vector<ORoom> rooms;
};

}  // namespace gw::rules
