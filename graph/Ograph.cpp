// The drawable object base: the live-object set, geometry, alignment, region notices, ticking and release.
#include "graph/Ograph.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

#include "engine/Oprims.h"
#include "engine/Owindow.h"

namespace {

// The live-object set has a lock of its own: objects are made on the user-interface thread while the
// frame thread may test pointers, and not every construction happens under the engine lock.
std::mutex& LiveLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_set<const OGraph*>& LiveSet() {
    static std::unordered_set<const OGraph*> live;  // asked about for every object drawn
    return live;
}

// A window link is followed only while that window exists.
OWindow* LiveWindow(OWindow* window) { return IsLiveWindow(window) ? window : nullptr; }

// The rectangle an object covers, at its own size.
ORECT PixelBox(const OGraph& g) { return CoveredRect(g, g.w, g.h); }

}  // namespace

OGraph::OGraph() {
    std::lock_guard guard(LiveLock());
    LiveSet().insert(this);
}

OGraph::~OGraph() {
    std::lock_guard guard(LiveLock());
    LiveSet().erase(this);
}

bool OGraph::IsAlive(const OGraph* object) {
    if (!object) return false;
    std::lock_guard guard(LiveLock());
    return LiveSet().count(object) != 0;
}

void OGraph::KeepLiveSources(std::vector<const OGraphNotify*>& notices) {
    std::lock_guard guard(LiveLock());
    const auto& live = LiveSet();
    std::erase_if(notices, [&](const OGraphNotify* n) { return !n->source || live.count(n->source) == 0; });
}

std::size_t OGraph::LiveCount() {
    std::lock_guard guard(LiveLock());
    return LiveSet().size();
}

OGraph* OGraph::LiveParent() const { return IsAlive(parent) ? parent : nullptr; }

ORECT CoveredRect(const OGraph& g, float width, float height) {
    ORECT box{g.absX, g.absY, g.absX + width, g.absY + height};
    if (box.IsEmpty()) return box;
    box.right = std::max(box.right, static_cast<float>(PixelRound(g.absX)) + width);
    box.bottom = std::max(box.bottom, static_cast<float>(PixelRound(g.absY)) + height);
    return box;
}

ORECT OGraph::OwnRect() const { return ORECT{absX, absY, absX + w, absY + h}; }

void OGraph::Clear() {}

void OGraph::SetKeep(bool keepIt) { keep = keepIt; }

void OGraph::SetParent(OGraph* newParent) {
    if (newParent == parent) return;
    OGraph* old = LiveParent();
    // Forget the old parent first: its RemoveChild detaches this object again (SetParent (none)),
    // which must then find nothing left to do.
    parent = nullptr;
    if (old && !old->IsDestroying()) old->RemoveChild(this);
    parent = IsAlive(newParent) ? newParent : nullptr;
    if (parent) {
        absX = parent->absX + relX;
        absY = parent->absY + relY;
        absZ = parent->absZ + relZ;
    } else {
        absX = relX;
        absY = relY;
        absZ = relZ;
    }
    Align();
}

void OGraph::SetWindow(OWindow* newWindow) {
    OWindow* old = LiveWindow(window);
    // As in SetParent: the window's RemoveObject detaches this object again through SetWindow (none).
    window = nullptr;
    if (old && old != newWindow && !old->IsClosing()) old->RemoveObject(this);
    window = newWindow;
    absX = relX;
    absY = relY;
    absZ = relZ;
    for (OGraph* up = LiveParent(); up; up = up->LiveParent()) {
        absX += up->relX;
        absY += up->relY;
        absZ += up->relZ;
    }
    Align();
    if (window && visible) PostRegion(this, kShow, nullptr);
}

OGraph* OGraph::Clone() { return nullptr; }

void OGraph::SaveGeometry() {
    savedAbsX = absX, savedAbsY = absY, savedAbsZ = absZ;
    savedRelX = relX, savedRelY = relY, savedRelZ = relZ;
    savedW = w, savedH = h, savedD = d;
}

void OGraph::RestoreGeometry() {
    absX = savedAbsX, absY = savedAbsY, absZ = savedAbsZ;
    relX = savedRelX, relY = savedRelY, relZ = savedRelZ;
    w = savedW, h = savedH, d = savedD;
}

void OGraph::MoveBy(float dx, float dy, float dz) { SetPosition(relX + dx, relY + dy, relZ + dz); }

bool OGraph::SetPosition(float x, float y, float z) {
    SaveGeometry();
    absX += x - relX;
    absY += y - relY;
    absZ += z - relZ;
    relX = x;
    relY = y;
    relZ = z;
    return true;
}

