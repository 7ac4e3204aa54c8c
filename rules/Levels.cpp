// Level table, reference lines, the ten layouts and the atom spawn grid.
#include "rules/Levels.h"

#include <array>
#include <vector>

namespace gw::rules {

namespace {

// Sets up a level from tables: the playfield rectangle becomes whole-pixel reference lines, walls
// and rooms are placed on those lines, and atoms are cloned onto an even grid. The plans name
// lines instead of coordinates, so they follow the rectangle's size. BuildLayout has to run before
// SpawnAtoms, because it writes the colours, atoms per colour and speed that SpawnAtoms reads from
// the state. Each row here holds those three values in that order, then the grid direction.
constexpr std::array<LevelParameters, kLevelCount> kLevels = {{
    {2, 3, 1.0f, AtomGrid::kRows},
    {3, 3, 1.0f, AtomGrid::kColumns},
    {3, 3, 1.0f, AtomGrid::kColumns},
    {3, 4, 1.1f, AtomGrid::kRows},
    {4, 4, 1.2f, AtomGrid::kColumns},
    {3, 5, 1.2f, AtomGrid::kRows},
    {3, 5, 1.3f, AtomGrid::kColumns},
    {2, 5, 1.3f, AtomGrid::kRows},
    {3, 4, 1.5f, AtomGrid::kRows},
    {2, 10, 1.5f, AtomGrid::kRows},
}};

// Names of the reference lines, used by the layout tables below.
enum Line { xL, xR, xC, x13, x23, x14, x34, yT, yB, yC, y13, y23, y14 };

int LineValue(const ReferenceLines& lines, Line line) {
    switch (line) {
        case xL:
            return lines.xL;
        case xR:
            return lines.xR;
        case xC:
            return lines.xC;
        case x13:
            return lines.xThird;
        case x23:
            return lines.xTwoThirds;
        case x14:
            return lines.xQuarter;
        case x34:
            return lines.xThreeQuarters;
        case yT:
            return lines.yT;
        case yB:
            return lines.yB;
        case yC:
            return lines.yC;
        case y13:
            return lines.yThird;
        case y23:
            return lines.yTwoThirds;
        case y14:
            return lines.yQuarter;
    }
    // Reached only for a value that is not one of the enumerators.
    return 0;
}

// One wall: `x` and `y` name the lines whose values are passed on as its position, and `variant`
// goes unchanged to the playfield's wall maker. BuildLayout treats every kind but 'V' as
// horizontal.
struct WallPlan {
    char kind;  // 'V' or 'H'
    int variant;
    Line x;
    Line y;
};

// One room as four lines and the walls whose holes lead into it. A wall between two rooms is
// listed by both, as wall 1 is in level 2.
struct RoomPlan {
    Line left, top, right, bottom;
    std::vector<int> doors;  // wall numbers, 1 for the first wall made
};

// The order of `walls` matters: rooms refer to walls by position, so inserting one shifts the door
// numbers after it.
struct LayoutPlan {
    std::vector<WallPlan> walls;
    std::vector<RoomPlan> rooms;
};

// Level 10 has level 1's walls and room.
const LayoutPlan& Layout(int level) {
    // Built on the first call and kept, so the returned reference stays valid. Entry n - 1 is
    // level n. In level 3, the last room's doors {2, 3} are the second horizontal wall and the
    // vertical one.
    static const std::array<LayoutPlan, 9> kLayouts = {{
        {{{'V', 1, xC, yT}},  //
         {{xL, yT, xC, yB, {1}}}},
        {{{'H', 1, xL, y13}, {'H', 1, xL, y23}},
         {{xL, yT, xR, y13, {1}}, {xL, y13, xR, y23, {1, 2}}, {xL, y23, xR, yB, {2}}}},
        {{{'H', 2, xL, yC}, {'H', 2, xC, yC}, {'V', 2, xC, yC}},
         {{xL, yT, xR, yC, {1, 2}}, {xL, yC, xC, yB, {1, 3}}, {xC, yC, xR, yB, {2, 3}}}},
        {{{'V', 1, x13, yT}, {'V', 2, x23, yT}, {'V', 2, x23, yC}},
         {{xL, yT, x13, yB, {1}}, {x13, yT, x23, yB, {1, 2, 3}}, {x23, yT, xR, yB, {2, 3}}}},
        {{{'H', 2, xL, yC}, {'H', 2, xC, yC}, {'V', 2, xC, yT}, {'V', 2, xC, yC}},
         {{xL, yT, xC, yC, {1, 3}},
          {xC, yT, xR, yC, {2, 3}},
          {xL, yC, xC, yB, {1, 4}},
          {xC, yC, xR, yB, {2, 4}}}},
        {{{'V', 2, x13, yT}, {'V', 2, x13, yC}, {'V', 2, x23, yT}, {'V', 2, x23, yC}},
         {{xL, yT, x13, yB, {1, 2}}, {x23, yT, xR, yB, {3, 4}}}},
        {{{'H', 2, xL, y13}, {'H', 2, xC, y13}, {'H', 2, xL, y23}, {'H', 2, xC, y23}},
         {{xL, yT, xR, y13, {1, 2}}, {xL, y23, xR, yB, {3, 4}}}},
        {{{'V', 2, x14, y14}, {'V', 2, x34, y14}, {'H', 2, x14, y13}, {'H', 2, x14, y23}},
         {{x14, y13, x34, y23, {1, 2, 3, 4}}}},
        {{{'V', 3, x14, yT},
          {'V', 3, x14, y13},
          {'V', 3, x14, y23},
          {'V', 3, x34, yT},
          {'V', 3, x34, y13},
          {'V', 3, x34, y23},
          {'H', 2, x14, y13},
          {'H', 2, x14, y23}},
         {{xL, yT, x14, yB, {1, 2, 3}},
          {x34, yT, xR, yB, {4, 5, 6}},
          {x14, yT, x34, y13, {7, 1, 4}},
          {x14, y13, x34, y23, {7, 8, 2, 5}},
          {x14, y23, x34, yB, {8, 3, 6}}}},
    }};
    // There is no range check here; BuildLayout passes only 1 to kLevelCount. Level 9 takes index
    // 8, the last one, and the top level goes back to index 0.
    return kLayouts[(level == kLevelCount ? 1 : level) - 1];
}

// Cuts toward zero instead of rounding, so a product landing just under a whole number would move
// a line by one pixel.
int Truncate(double value) { return static_cast<int>(value); }

bool IsOdd(std::int32_t value) { return value % 2 == 1; }

}  // namespace

// A level outside the table gets level 1's row, so the index is valid for any argument.
const LevelParameters& LevelTable(int level) {
    if (level < 1 || level > kLevelCount) level = 1;
    return kLevels[level - 1];
}

ReferenceLines ReferenceLines::For(const PlayfieldRect& rect) {
    // Products before the sums, in double precision: 780 x (1/3) rounds to exactly 260, never 259.99...,
    // for every width up to 8192 (the rounding error of the product stays below half its last place),
    // so the whole numbers are those of exact arithmetic on every build. (Extended precision gives the
    // same lines, but its width differs between builds: 80 bits on x86, 128 in the browser, 64 elsewhere.)
    const double third = 1.0 / 3.0;
    // Widened to double before any arithmetic, so the differences and products below are not
    // rounded to float.
    const double left = rect.left, top = rect.top;
    const double width = double{rect.right} - rect.left;
    const double height = double{rect.bottom} - rect.top;
    ReferenceLines lines{};
    lines.xL = Truncate(rect.left);
    lines.xR = Truncate(rect.right);
    lines.xC = Truncate((left + rect.right) * 0.5);
    // A field from 0 to 780 has its thirds at 260 and 520 and its quarters at 195 and 585.
    lines.xThird = Truncate(left + width * third);
    lines.xTwoThirds = Truncate(left + width * 2 * third);
    lines.xQuarter = Truncate(left + width * 0.25);
    lines.xThreeQuarters = Truncate(left + width * 3 * 0.25);
    lines.yT = Truncate(rect.top);
    lines.yB = Truncate(rect.bottom);
    // Unlike xC, this takes the rectangle's own centre and does not work it out from top and
    // bottom.
    lines.yC = Truncate(rect.centreY);
    lines.yThird = Truncate(top + height * third);
    lines.yTwoThirds = Truncate(top + height * 2 * third);
    lines.yQuarter = Truncate(top + height * 0.25);
    return lines;
}

// Adds to whatever the field already holds, which is why StartLevel clears it first.
void BuildLayout(Playfield& field, GameState& state, int level) {
    const LevelParameters& parameters = LevelTable(level);
    state.colours = parameters.colours;
    state.atomsPerColour = parameters.atomsPerColour;
    state.speed = parameters.speed;

    const ReferenceLines lines = ReferenceLines::For(field.rect);
    // Layout indexes unchecked, so the level is limited here too, with the same fallback as
    // LevelTable: parameters and walls then both come from level 1.
    const LayoutPlan& plan = Layout(level < 1 || level > kLevelCount ? 1 : level);

    // Kept in plan order, so that door number n is found at index n - 1. All walls are made before
    // the first room, since a room may name any of them.
    std::vector<Body*> wallHoles;
    for (const WallPlan& wall : plan.walls) {
        const int x = LineValue(lines, wall.x), y = LineValue(lines, wall.y);
        wallHoles.push_back(wall.kind == 'V' ? field.MakeVerticalWall(wall.variant, x, y)
                                             : field.MakeHorizontalWall(wall.variant, x, y));
    }
    for (const RoomPlan& room : plan.rooms) {
        std::vector<Body*> doors;
        for (int wall : room.doors) doors.push_back(wallHoles[wall - 1]);
        field.AddRoom(static_cast<float>(LineValue(lines, room.left)),
                      static_cast<float>(LineValue(lines, room.top)),
                      static_cast<float>(LineValue(lines, room.right)),
                      static_cast<float>(LineValue(lines, room.bottom)), doors);
    }
}

void SpawnAtoms(Playfield& field, const GameState& state, AtomGrid grid, Random& random) {
    const PlayfieldRect& rect = field.rect;
    // With kRows each colour fills a row, with kColumns a column. Level 1, 2 colours of 3 atoms in
    // rows, gets 3 columns and 2 rows.
    const int columns = grid == AtomGrid::kRows ? state.atomsPerColour : state.colours;
    const int rows = grid == AtomGrid::kRows ? state.colours : state.atomsPerColour;
    // Both counts must be above zero, as they are in every row of the level table.
    const float cellWidth = (rect.right - rect.left) / static_cast<float>(columns);
    const float cellHeight = (rect.bottom - rect.top) / static_cast<float>(rows);

    // The nesting order decides which atom gets which random numbers. Swapping the loops would
    // give other velocities from the same generator state, and a daily challenge has to start
    // alike for every player.
    for (int j = 0; j < state.atomsPerColour; ++j) {
        for (int i = 0; i < state.colours; ++i) {
            const int column = grid == AtomGrid::kRows ? j : i;
            const int row = grid == AtomGrid::kRows ? i : j;
            Body* atom = field.prototypes.atoms[i]->Clone();
            // Tags count colours from 1, while the prototypes are indexed from 0.
            atom->SetTag(i + 1);
            // The atom's top-left corner, not its middle, goes to the centre of the cell. Three
            // columns across 780 pixels put the corners 130, 390 and 650 from the left edge.
            atom->SetPosition(rect.left + cellWidth * 0.5f + static_cast<float>(column) * cellWidth,
                              rect.top + cellHeight * 0.5f + static_cast<float>(row) * cellHeight,
                              kSpawnDepth);

            // Separate declarators are evaluated left to right, so the four draws keep a fixed
            // order. As arguments of a single call they could be drawn in any order.
            const std::int32_t r1 = random.Next(), r2 = random.Next(), r3 = random.Next(), r4 = random.Next();
            // r1 and r3 choose the size, r2 and r4 the sign. At speed 1.5 an r1 of 6 gives 3
            // pixels per frame and an r1 of 7 gives 4.5.
            float vx = state.speed * static_cast<float>(2 + r1 % 2);
            float vy = state.speed * static_cast<float>(2 + r3 % 2);
            if (IsOdd(r2)) vx = -vx;
            if (IsOdd(r4)) vy = -vy;

            atom->StopAnimation();
            atom->SetVelocity(vx, vy);
            // Added only once it is placed, as BodyScene::Add expects. The same pointer goes into
            // field.atoms, the list the tick works through.
            field.scene.Add(*atom);
            field.atoms.push_back(atom);
        }
    }
}

}  // namespace gw::rules
