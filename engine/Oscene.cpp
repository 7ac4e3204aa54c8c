// A window's scene: the object and control lists, region notices, the display list and the redraw.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/FrameThread.h"
#include "canvas/Primitives.h"
#include "engine/RedrawPlan.h"
#include "engine/Owindow.h"
#include "engine/WindowControl.h"
#include "platform/Simd.h"

namespace {

// Whether w and d share any area: the opposite of the test that keeps w whole in Subtract.
inline bool Touches(const ORECT& w, const ORECT& d) {
    return !(w.top >= d.bottom || w.right <= d.left || w.bottom <= d.top || w.left >= d.right);
}

// The rectangles of the display entries in drawing order, edge by edge and four entries to a group, so
// that a dirty rectangle is tested against four entries at once (the SIMD helper's Overlaps). Every
// dirty rectangle is tested against every entry, and most entries miss most rectangles.
class EntryBoxes {
public:
    void Assign(const std::vector<const OGraphNotify*>& entries) {
        count_ = entries.size();
        groups_.assign((count_ + 3) / 4, gw::platform::simd::Boxes4{});
        for (std::size_t k = 0; k < count_; ++k) {
            gw::platform::simd::Boxes4& g = groups_[k / 4];
            const ORECT& box = entries[k]->rect;
            g.left[k % 4] = box.left;
            g.top[k % 4] = box.top;
            g.right[k % 4] = box.right;
            g.bottom[k % 4] = box.bottom;
        }
    }

