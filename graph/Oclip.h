// OClip: a sprite loaded from a clip file that shows one frame (child) at a time at its own frame rate.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/Ograph.h"

class OClip : public OGraph {
public:
    OClip() = default;
    ~OClip() override = default;

    void Clear() override;
    void SetKeep(bool keep) override;
    void SetParent(OGraph* parent) override;
    void SetWindow(gw::canvas::Canvas* window) override;
    OGraph* Clone() override;
    bool SetPosition(float x, float y, float z) override;
    bool ShiftBy(float dx, float dy, float dz) override;
    // Loads a clip file; the name is resolved like every data file name.
    bool LoadFile(const char* path) override;
    // Reads a clip file from the stream's position to its end; `size` is not used.
    bool LoadStream(std::istream& stream, std::int32_t size) override;
    void Tick(std::uint32_t time) override;
    void Draw(ORECT* clip) override;
    void SetVisible(bool visible) override;
    void SetTransparency(std::uint32_t level) override;
    void PostRegion(OGraph* source, std::uint8_t kind, ORECT* rect) override;
    void AddChild(OGraph* child) override;
    void RemoveChild(OGraph* child) override;
    int ClipFrameRate() const override { return frameRate; }

    // Stop: stays on the shown frame (or on frame n when n is a frame number).
    void Stop(int n = -1);
    // Play: advances on its own again (from frame n when n is a frame number).
    void Play(int n = -1);
    // Resume: advances again from where it is.
    void Resume();
    // Runs right after frame i has been shown: moves the current frame on and runs frame i's commands.
    // Returns false when a command released the clip, which must then not be touched again.
    bool Advance(int i);
    bool InitClone(OGraph* from);
    // Loads a whole clip file held in memory; what LoadFile and LoadStream do once the bytes are read.
    bool LoadBytes(const std::vector<std::uint8_t>& bytes);

    bool ValidFrame(int i) const {
        return i >= 0 && i < frameCount && static_cast<std::size_t>(i) < frames.size();
    }

    // ---- Fields, in declaration order ----
    std::vector<OGraph*> frames;
    int currentFrame = 0;
    int shownFrame = -1;
    int frameCount = 0;
    bool stopped = false;
    int frameRate = 0;
    std::uint32_t lastFrameTime = 0;

protected:
    // The common part of adding a child; a clip also decides its visibility, a group leaves it alone.
    void AttachChild(OGraph* child, bool setVisibility);
    // Moves every child by the change of this object's absolute position since SaveGeometry.
    void ShiftChildrenBySaved();
    // True when this object and every live child are attached to `w` already. The window detaches an
    // object by clearing its window link before calling SetWindow (none), so the link alone would leave
    // the children attached.
    bool AttachedTo(const gw::canvas::Canvas* w) const;
    // The children alive now, for loops that may release some of them.
    std::vector<OGraph*> LiveChildren() const;
};
