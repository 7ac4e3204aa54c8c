// OClip: clip file loading through the clip file reader, frame stepping and frame commands, and cloning.
#include "graph/Oclip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ios>
#include <iterator>

#include "canvas/Primitives.h"
#include "canvas/Canvas.h"
#include "clipfile/ClipFile.h"
#include "graph/DataPath.h"
#include "graph/Otext.h"
#include "fileread/FileRead.h"

namespace cf = gw::clipfile;

namespace {

// True when the pixel rounding of some axis differs between the two positions.
bool PixelPositionDiffers(float x0, float y0, float z0, float x1, float y1, float z1) {
    auto differs = [](float a, float b) {
        return std::llabs(static_cast<long long>(gw::canvas::PixelRound(a)) - gw::canvas::PixelRound(b)) >= 1;
    };
    return differs(x0, x1) || differs(y0, y1) || differs(z0, z1);
}

// The rectangle a frame covers, as a bitmap's own notices give it: at its whole-pixel size.
ORECT FrameBox(const OGraph& g) { return gw::graph::CoveredRect(g, std::trunc(g.w), std::trunc(g.h)); }

}  // namespace

std::vector<OGraph*> OClip::LiveChildren() const {
    std::vector<OGraph*> live;
    live.reserve(frames.size());
    for (OGraph* child : frames)
        if (IsAlive(child)) live.push_back(child);
    return live;
}

bool OClip::AttachedTo(const gw::canvas::Canvas* w) const {
    if (window != w) return false;
    for (const OGraph* child : frames)
        if (IsAlive(child) && child->window != w) return false;
    return true;
}

void OClip::Clear() {
    std::vector<OGraph*> former;
    former.swap(frames);
    frameCommands.clear();
    frameCount = 0;
    // Releasing one child may release another (a frame clone releases its master), hence the test.
    for (OGraph* child : former)
        if (IsAlive(child)) Destroy(child);
}

void OClip::SetKeep(bool k) {
    keep = k;
    for (OGraph* child : LiveChildren()) child->SetKeep(k);
}

void OClip::ShiftChildrenBySaved() {
    const float dx = absX - savedAbsX, dy = absY - savedAbsY, dz = absZ - savedAbsZ;
    for (OGraph* child : LiveChildren()) child->ShiftBy(dx, dy, dz);
}

void OClip::SetParent(OGraph* newParent) {
    if (IsDestroying()) return;
    SaveGeometry();
    OGraph::SetParent(newParent);
    shownFrame = -1;
    currentFrame = 0;
    ShiftChildrenBySaved();
}

void OClip::SetWindow(gw::canvas::Canvas* newWindow) {
    if (IsDestroying() || AttachedTo(newWindow)) return;
    currentFrame = 0;
    shownFrame = 0;
    OGraph::SetWindow(newWindow);
    const std::vector<OGraph*> children = LiveChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        children[i]->SetVisible(static_cast<int>(i) == currentFrame);
        children[i]->SetWindow(newWindow);
    }
    // Only an attached clip plays: detaching runs no frame commands (a release among them would end the
    // clip in the middle of its window's RemoveObject).
    if (!stopped && newWindow != nullptr) Advance(currentFrame);
}

OGraph* OClip::Clone() {
    auto* copy = new OClip;
    copy->InitClone(this);
    return copy;
}

bool OClip::InitClone(OGraph* from) {
    if (!OGraph::InitClone(from)) return false;
    const auto* source = dynamic_cast<const OClip*>(master);
    if (source == nullptr) return true;
    frameRate = source->frameRate;
    for (OGraph* child : source->LiveChildren())
        if (OGraph* copy = child->Clone()) AddChild(copy);
    currentFrame = source->currentFrame;
    return true;
}