    // Sets `hits` to the indices, in order, of the entries whose rectangle e overlaps r: e.Overlaps(r).
    // The hits of 64 entries at a time are gathered as the bits of one word and read lowest first, so
    // that the entries r misses cost no branch.
    void Overlapping(const ORECT& r, std::vector<std::size_t>& hits) const {
        constexpr std::size_t kGroupsPerWord = 64 / 4;
        hits.clear();
        for (std::size_t base = 0; base < groups_.size(); base += kGroupsPerWord) {
            const std::size_t end = std::min(groups_.size(), base + kGroupsPerWord);
            std::uint64_t bits = 0;
            for (std::size_t i = base; i < end; ++i)
                bits |=
                    std::uint64_t{gw::platform::simd::Overlaps(groups_[i], r.left, r.top, r.right, r.bottom)}
                    << (4 * (i - base));
            for (; bits != 0; bits &= bits - 1) {
                const std::size_t k = 4 * base + static_cast<std::size_t>(std::countr_zero(bits));
                if (k < count_) hits.push_back(k);  // the places past the last entry hold no entry
            }
        }
    }

private:
    std::vector<gw::platform::simd::Boxes4> groups_;
    std::size_t count_ = 0;
};

// Appends the pieces of w that lie outside d: top, right, bottom, left, in that order.
void Subtract(const ORECT& w, const ORECT& d, std::vector<ORECT>& out) {
    if (!Touches(w, d)) {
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

// A source's notices that follow each other in the pending list, as they mostly come (a move posts
// the hide of the old place and the show of the new one together): the indices of the first and last.
struct NoticeRun {
    const OGraph* source;
    std::size_t first, last;
};

// Sets lastOf[i], for the first pending notice i of each source, to the index of that source's last
// notice, and every other entry to kNotFirst. The runs of notices are sorted by source (their first
// notices keep a source's runs in order), so that a source's runs lie side by side.
constexpr std::size_t kNotFirst = static_cast<std::size_t>(-1);

void FindLastNotices(const std::vector<OGraphNotify>& pending, std::vector<NoticeRun>& runs,
                     std::vector<std::size_t>& lastOf) {
    runs.clear();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (!runs.empty() && runs.back().source == pending[i].source)
            runs.back().last = i;
        else
            runs.push_back({pending[i].source, i, i});
    }
    std::sort(runs.begin(), runs.end(), [](const NoticeRun& a, const NoticeRun& b) {
        if (a.source != b.source) return std::less<const OGraph*>()(a.source, b.source);
        return a.first < b.first;
    });
    lastOf.assign(pending.size(), kNotFirst);
    for (std::size_t r = 0; r < runs.size();) {
        std::size_t end = r + 1;
        while (end < runs.size() && runs[end].source == runs[r].source) ++end;
        lastOf[runs[r].first] = runs[end - 1].last;
        r = end;
    }
}

// What a redraw does for one source: take its display entry out (hide), put the show's in (show), or
// both (a move). Both point into the pending list.
struct SourceChange {
    const OGraphNotify* hide = nullptr;
    const OGraphNotify* show = nullptr;
};

// Further back (larger depth) first; at equal depth the smaller order number first.
bool DrawsBefore(const OGraphNotify& a, const OGraphNotify& b) {
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
}

void RaiseFrameRate(OWindow& window, const OGraph& object) {
    const int rate = object.ClipFrameRate();
    if (rate > window.frameRate) window.frameRate = rate;
}

// The scratch lists of adding dirty rectangles and of the redraw, kept from frame to frame so that a
// frame allocates nothing. One set serves every window and thread: they are used only under the engine
// lock, which Redraw and RemoveObject hold around all their work, and drawing never redraws. They are
// never destroyed, and are not thread_local: a frame thread may still be drawing as the process ends,
// and the 32-bit Windows runtime frees thread_local storage before running the destructors of the
// objects in it when a thread ends.
struct SceneScratch {
    std::vector<ORECT> work, next;  // AddDirtyRect
    std::vector<NoticeRun> runs;
    std::vector<std::size_t> lastOf;
    std::vector<SourceChange> changes;
    std::vector<const OGraphNotify*> order;
    EntryBoxes boxes;
    std::vector<std::size_t> hits;
    std::vector<gw::platform::IntRect> frame;
    std::vector<ORECT> adds;    // the rectangles a redraw's notices would add to the dirty list
    std::vector<ORECT> joined;  // the same with each move's old and new place as one (JoinMoves)
};

SceneScratch& Scratch() {
    static SceneScratch* scratch = new SceneScratch;
    return *scratch;
}

gw::engine::RedrawPlan& PlanSetting() {
    static gw::engine::RedrawPlan plan = gw::engine::RedrawPlan::Cheapest;
    return plan;
}

// The cost estimate of a repaint, in nanoseconds of a typical machine, fitted to gw_bench's redraw
// figures (BM_RedrawAgainstTheCheaperPlan). Each dirty rectangle costs its calls (a clear, the draws of
// the entries it meets, a present) and its overlap test against every display entry; adding a
// rectangle to the dirty list tests it against every rectangle there; every pixel costs its clear, its
// drawing and its present; and every entry a repaint meets costs one draw of it.
constexpr double kPerRect = 100.0;
constexpr double kPerRectAndEntry = 0.8;
constexpr double kPerAddAndRect = 1.5;
constexpr double kPerPixel = 0.22;
constexpr double kPerEntryDrawn = 350.0;
// Pieces per rectangle added: a moving object's new place overlaps its old one, and subtracting cuts
// the new one into pieces.
constexpr double kPiecesPerAdd = 1.5;
// A repaint of one rectangle replaces the dirty rectangles only when it saves at least this much:
// below it the difference is lost in the noise of a frame, and a small frame keeps its exact
// rectangles (what the screen is told to update stays as small as the change).
constexpr double kLeastSaving = 2000.0;

double Area(const ORECT& r) {
    return r.IsEmpty() ? 0.0
                       : (static_cast<double>(r.right) - r.left) * (static_cast<double>(r.bottom) - r.top);
}

ORECT Union(const ORECT& a, const ORECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The plan to repaint with when the dirty list holds `dirty` and `adds` are still to come, with
// `entries` objects on screen, for a window whose client area is `client`. `repaint` is set to the one
// rectangle a merged or full repaint covers.
gw::engine::RedrawPlan ChoosePlan(const std::vector<ORECT>& dirty, const std::vector<ORECT>& adds,
                                  std::size_t entries, const ORECT& client, ORECT& repaint) {
    const gw::engine::RedrawPlan setting = PlanSetting();
    if (setting == gw::engine::RedrawPlan::Incremental || setting == gw::engine::RedrawPlan::Joined ||
        (dirty.empty() && adds.empty()))
        return gw::engine::RedrawPlan::Incremental;
    ORECT box{0, 0, 0, 0};
    bool first = true;
    double area = 0;
    std::size_t count = 0;
    for (const std::vector<ORECT>* list : {&dirty, &adds})
        for (const ORECT& r : *list) {
            if (r.IsEmpty()) continue;
            box = first ? r : Union(box, r);
            first = false;
            area += Area(r);
            ++count;
        }
    if (count == 0) return gw::engine::RedrawPlan::Incremental;
    // A full repaint covers the client area and whatever else is dirty (places left beyond its edges).
    const ORECT full = Union(box, client);
    const double m = static_cast<double>(entries), added = static_cast<double>(adds.size());
    const double rects = static_cast<double>(dirty.size()) + kPiecesPerAdd * added;
    const double incremental =
        rects * (kPerRect + kPerRectAndEntry * m) + kPerAddAndRect * added * rects + kPerPixel * area;
    const double one = kPerRect + (kPerRectAndEntry + kPerEntryDrawn) * m;
    const double merged = one + kPerPixel * Area(box);
    const double whole = one + kPerPixel * Area(full);
    gw::engine::RedrawPlan plan = setting;
    if (plan == gw::engine::RedrawPlan::Cheapest) {
        plan = gw::engine::RedrawPlan::Incremental;
        double best = incremental - kLeastSaving;
        if (merged < best) plan = gw::engine::RedrawPlan::Merged, best = merged;
        if (whole < best) plan = gw::engine::RedrawPlan::Full;
    }
    repaint = plan == gw::engine::RedrawPlan::Full ? full : box;
    return plan;
}

// A moved object's old and new place overlap; the subtraction cuts the new one into two or three
// pieces around the old, each a rectangle to clear, draw and present. Their union costs a few more
// pixels and one rectangle instead. Joins consecutive rectangles of `adds` that overlap while their
// union covers at most this much more than the two do together.
constexpr double kJoinSlack = 1.25;

// Fills `joined` with `adds`, overlapping neighbours joined; returns how many joins it made.
std::size_t JoinMoves(const std::vector<ORECT>& adds, std::vector<ORECT>& joined) {
    joined.clear();
    std::size_t joins = 0;
    for (const ORECT& r : adds) {
        if (!joined.empty() && !r.IsEmpty() && !joined.back().IsEmpty() && Touches(joined.back(), r)) {
            const ORECT& last = joined.back();
            const ORECT both{std::max(last.left, r.left), std::max(last.top, r.top),
                             std::min(last.right, r.right), std::min(last.bottom, r.bottom)};
            const ORECT join = Union(last, r);
            if (Area(join) <= kJoinSlack * (Area(last) + Area(r) - Area(both))) {
                joined.back() = join;
                ++joins;
                continue;
            }
        }
        joined.push_back(r);
    }
    return joins;
}

// Whether joining saves enough to be worth it (kLeastSaving): each join spares about two pieces.
bool JoiningPays(std::size_t joins, std::size_t entries) {
    return 2.0 * static_cast<double>(joins) * (kPerRect + kPerRectAndEntry * static_cast<double>(entries)) >=
           kLeastSaving;
}

}  // namespace

void gw::engine::SetRedrawPlan(gw::engine::RedrawPlan plan) { PlanSetting() = plan; }
gw::engine::RedrawPlan gw::engine::CurrentRedrawPlan() { return PlanSetting(); }

void OWindow::AddObject(OGraph* object) {
    gw::canvas::EngineLock engine;
    if (!OGraph::IsAlive(object)) return;
    if (auto* control = dynamic_cast<gw::engine::WindowControl*>(object)) {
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
    gw::canvas::EngineLock engine;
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
    // An object on screen with no notice pending (unchanged since the last redraw) still leaves its
    // picture behind unless the place its display entry covers is repainted.
    auto forgetDisplayEntry = [&] {
        OGraphNotify key;
        key.source = object;
        if (auto entry = display.find(key); entry != display.end()) {
            AddDirtyRect(entry->rect);
            display.erase(entry);
        }
    };
    // Display entries and pending notices carry the order number of their top object; after a removal
    // renumbered the rest they take the new numbers, or a later object could tie with an older one.
    auto renumberEntries = [&] {
        for (OGraphNotify& notice : pending)
            if (OGraph::IsAlive(notice.top)) notice.order = notice.top->order;
        for (auto entry = display.begin(); entry != display.end();) {
            const auto next = std::next(entry);
            if (OGraph::IsAlive(entry->top) && entry->order != entry->top->order) {
                auto node = display.extract(entry);
                node.value().order = node.value().top->order;
                display.insert(std::move(node));
            }
            entry = next;
        }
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
            if (position < objects.size()) renumberEntries();
        }
        auto it = std::find_if(controls.begin(), controls.end(), [&](gw::engine::WindowControl* c) {
            return static_cast<OGraph*>(c) == object;
        });
        if (it != controls.end()) {
            const std::size_t position = static_cast<std::size_t>(it - controls.begin());
            controls.erase(it);
            for (std::size_t i = position; i < controls.size(); ++i)
                if (OGraph::IsAlive(controls[i])) --controls[i]->order;
            if (position < controls.size()) renumberEntries();
        }
    }
    forgetFirstNotice();
    forgetDisplayEntry();
    // Whatever else the object left pending was never drawn; a show kept here would put the detached
    // object back into the display list at the next redraw.
    std::erase_if(pending, [&](const OGraphNotify& n) { return n.source == object; });
}

void OWindow::RecordRegion(OGraph* top, OGraph* source, std::uint8_t kind, const ORECT& rect) {
    gw::canvas::EngineLock engine;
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
    // Most new rectangles touch no dirty one and go in whole, with no work list at all.
    const auto firstHit =
        std::find_if(dirty.begin(), dirty.end(), [&](const ORECT& d) { return Touches(r, d); });
    if (firstHit == dirty.end()) {
        dirty.push_back(r);
        return;
    }
    // The work lists keep their storage from call to call (SceneScratch).
    std::vector<ORECT>& work = Scratch().work;
    std::vector<ORECT>& next = Scratch().next;
    work.assign(1, r);
    for (auto d = firstHit; d != dirty.end(); ++d) {
        next.clear();
        for (const ORECT& piece : work) Subtract(piece, *d, next);
        work.swap(next);
        if (work.empty()) return;
    }
    dirty.insert(dirty.end(), work.begin(), work.end());
}

void OWindow::Redraw() {
    gw::canvas::EngineLock engine;
    if (IsClosing()) return;

    // Merge: per source, only its first and last notice since the last redraw matter. The scratch
    // lists keep their storage from frame to frame; nothing here calls out of the window.
    SceneScratch& scratch = Scratch();
    std::vector<std::size_t>& lastOf = scratch.lastOf;
    std::vector<SourceChange>& changes = scratch.changes;
    FindLastNotices(pending, scratch.runs, lastOf);
    changes.clear();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (lastOf[i] == kNotFirst) continue;
        const OGraphNotify& first = pending[i];
        const OGraphNotify& final = pending[lastOf[i]];
        auto as = [](const OGraphNotify& notice) {
            return notice.kind == OGraph::kHide ? SourceChange{&notice, nullptr}
                                                : SourceChange{nullptr, &notice};
        };
        if (first.rect == final.rect && first.kind == final.kind) {
            changes.push_back(as(first));
        } else if (first.kind == OGraph::kHide && final.kind == OGraph::kShow) {
            changes.push_back({&first, &final});
        } else if (first.kind == OGraph::kHide) {
            changes.push_back(as(first));
        } else if (final.kind == OGraph::kShow) {
            changes.push_back(as(final));
        } else if (display.contains(first)) {
            changes.push_back(as(final));  // on screen, asked to redraw in place, then hidden: it goes
        }                                  // otherwise shown and hidden again: nothing changed on screen
    }
    if (changes.empty() && dirty.empty()) {
        pending.clear();
        return;
    }

    // The rectangles the notices dirty are gathered first and added in the same order afterwards, or
    // replaced by one rectangle when that repaints for less (ChoosePlan).
    std::vector<ORECT>& adds = scratch.adds;
    adds.clear();
    for (const SourceChange& change : changes) {
        auto entry = display.find(change.hide ? *change.hide : *change.show);
        const bool onScreen = entry != display.end();
        if (change.hide) {
            // The place the source was drawn at is repainted, wherever the hide itself was posted.
            if (onScreen && !(entry->rect == change.hide->rect)) adds.push_back(entry->rect);
            adds.push_back(change.hide->rect);
            if (!change.show) {
                if (onScreen) display.erase(entry);
                continue;
            }
        } else if (onScreen) {
            // A show for a source already on screen (a redraw in place that may have moved since)
            // replaces its entry, and the place the old entry covered is repainted.
            adds.push_back(entry->rect);
        }
        if (onScreen) {
            // The entry's own node carries the new place back in: a frame of moves allocates nothing.
            auto node = display.extract(entry);
            node.value() = *change.show;
            display.insert(std::move(node));
        } else {
            display.insert(*change.show);
        }
        adds.push_back(change.show->rect);
    }
    pending.clear();
    ORECT repaint;
    const ORECT client{0, 0, width, height};
    if (ChoosePlan(dirty, adds, display.size(), client, repaint) == gw::engine::RedrawPlan::Incremental) {
        const std::size_t joins = gw::engine::CurrentRedrawPlan() == gw::engine::RedrawPlan::Incremental
                                      ? 0
                                      : JoinMoves(adds, scratch.joined);
        const bool join = gw::engine::CurrentRedrawPlan() == gw::engine::RedrawPlan::Joined
                              ? joins > 0
                              : JoiningPays(joins, display.size());
        for (const ORECT& r : join ? scratch.joined : adds) AddDirtyRect(r);
    } else {
        dirty.assign(1, repaint);
    }

    // Drawing order, with the entries whose source is gone left out: drawing neither creates nor
    // releases objects, so one look per entry serves every dirty rectangle of this redraw. Nor does it
    // change the display list, so the order points into it and sorts pointers rather than entries. The
    // lists keep their storage from frame to frame, like the scratch lists above.
    std::vector<const OGraphNotify*>& order = scratch.order;
    EntryBoxes& boxes = scratch.boxes;
    std::vector<std::size_t>& hits = scratch.hits;
    order.clear();
    for (const OGraphNotify& entry : display) order.push_back(&entry);
    OGraph::KeepLiveSources(order);
    std::stable_sort(order.begin(), order.end(),
                     [](const OGraphNotify* a, const OGraphNotify* b) { return DrawsBefore(*a, *b); });
    boxes.Assign(order);

    // The rectangles presented are the pixels cleared: ClearRect clamps each dirty rectangle to the back
    // buffer and rounds it as the frame needs, and reports what it filled (nothing for a rectangle that
    // lies outside the buffer or rounds to no pixel).
    std::vector<gw::platform::IntRect>& frame = scratch.frame;
    frame.clear();
    {
        const gw::canvas::DrawingUnderEngineLock drawing;  // the engine lock is held from the top of Redraw
        for (std::size_t i = 0; i < dirty.size(); ++i) {
            const ORECT r = dirty[i];
            ORECT clear = r;
            const gw::platform::IntRect cleared = ClearRect(this, clear);
            if (cleared.right > cleared.left && cleared.bottom > cleared.top) frame.push_back(cleared);
            boxes.Overlapping(r, hits);
            for (const std::size_t k : hits) {
                ORECT clip = r;
                order[k]->source->Draw(&clip);
            }
        }
    }

    if (buffer) {
        gw::platform::FlushDrawing(*buffer);
        // The whole frame goes to the host in one call, so that it reaches the screen whole.
        if (!frame.empty()) gw::platform::PresentFrame(systemWindow, *buffer, frame.data(), frame.size());
    }
    dirty.clear();
}
