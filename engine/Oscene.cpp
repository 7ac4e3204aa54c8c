// A window's scene: the object and control lists, region notices, the display list and the redraw.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "controls/Ocontrol.h"
#include "engine/Oframe.h"
#include "engine/Oprims.h"
#include "engine/Owindow.h"

namespace {

// Appends the pieces of w that lie outside d: top, right, bottom, left, in that order.
void Subtract(const ORECT& w, const ORECT& d, std::vector<ORECT>& out) {
    if (w.top >= d.bottom || w.right <= d.left || w.bottom <= d.top || w.left >= d.right) {
        out.push_back(w);
        return;
    }
    ORECT c = w;
    if (c.top < d.top) {
        out.push_back({c.left, c.top, c.right, d.top});
        c.top = d.top;
    }
    if (c.right > d.right) {
        out.push_back({d.right, c.top, c.right, c.bottom});
        c.right = d.right;
    }
    if (c.bottom > d.bottom) {
        out.push_back({c.left, d.bottom, c.right, c.bottom});
        c.bottom = d.bottom;
    }
    if (c.left < d.left) out.push_back({c.left, c.top, d.left, c.bottom});
}

// Further back (larger depth) first; at equal depth the smaller order number first.
bool DrawsBefore(const OGraphNotify& a, const OGraphNotify& b) {
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
}

void RaiseFrameRate(OWindow& window, const OGraph& object) {
    const int rate = object.ClipFrameRate();
    if (rate > window.frameRate) window.frameRate = rate;
}

}  // namespace

void OWindow::AddObject(OGraph* object) {
    OEngineLock engine;
    if (!OGraph::IsAlive(object)) return;
    if (auto* control = dynamic_cast<OControl*>(object)) {
        controls.push_back(control);
        object->order = kControlOrderBase + static_cast<int>(controls.size());
    } else {
        objects.push_back(object);
        object->order = static_cast<int>(objects.size());
    }
    RaiseFrameRate(*this, *object);
    object->SetWindow(this);
}

void OWindow::RemoveObject(OGraph* object) {
    OEngineLock engine;
    // The object's first pending notice (its hide, as it goes) marks the place to repaint.
    auto forgetFirstNotice = [&] {
        auto notice = std::find_if(pending.begin(), pending.end(),
                                   [&](const OGraphNotify& n) { return n.source == object; });
        if (notice == pending.end()) return;
        AddDirtyRect(notice->rect);
        OGraphNotify key;
        key.source = object;
        display.erase(key);
        pending.erase(notice);
    };
    if (!IsClosing()) {
        if (capture && static_cast<OGraph*>(capture) == object) SetCaptureControl(nullptr);
        if (focus && static_cast<OGraph*>(focus) == object) SetFocusControl(nullptr);
        if (auto it = std::find(objects.begin(), objects.end(), object); it != objects.end()) {
            const std::size_t position = static_cast<std::size_t>(it - objects.begin());
            objects.erase(it);
            if (OGraph::IsAlive(object) && !object->IsDestroying()) {
                object->window = nullptr;  // already out of the list: SetWindow need not come back here
                object->SetWindow(nullptr);
                // Detaching takes a second notice with it: an object moved since the last redraw
                // leaves the hide of its old place and the show of its new one, and a show left
                // pending would draw the detached object at the next redraw.
                forgetFirstNotice();
            }
            for (std::size_t i = position; i < objects.size(); ++i)
                if (OGraph::IsAlive(objects[i])) --objects[i]->order;
        }
        auto it = std::find_if(controls.begin(), controls.end(),
                               [&](OControl* c) { return static_cast<OGraph*>(c) == object; });
        if (it != controls.end()) {
            const std::size_t position = static_cast<std::size_t>(it - controls.begin());
            controls.erase(it);
            for (std::size_t i = position; i < controls.size(); ++i)
                if (OGraph::IsAlive(controls[i])) --controls[i]->order;
        }
    }
    forgetFirstNotice();
}

void OWindow::RecordRegion(OGraph* top, OGraph* source, std::uint8_t kind, const ORECT& rect) {
    OEngineLock engine;
    if ((kind != OGraph::kShow && kind != OGraph::kHide) || rect.IsEmpty()) return;
    OGraphNotify notice;
    notice.top = top;
    notice.order = top ? top->order : 0;
    notice.source = source;
    notice.rect = rect;
    notice.depth = source ? source->absZ : 0.0f;
    notice.kind = kind;
    pending.push_back(notice);
}

void OWindow::AddDirtyRect(const ORECT& r) {
    if (r.IsEmpty()) return;
    if (dirty.empty()) {
        dirty.push_back(r);
        return;
    }
    std::vector<ORECT> work{r}, next;
    for (const ORECT& d : dirty) {
        next.clear();
        for (const ORECT& piece : work) Subtract(piece, d, next);
        work.swap(next);
        if (work.empty()) return;
    }
    dirty.insert(dirty.end(), work.begin(), work.end());
}

void OWindow::Redraw() {
    OEngineLock engine;
    if (IsClosing()) return;

    // Merge: per source, only its first and last notice since the last redraw matter.
    std::unordered_map<const OGraph*, std::size_t> last;
    for (std::size_t i = 0; i < pending.size(); ++i) last[pending[i].source] = i;
    std::unordered_set<const OGraph*> handled;
    std::vector<OGraphNotify> merged;
    for (const OGraphNotify& first : pending) {
        if (!handled.insert(first.source).second) continue;
        const OGraphNotify& final = pending[last[first.source]];
        if (first.rect == final.rect && first.kind == final.kind) {
            merged.push_back(first);
        } else if (first.kind == OGraph::kHide && final.kind == OGraph::kShow) {
            merged.push_back(first);
            merged.push_back(final);
        } else if (first.kind == OGraph::kHide) {
            merged.push_back(first);
        } else if (final.kind == OGraph::kShow) {
            merged.push_back(final);
        }  // shown and hidden again: nothing changed on screen
    }
    pending.clear();
    if (merged.empty() && dirty.empty()) return;

    for (const OGraphNotify& notice : merged) {
        if (notice.kind == OGraph::kHide)
            display.erase(notice);
        else
            display.insert(notice);  // an existing entry for the source stays as it is
        AddDirtyRect(notice.rect);
    }

    std::vector<OGraphNotify> order(display.begin(), display.end());
    std::stable_sort(order.begin(), order.end(), DrawsBefore);

    for (std::size_t i = 0; i < dirty.size(); ++i) {
        const ORECT r = dirty[i];
        ORECT clear = r;
        ClearRect(this, clear);
        for (const OGraphNotify& entry : order) {
            if (!entry.rect.Overlaps(r) || !OGraph::IsAlive(entry.source)) continue;
            ORECT clip = r;
            entry.source->Draw(&clip);
        }
    }

    if (buffer) {
        gw::platform::FlushDrawing(*buffer);
        const int W = BufferWidth(), H = BufferHeight();
        for (const ORECT& r : dirty) {
            // Nothing lies outside the back buffer, and clamped coordinates cannot overflow.
            const int left = std::clamp(PixelRound(r.left), 0, W), top = std::clamp(PixelRound(r.top), 0, H);
            const int right = std::clamp(PixelRound(r.right), 0, W);
            const int bottom = std::clamp(PixelRound(r.bottom), 0, H);
            if (right <= left || bottom <= top) continue;
            gw::platform::Present(systemWindow, *buffer, left, top, right - left, bottom - top);
        }
    }
    dirty.clear();
}