bool OClip::SetPosition(float x, float y, float z) {
    const bool moved = visible && PixelPositionDiffers(absX, absY, absZ, absX + (x - relX), absY + (y - relY),
                                                       absZ + (z - relZ));
    if (moved) SetVisible(false);
    OGraph::SetPosition(x, y, z);
    ShiftChildrenBySaved();
    if (moved) SetVisible(true);
    return true;
}

bool OClip::ShiftBy(float dx, float dy, float dz) {
    OGraph::ShiftBy(dx, dy, dz);
    for (OGraph* child : LiveChildren()) child->ShiftBy(dx, dy, dz);
    return true;
}

bool OClip::LoadFile(const char* path) {
    const std::string resolved = gw::graph::ResolveDataPath(path);
    if (resolved.empty()) return false;
    // A folder, FIFO, device or oversized file is refused before anything is read; the clip stays as it was.
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!cf::ReadFileBytes(resolved, bytes, why)) return false;
    return LoadBytes(bytes);
}

bool OClip::LoadStream(std::istream& stream, std::int32_t /*size*/) {
    if (cloneCount > 0) return true;
    // At most one byte more than any data file may hold is taken from the stream; a stream that fails
    // while it is read (a folder opened as a file) is a failed load, not an exception.
    std::vector<std::uint8_t> bytes;
    try {
        for (std::istreambuf_iterator<char> it(stream), end;
             it != end && bytes.size() <= gw::fileread::kMaxDataFileSize; ++it)
            bytes.push_back(static_cast<std::uint8_t>(*it));
    } catch (const std::ios_base::failure&) {
        bytes.clear();
    }
    if (bytes.size() > gw::fileread::kMaxDataFileSize) bytes.clear();
    return LoadBytes(bytes);
}

bool OClip::LoadBytes(const std::vector<std::uint8_t>& bytes) {
    // The bitmaps are shared with clones, which must keep what they show.
    if (cloneCount > 0) return true;
    Clear();
    // The frame numbers of the old frames mean nothing for the new ones: the clip starts again on its
    // first frame, which an attached clip shows at once (AddChild makes it the visible one).
    currentFrame = 0;
    shownFrame = window != nullptr ? 0 : -1;
    cf::Clip clip;
    std::string why;
    if (!cf::ReadClip(bytes, clip, why)) return false;
    frameRate = clip.FrameRate();

    std::vector<OBitmap*> images;
    images.reserve(clip.images.size());
    for (const cf::Image& image : clip.images) {
        auto* bitmap = new OBitmap;
        images.push_back(bitmap);
        if (!bitmap->LoadImage(image)) {
            for (OBitmap* loaded : images) Destroy(loaded);
            return false;
        }
    }
    for (const cf::Frame& record : clip.frames) {
        OBitmap* image = images[static_cast<std::size_t>(record.image)];
        // An image that already shows in a frame is shared through a clone, so it is stored once.
        OGraph* frame = image->parent != nullptr ? image->Clone() : image;
        w = std::max(w, frame->w);
        h = std::max(h, frame->h);
        frame->frameCommands.assign(record.commands.begin(), record.commands.end());
        frame->SetPosition(static_cast<float>(record.x), static_cast<float>(record.y),
                           static_cast<float>(record.z));
        AddChild(frame);
    }
    for (OBitmap* image : images)
        if (image->parent == nullptr) Destroy(image);
    return true;
}

void OClip::Tick(std::uint32_t time) {
    if (frames.empty()) return;
    if (lastFrameTime == 0) lastFrameTime = time;
    const std::uint32_t due = ((time - lastFrameTime) * static_cast<std::uint32_t>(frameRate)) / 1000u;
    if (static_cast<std::int32_t>(due) > 0) {
        lastFrameTime = time;
        if (shownFrame == currentFrame && stopped) return;
        if (ValidFrame(shownFrame) && IsAlive(frames[shownFrame])) frames[shownFrame]->SetVisible(false);
        if (ValidFrame(currentFrame)) {
            OGraph* frame = frames[currentFrame];
            frame->Tick(time);
            if (IsAlive(frame) && ValidFrame(currentFrame) && frames[currentFrame] == frame) {
                frame->SetVisible(true);
                shownFrame = currentFrame;
                if (!Advance(shownFrame)) return;  // released by its own command
            }
        }
    }
    OGraph::Tick(time);
}

