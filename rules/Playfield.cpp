// Playfield geometry, making walls, adding rooms and clearing the field between levels.
#include "rules/Playfield.h"

namespace gw::rules {

namespace {

// Cuts toward zero to a whole number.
int Truncate(double value) { return static_cast<int>(value); }

// Destroy can delete the body, as PlainBody does, so the pointers dangle until the list is
// emptied. Emptying it also lets Clear run again, as the destructor does, without destroying
// anything twice.
void DestroyAll(std::vector<Body*>& bodies) {
    for (Body* body : bodies) body->Destroy();
    bodies.clear();
}

}  // namespace

// Only the right edge and centreX follow the width: 794 gives 787 and 397, while the height stays
// fixed.
PlayfieldRect PlayfieldRect::ForClientWidth(float clientWidth) {
    PlayfieldRect rect;
    rect.left = 7.0f;
    rect.top = 10.0f;
    rect.right = clientWidth - 7.0f;
    rect.bottom = 490.0f;
    rect.centreX = (rect.left + rect.right) * 0.5f;
    rect.centreY = (rect.top + rect.bottom) * 0.5f;
    return rect;
}

// Members initialise in declaration order, so atomWidth must stay declared before the diameter and
// radius values computed from it. The prototype table is copied as pointers only; its bodies must
// outlive their use here.
Playfield::Playfield(BodyScene& scene_, const Prototypes& prototypes_, float clientWidth)
    : scene(scene_),
      prototypes(prototypes_),
      rect(PlayfieldRect::ForClientWidth(clientWidth)),
      atomWidth(prototypes_.atoms[0]->Width()),
      atomHeight(prototypes_.atoms[0]->Height()),
      diameter(atomWidth),
      radius(atomWidth * 0.5f),
      diameterSquared(atomWidth * atomWidth) {}

Playfield::~Playfield() { Clear(); }

// The variant must be 1 to 3, as it is not checked before indexing.
Body* Playfield::MakeVerticalWall(int variant, int x, int y) {
    Body* bar = prototypes.verticalBars[variant - 1]->Clone();
    Body* hole = prototypes.verticalHoles[variant - 1]->Clone();

    bar->SetPosition(static_cast<float>(x) - bar->Width() * 0.5f, static_cast<float>(y), kBarDepth);
    scene.Add(*bar);
    verticalBars.push_back(bar);

    // Centres the hole along the bar: a hole 40 high in a bar 100 high starts 30 below the bar's
    // top.
    hole->SetPosition(static_cast<float>(x) - hole->Width() * 0.5f,
                      static_cast<float>(y) + (bar->Height() - hole->Height()) * 0.5f, kHoleDepth);
    scene.Add(*hole);
    verticalHoles.push_back(hole);

    // The distance from the playfield's centre line to the bar's centre.
    hole->SetTag(Truncate(y + (double{bar->Height()} - rect.top - rect.bottom) * 0.5));
    return hole;
}

Body* Playfield::MakeHorizontalWall(int variant, int x, int y) {
    Body* bar = prototypes.horizontalBars[variant - 1]->Clone();
    Body* hole = prototypes.horizontalHoles[variant - 1]->Clone();

    bar->SetPosition(static_cast<float>(x), static_cast<float>(y) - bar->Height() * 0.5f, kBarDepth);
    scene.Add(*bar);
    horizontalBars.push_back(bar);

    hole->SetPosition(static_cast<float>(x) + (bar->Width() - hole->Width()) * 0.5f,
                      static_cast<float>(y) - hole->Height() * 0.5f, kHoleDepth);
    scene.Add(*hole);
    horizontalHoles.push_back(hole);

    // The tag is the bar centre's signed offset from centreX: a bar 200 wide at x = 100, between
    // edges 7 and 787, gives 100 - 297 = -197.
    hole->SetTag(Truncate(x + (double{bar->Width()} - rect.left - rect.right) * 0.5));
    return hole;
}

// Rooms point at the holes destroyed here, so they have to go in the same call.
void Playfield::Clear() {
    DestroyAll(atoms);
    DestroyAll(verticalBars);
    DestroyAll(verticalHoles);
    DestroyAll(horizontalBars);
    DestroyAll(horizontalHoles);
    rooms.clear();
}

// Colour, count and closed keep their defaults, so a room starts open and empty. Adding one may
// reallocate the list and invalidate references to earlier rooms.
void Playfield::AddRoom(float left, float top, float right, float bottom, const std::vector<Body*>& holes) {
    ORoom room;
    room.left = left;
    room.top = top;
    room.right = right;
    room.bottom = bottom;
    room.holes = holes;
    rooms.push_back(std::move(room));
}

}  // namespace gw::rules
