// The drawable object base: geometry, parent and window links, region notices, ticking and release.
#pragma once

#include <cstdint>
#include <istream>
#include <vector>

#include "canvas/Orect.h"

namespace gw::canvas {
class Canvas;
}  // namespace gw::canvas
class OGraph;

// One region notification as the window keeps it.
struct OGraphNotify {
    OGraph* top = nullptr;     // the top-level object the notice climbed through
    int order = 0;             // the top object's order number (0 without a top object)
    OGraph* source = nullptr;  // the object whose region it is; the window calls its Draw
    ORECT rect;                // window pixels
    float depth = 0;           // the source's absolute z when the notice was made
    std::uint8_t kind = 0;     // kShow or kHide
};

class OGraph {
public:
    static constexpr std::uint8_t kShow = 0;
    static constexpr std::uint8_t kHide = 1;
    // Status bit: Destroy is releasing the object.
    static constexpr std::uint32_t kDestroying = 2;
    // Alignment flag values: 1 left, 2 right, 3 centred horizontally; 4 top, 8 bottom, 12 centred.
    static constexpr std::uint8_t kAlignLeft = 1, kAlignRight = 2, kAlignTop = 4, kAlignBottom = 8;

    // Enters the new object into the live-object set.
    OGraph();
    OGraph(const OGraph&) = delete;
    OGraph& operator=(const OGraph&) = delete;
    // Erases the object from the live-object set. Objects are released through Destroy, not delete.
    virtual ~OGraph();

    // ---- Virtual operations, in slot order ----
    virtual void Clear();
    virtual void SetKeep(bool keep);
    virtual void SetParent(OGraph* parent);
    virtual void SetWindow(gw::canvas::Canvas* window);
    virtual OGraph* Clone();
    virtual void SaveGeometry();
    virtual void RestoreGeometry();
    virtual void MoveBy(float dx, float dy, float dz);
    virtual bool SetPosition(float x, float y, float z);
    virtual bool SetSize(float w, float h, float d);
    virtual bool ShiftBy(float dx, float dy, float dz);
    virtual bool LoadFile(const char* path);
    // `stream` is positioned at the data; `size` is the byte size or -1 when unknown.
    virtual bool LoadStream(std::istream& stream, std::int32_t size);
    virtual void Tick(std::uint32_t time);
    // Draws the part inside *clip; the base only clamps *clip to the own rectangle (null: left alone).
    virtual void Draw(ORECT* clip);
    virtual void SetVisible(bool visible);
    virtual void SetTransparency(std::uint32_t level);
    // Passes a notice toward the window; `rect` (null: the own rectangle) is clamped in place.
    virtual void PostRegion(OGraph* source, std::uint8_t kind, ORECT* rect);

    // ---- Hooks for containers and clips (the base does nothing) ----
    // Containers (clips, groups) add and drop children; SetParent asks the old parent to drop this one.
    virtual void AddChild(OGraph* child);
    virtual void RemoveChild(OGraph* child);
    // Frames per second a clip wants; the window raises its own frame rate to it. 0 for non-clips.
    virtual int ClipFrameRate() const;

    // ---- Non-virtual operations ----
    static bool IsAlive(const OGraph* object);
    // Drops the notices whose source is not alive and keeps the order of the rest: IsAlive for each,
    // under one hold of the engine lock (a redraw tests every display entry).
    static void KeepLiveSources(std::vector<const OGraphNotify*>& notices);
    // Releases the object unless its keep flag is set or it has clones; object must not be null.
    static void Destroy(OGraph* object);
    // Number of objects in the live-object set.
    static std::size_t LiveCount();

    void SetVelocity(float vx, float vy, float vz);
    void Align();
    bool InitClone(OGraph* from);

    bool IsDestroying() const { return (status & kDestroying) != 0; }
    // The parent, or null when there is none or it is no longer alive.
    OGraph* LiveParent() const;
    // (absX, absY, absX + w, absY + h)
    ORECT OwnRect() const;

    // ---- Fields, in declaration order ----
    bool keep = false;
    gw::canvas::Canvas* window = nullptr;  // the engine window the object draws in
    OGraph* parent = nullptr;
    std::uint32_t lastTick = 0;
    int order = 0;
    int cloneCount = 0;
    std::vector<int> frameCommands;
    std::uint32_t status = 0;
    std::uint8_t alignFlags = 0;
    float absX = 0, absY = 0, absZ = 0;
    float relX = 0, relY = 0, relZ = 0;
    float w = 0, h = 0, d = 0;
    float savedAbsX = 0, savedAbsY = 0, savedAbsZ = 0;
    float savedRelX = 0, savedRelY = 0, savedRelZ = 0;
    float savedW = 0, savedH = 0, savedD = 0;
    float vx = 0, vy = 0, vz = 0;
    bool visible = true;
    std::uint32_t keyColour = 0;
    std::uint32_t transparency = 0;
    OGraph* master = nullptr;
};

namespace gw::graph {

// The rectangle `g` covers on screen when its size is `width` × `height`: its own position, with the right
// and bottom edges reaching at least the rounded left and top plus that size, so that rounding each edge
// gives exactly the pixels drawn (rounding the own right and bottom alone would lose a row or column at
// negative halves: y = -2.5 and the bottom 7.5 both round toward zero). A position that is not a number
// keeps its empty rectangle.
ORECT CoveredRect(const OGraph& g, float width, float height);

}  // namespace gw::graph