bool OClip::Advance(int i) {
    if (frameCount == 0 || stopped || shownFrame < 0 || !ValidFrame(i)) return true;
    currentFrame = i + 1 < frameCount ? i + 1 : 0;
    if (!IsAlive(frames[i])) return true;
    // A copy: the commands may release the clip and with it the frame that holds them.
    const std::vector<int> commands = frames[i]->frameCommands;
    for (std::size_t k = 0; k < commands.size(); ++k) {
        const bool hasOperand = k + 1 < commands.size();
        switch (commands[k]) {
            case cf::kCmdStop:
                Stop(i);
                break;
            case cf::kCmdRelease: {
                const bool releases = !keep && cloneCount == 0;
                Destroy(this);
                return !releases;
            }
            case cf::kCmdPlayFrom:
                if (hasOperand) Play(commands[++k]);
                break;
            case cf::kCmdStopOn:
                if (hasOperand) Stop(commands[++k]);
                break;
            default:
                break;
        }
    }
    return true;
}

void OClip::Stop(int n) {
    stopped = true;
    if (n >= 0 && n < frameCount) currentFrame = n;
}

void OClip::Play(int n) {
    stopped = false;
    if (n >= 0 && n < frameCount) currentFrame = n;
}

void OClip::Resume() { stopped = false; }

void OClip::Draw(ORECT* clip) {
    if (frameCount >= 0 && currentFrame < frameCount && ValidFrame(shownFrame) && IsAlive(frames[shownFrame]))
        frames[shownFrame]->Draw(clip);
}

void OClip::SetVisible(bool v) {
    if (v == visible || currentFrame >= frameCount) {
        visible = v;
        return;
    }
    // Showing sets the flag first and hiding last, so that the notice passes this clip's own gate.
    if (v) visible = true;
    const int index = ValidFrame(shownFrame) ? shownFrame : currentFrame;
    if (ValidFrame(index) && IsAlive(frames[index]) && frames[index]->visible) {
        OGraph* frame = frames[index];
        ORECT r = FrameBox(*frame);
        PostRegion(frame, v ? kShow : kHide, &r);
    }
    if (!v) visible = false;
}

void OClip::SetTransparency(std::uint32_t level) {
    for (OGraph* child : LiveChildren()) child->SetTransparency(level);
}

void OClip::PostRegion(OGraph* source, std::uint8_t kind, ORECT* rect) {
    if (source == this || !visible) return;
    OGraph::PostRegion(source, kind, rect);
}

void OClip::AttachChild(OGraph* child, bool setVisibility) {
    if (!IsAlive(child)) return;
    w = std::max(w, child->relX + child->w);
    h = std::max(h, child->relY + child->h);
    d = std::max(d, child->relZ + child->d);
    if (setVisibility) child->SetVisible(frames.empty());
    frames.push_back(child);
    if (const auto* clip = dynamic_cast<const OClip*>(child))
        frameRate = std::max(frameRate, clip->frameRate);
    child->SetParent(this);
    if (window != nullptr) child->SetWindow(window);
    frameCount = static_cast<int>(frames.size());
}

void OClip::AddChild(OGraph* child) { AttachChild(child, true); }

void OClip::RemoveChild(OGraph* child) {
    const auto it = std::find(frames.begin(), frames.end(), child);
    if (it != frames.end()) {
        // Out of the list first: detaching asks the parent to remove the child again.
        frames.erase(it);
        if (IsAlive(child) && !child->IsDestroying()) {
            child->SetVisible(false);
            child->SetParent(nullptr);
            child->SetWindow(nullptr);
        }
    }
    frameCount = static_cast<int>(frames.size());
}