bool OGraph::SetSize(float newW, float newH, float newD) {
    SaveGeometry();
    w = newW;
    h = newH;
    d = newD;
    Align();
    return true;
}

bool OGraph::ShiftBy(float dx, float dy, float dz) {
    SaveGeometry();
    absX += dx;
    absY += dy;
    absZ += dz;
    return true;
}

bool OGraph::LoadFile(const char*) { return false; }

bool OGraph::LoadStream(std::istream&, std::int32_t) { return false; }

void OGraph::Tick(std::uint32_t time) {
    constexpr float kStill = 1e-6f;
    // On the very first tick a purely horizontal velocity does not move the object.
    if (std::fabs(vy) > kStill || std::fabs(vz) > kStill || (std::fabs(vx) > kStill && lastTick != 0))
        MoveBy(vx, vy, vz);
    lastTick = time;
}

void OGraph::Draw(ORECT* clip) {
    if (!clip) return;
    const ORECT box = PixelBox(*this);
    ClampRect(*clip, box.left, box.top, box.right, box.bottom);
}

void OGraph::SetVisible(bool v) { visible = v; }

void OGraph::SetTransparency(std::uint32_t level) { transparency = level; }

void OGraph::PostRegion(OGraph* source, std::uint8_t kind, ORECT* rect) {
    if (!source) return;
    // Notices cover the pixels drawn, so that what is repainted and presented is what Draw touches.
    ORECT region = PixelBox(*this);
    if (rect) {
        ClampRect(*rect, region.left, region.top, region.right, region.bottom);
        if (rect->IsEmpty()) return;
        region = *rect;
    }
    if (OGraph* up = LiveParent()) {
        up->PostRegion(source, kind, &region);
    } else if (OWindow* win = LiveWindow(window)) {
        win->RecordRegion(this, source, kind, region);
    }
}

void OGraph::AddChild(OGraph*) {}

void OGraph::RemoveChild(OGraph*) {}

int OGraph::ClipFrameRate() const { return 0; }

void OGraph::SetVelocity(float x, float y, float z) {
    vx = x;
    vy = y;
    vz = z;
}

void OGraph::Align() {
    if (alignFlags == 0 || w == 0 || h == 0) return;
    float x = relX, y = relY;
    if (const OGraph* up = LiveParent()) {
        switch (alignFlags & (kAlignLeft | kAlignRight)) {
            case kAlignLeft:
                x = 0;
                break;
            case kAlignRight:
                x = up->w - w;
                break;
            case kAlignLeft | kAlignRight:
                x = (up->w - w) * 0.5f;
                break;
            default:
                break;
        }
        switch (alignFlags & (kAlignTop | kAlignBottom)) {
            case kAlignTop:
                y = 0;
                break;
            case kAlignBottom:
                y = up->h - h;
                break;
            case kAlignTop | kAlignBottom:
                y = (up->h - h) * 0.5f;
                break;
            default:
                break;
        }
    }
    if (x != relX || y != relY) SetPosition(x, y, relZ);
}

bool OGraph::InitClone(OGraph* from) {
    Clear();
    if (!from || cloneCount > 0) return false;
    OGraph* m = IsAlive(from->master) ? from->master : from;
    master = m;
    ++m->cloneCount;
    SetPosition(m->relX, m->relY, m->relZ);
    SetSize(m->w, m->h, m->d);
    SaveGeometry();
    SetVisible(m->visible);
    keyColour = m->keyColour;
    transparency = m->transparency;
    frameCommands = from->frameCommands;
    alignFlags = from->alignFlags;
    return true;
}

void OGraph::Destroy(OGraph* object) {
    if (object->keep || object->cloneCount >= 1) {
        // A kept object or a master with clones survives; it only lets go of a container that is
        // being released around it, and of a window that is closing, so no link to them dangles.
        OGraph* up = object->LiveParent();
        if (up && up->IsDestroying()) {
            object->SetVisible(false);
            object->parent = nullptr;
            object->window = nullptr;
        }
        OWindow* win = LiveWindow(object->window);
        if (!win || win->IsClosing()) object->window = nullptr;
        return;
    }
    object->status |= kDestroying;
    object->SetVisible(false);
    if (OGraph* up = object->LiveParent(); up && !up->IsDestroying()) up->RemoveChild(object);
    if (OWindow* win = LiveWindow(object->window); win && !win->IsClosing()) win->RemoveObject(object);
    object->Clear();
    if (OGraph* m = IsAlive(object->master) ? object->master : nullptr) {
        --m->cloneCount;
        object->master = nullptr;
        Destroy(m);
    }
    object->master = nullptr;
    delete object;
}
