// The drawable object base: the live-object set, geometry, alignment, region notices, ticking and release.
#include "graph/Ograph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "canvas/Canvas.h"
#include "canvas/EngineLock.h"
#include "canvas/Primitives.h"

namespace {

// The live-object set, guarded by the engine lock: every insertion and erasure takes it, so a lookup
// by a thread that already holds it (every tick, redraw and input routing does) needs no lock at all,
// and other threads take it for the lookup. An open-addressed table of pointers: one probe sequence of
// plain loads per lookup, no allocation per object. Every object is looked up each frame, and a sorted
// vector searched by halves made the redraw of 160 and 320 atoms 10 and 18 % slower.
class LiveTable {
public:
    bool Contains(const OGraph* object) const {
        if (slots_.empty()) return false;
        for (std::size_t i = Home(object);; i = (i + 1) & (slots_.size() - 1)) {
            const OGraph* at = slots_[i];
            if (at == object) return true;
            if (at == nullptr) return false;
        }
    }

    void Insert(const OGraph* object) {
        if (2 * (live_ + erased_ + 1) > slots_.size()) Rebuild(std::max<std::size_t>(64, 4 * (live_ + 1)));
        std::size_t i = Home(object);
        while (slots_[i] != nullptr && slots_[i] != Erased()) i = (i + 1) & (slots_.size() - 1);
        if (slots_[i] == Erased()) --erased_;
        slots_[i] = object;
        ++live_;
    }

    void Erase(const OGraph* object) {
        if (slots_.empty()) return;
        for (std::size_t i = Home(object);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == nullptr) return;
            if (slots_[i] == object) {
                slots_[i] = Erased();  // keeps the probe sequences through this slot unbroken
                --live_;
                ++erased_;
                return;
            }
        }
    }

    std::size_t Size() const { return live_; }

private:
    // A slot whose object was erased; never an object's address (objects are aligned).
    static const OGraph* Erased() { return reinterpret_cast<const OGraph*>(std::uintptr_t{1}); }

    std::size_t Home(const OGraph* object) const {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object) >> 3);
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 24) & (slots_.size() - 1);
    }

    // A table of `size` slots (a power of two at least `wanted`) holding the live objects only.
    void Rebuild(std::size_t wanted) {
        std::size_t size = 64;
        while (size < wanted) size *= 2;
        std::vector<const OGraph*> old(size, nullptr);
        old.swap(slots_);
        live_ = erased_ = 0;
        for (const OGraph* object : old)
            if (object != nullptr && object != Erased()) {
                std::size_t i = Home(object);
                while (slots_[i] != nullptr) i = (i + 1) & (slots_.size() - 1);
                slots_[i] = object;
                ++live_;
            }
    }

    std::vector<const OGraph*> slots_;
    std::size_t live_ = 0, erased_ = 0;
};

LiveTable& LiveSet() {
    // Never destroyed: objects may be released by static destructors at the end of the process.
    static auto* live = new LiveTable;
    return *live;
}

// A window link is followed only while that window exists.
gw::canvas::Canvas* LiveWindow(gw::canvas::Canvas* window) {
    return gw::canvas::Canvas::IsLive(window) ? window : nullptr;
}

// The rectangle an object covers, at its own size.
ORECT PixelBox(const OGraph& g) { return gw::graph::CoveredRect(g, g.w, g.h); }

}  // namespace

OGraph::OGraph() {
    gw::canvas::EngineLock engine{gw::canvas::EngineLock::NoPasses{}};
    LiveSet().Insert(this);
}

OGraph::~OGraph() {
    gw::canvas::EngineLock engine{gw::canvas::EngineLock::NoPasses{}};
    LiveSet().Erase(this);
}

bool OGraph::IsAlive(const OGraph* object) {
    if (!object) return false;
    if (gw::canvas::HoldsEngineLock()) return LiveSet().Contains(object);
    gw::canvas::EngineLock engine;
    return LiveSet().Contains(object);
}

void OGraph::KeepLiveSources(std::vector<const OGraphNotify*>& notices) {
    const auto keep = [&] {
        const LiveTable& live = LiveSet();
        std::erase_if(notices,
                      [&](const OGraphNotify* n) { return !n->source || !live.Contains(n->source); });
    };
    if (gw::canvas::HoldsEngineLock()) {
        keep();
    } else {
        gw::canvas::EngineLock engine;
        keep();
    }
}

std::size_t OGraph::LiveCount() {
    gw::canvas::EngineLock engine;
    return LiveSet().Size();
}

OGraph* OGraph::LiveParent() const { return IsAlive(parent) ? parent : nullptr; }

ORECT gw::graph::CoveredRect(const OGraph& g, float width, float height) {
    ORECT box{g.absX, g.absY, g.absX + width, g.absY + height};
    if (box.IsEmpty()) return box;
    box.right = std::max(box.right, static_cast<float>(gw::canvas::PixelRound(g.absX)) + width);
    box.bottom = std::max(box.bottom, static_cast<float>(gw::canvas::PixelRound(g.absY)) + height);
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

void OGraph::SetWindow(gw::canvas::Canvas* newWindow) {
    gw::canvas::Canvas* old = LiveWindow(window);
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
    gw::canvas::ClampRect(*clip, box.left, box.top, box.right, box.bottom);
}

void OGraph::SetVisible(bool v) { visible = v; }

void OGraph::SetTransparency(std::uint32_t level) { transparency = level; }

void OGraph::PostRegion(OGraph* source, std::uint8_t kind, ORECT* rect) {
    if (!source) return;
    // Notices cover the pixels drawn, so that what is repainted and presented is what Draw touches.
    ORECT region = PixelBox(*this);
    if (rect) {
        gw::canvas::ClampRect(*rect, region.left, region.top, region.right, region.bottom);
        if (rect->IsEmpty()) return;
        region = *rect;
    }
    if (OGraph* up = LiveParent()) {
        up->PostRegion(source, kind, &region);
    } else if (gw::canvas::Canvas* win = LiveWindow(window)) {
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
        gw::canvas::Canvas* win = LiveWindow(object->window);
        if (!win || win->IsClosing()) object->window = nullptr;
        return;
    }
    object->status |= kDestroying;
    object->SetVisible(false);
    if (OGraph* up = object->LiveParent(); up && !up->IsDestroying()) up->RemoveChild(object);
    if (gw::canvas::Canvas* win = LiveWindow(object->window); win && !win->IsClosing())
        win->RemoveObject(object);
    object->Clear();
    if (OGraph* m = IsAlive(object->master) ? object->master : nullptr) {
        --m->cloneCount;
        object->master = nullptr;
        Destroy(m);
    }
    object->master = nullptr;
    delete object;
}
