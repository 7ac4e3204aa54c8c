// Randomised redraw oracle: after every frame of a seeded random scene the back buffer must equal a full
// repaint of the display list, the display list must hold exactly the objects that are on screen, and
// every changed pixel must lie in a rectangle presented in that frame.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/RedrawPlan.h"
#include "graph/Oclip.h"
#include "graph/Ogroup.h"
#include "graph/Otext.h"

namespace hl = gw::headless;

namespace {

constexpr int kClientW = 200, kClientH = 150;      // the window's client area
constexpr int kScreenW = 240, kScreenH = 180;      // the back buffer is as large as the screen
constexpr std::uint32_t kBackground = 0x00C8B4A0;  // 0x00BBGGRR
constexpr std::size_t kMaxObjects = 28;

// What kinds of geometry and operations the generator may produce; the main run allows them all, and
// one run for each allows it alone, so a fault shows with the fewest operations around it.
struct Variety {
    // Texts off the whole pixels; otherwise they are placed and moved by whole pixels.
    bool fractionalText = false;
    // Bitmap positions at exact negative halves (-0.5, -1.5, ...) where rounding of the left and right
    // edges disagree.
    bool negativeHalves = false;
    // Objects taken out of the window while still visible.
    bool removeVisible = false;
    // Moves in the same frame after an object asked to be redrawn in place (a new transparency level or
    // key colour); otherwise such a frame ends with a direct Redraw at once.
    bool moveAfterRedrawRequest = false;
};

// Equal to the engine's drawing order: further back first, then by order number, ties by identity.
bool DrawsBefore(const OGraphNotify& a, const OGraphNotify& b) {
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
}

// The client area's rows, top row first, three bytes a pixel (blue, green, red).
using Pixels = std::vector<std::uint8_t>;
constexpr std::size_t kRowBytes = 3 * kClientW;

Pixels ClientPixels(const OWindow* window) {
    Pixels out(kRowBytes * kClientH);
    for (int y = 0; y < kClientH; ++y) {
        const std::uint8_t* row =
            window->pixels + static_cast<std::size_t>(window->BufferHeight() - 1 - y) * window->stride;
        std::memcpy(&out[kRowBytes * y], row, kRowBytes);
    }
    return out;
}

std::uint32_t At(const Pixels& p, int x, int y) {
    const std::uint8_t* q = &p[kRowBytes * y + 3 * x];
    return static_cast<std::uint32_t>(q[2]) << 16 | static_cast<std::uint32_t>(q[1]) << 8 | q[0];
}

// The first pixel where a and b differ in row y, or -1.
int FirstDifference(const Pixels& a, const Pixels& b, int y, int from = 0) {
    const std::size_t row = kRowBytes * y;
    if (from == 0 && std::memcmp(&a[row], &b[row], kRowBytes) == 0) return -1;
    for (int x = from; x < kClientW; ++x)
        if (At(a, x, y) != At(b, x, y)) return x;
    return -1;
}

// Clears the whole back buffer and draws every display-list entry back to front, then puts the
// incremental picture back; returns the client pixels of the full repaint.
Pixels FullRepaint(OWindow* window) {
    const std::size_t bytes = static_cast<std::size_t>(window->stride) * window->BufferHeight();
    std::vector<std::uint8_t> saved(window->pixels, window->pixels + bytes);
    ORECT all{0, 0, static_cast<float>(window->BufferWidth()), static_cast<float>(window->BufferHeight())};
    ORECT clear = all;
    ClearRect(window, clear);
    std::vector<OGraphNotify> entries(window->display.begin(), window->display.end());
    std::stable_sort(entries.begin(), entries.end(), DrawsBefore);
    for (const OGraphNotify& e : entries) {
        ORECT clip = all;
        if (OGraph::IsAlive(e.source)) e.source->Draw(&clip);
    }
    gw::platform::FlushDrawing(*window->buffer);
    Pixels repaint = ClientPixels(window);
    std::memcpy(window->pixels, saved.data(), bytes);
    return repaint;
}

class Oracle {
public:
    Oracle(OWindow* window, unsigned seed, Variety variety)
        : window_(window), rng_(seed), variety_(variety) {}

    // Runs `frames` frames of random operations; returns an empty string or the first failure.
    std::string Run(int frames) {
        window_->Redraw();
        previous_ = ClientPixels(window_);
        for (frame_ = 1; frame_ <= frames; ++frame_) {
            const int ops = Pick(1, 4);
            redrawRequested_ = false;
            for (int i = 0; i < ops; ++i) {
                RandomOperation();
                Prune();
                if (redrawRequested_ && !variety_.moveAfterRedrawRequest) break;
            }
            hl::ClearPresentLog();
            if (Pick(0, 2) == 0 || (redrawRequested_ && !variety_.moveAfterRedrawRequest)) {
                log_.push_back("Redraw");
                window_->Redraw();
            } else {
                now_ += 20;  // one frame at the window's 50 frames per second
                log_.push_back("Tick " + std::to_string(now_));
                window_->Tick(now_);
            }
            Prune();
            if (std::string fault = Check(); !fault.empty()) return Report(fault);
        }
        return {};
    }

    // Releases every object the run made, kept ones and masters included.
    void ReleaseAll() {
        for (OGraph* g : objects_)
            if (OGraph::IsAlive(g)) g->SetKeep(false);
        for (OGraph* g : objects_)
            if (OGraph::IsAlive(g)) OGraph::Destroy(g);
        objects_.clear();
        ids_.clear();
    }

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Quarter-pixel coordinates reach the halves that pixel rounding treats specially.
    float Coord(int lo, int hi) { return static_cast<float>(Pick(lo * 4, hi * 4)) / 4.0f; }

    // Bitmaps sit an eighth off the quarter grid unless negative halves are asked for: whole-pixel and
    // quarter moves then never land on a half.
    float BitmapCoord(int lo, int hi) { return Coord(lo, hi) + (variety_.negativeHalves ? 0.0f : 0.125f); }
    float BitmapX() { return BitmapCoord(-30, kClientW + 20); }
    float BitmapY() { return BitmapCoord(-30, kClientH + 20); }
    float TextCoord(int lo, int hi) {
        return variety_.fractionalText ? Coord(lo, hi) : static_cast<float>(Pick(lo, hi));
    }

    void Note(const std::string& text) { log_.push_back(text); }

    // Objects are named by the number of their creation, so the log reads the same in every run.
    std::string Describe(const OGraph* g) const {
        const auto it = std::find(objects_.begin(), objects_.end(), g);
        const std::size_t id =
            it == objects_.end() ? 0 : ids_[static_cast<std::size_t>(it - objects_.begin())];
        return std::string(dynamic_cast<const OText*>(g) ? "text#" : "bitmap#") + std::to_string(id);
    }

    OGraph* AnyObject() {
        if (objects_.empty()) return nullptr;
        return objects_[static_cast<std::size_t>(Pick(0, static_cast<int>(objects_.size()) - 1))];
    }

    // A bitmap of one colour with stripes of its key colour (0), so keyed pixels let what lies beneath show.
    OBitmap* NewBitmap() {
        auto* b = new OBitmap;
        const int bw = Pick(3, 48), bh = Pick(3, 40);
        b->MakeBlank(static_cast<float>(bw), static_cast<float>(bh));
        const std::uint8_t blue = static_cast<std::uint8_t>(Pick(1, 255));
        const std::uint8_t green = static_cast<std::uint8_t>(Pick(1, 255));
        const std::uint8_t red = static_cast<std::uint8_t>(Pick(1, 255));
        const int stripe = Pick(2, 5);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                if ((x + y) % stripe == 0) continue;  // left at 0: the key colour
                std::uint8_t* p = b->pixels + static_cast<std::size_t>(y) * b->stride + 3 * x;
                p[0] = blue, p[1] = static_cast<std::uint8_t>(green ^ (x * 7)), p[2] = red;
            }
        b->SetPosition(BitmapX(), BitmapY(), static_cast<float>(Pick(0, 3)));
        std::ostringstream s;
        s << "new bitmap " << bw << 'x' << bh << " at " << b->absX << ',' << b->absY << ',' << b->absZ;
        Note(s.str());
        return b;
    }

    std::string Word() {
        static const char* const kWords[] = {"Play", "Levels", "gw",  "Wall", "atom",
                                             "I",    "Exit",   "Mxy", "99"};
        return kWords[Pick(0, 8)];
    }

    OText* NewText() {
        const std::string word = Word();
        auto* t = new OText(word.c_str());
        t->style.height = Pick(10, 26);
        t->style.colour = static_cast<std::uint32_t>(Pick(0, 0xFFFFFF));
        t->style.italic = static_cast<std::uint8_t>(Pick(0, 1));
        t->SetPosition(TextCoord(-20, kClientW), TextCoord(-20, kClientH), static_cast<float>(Pick(0, 3)));
        std::ostringstream s;
        s << "new text \"" << word << "\" h" << t->style.height << " at " << t->absX << ',' << t->absY << ','
          << t->absZ;
        Note(s.str());
        return t;
    }

    void Add(OGraph* g, bool hidden) {
        if (hidden) g->SetVisible(false);
        objects_.push_back(g);
        ids_.push_back(++made_);
        window_->AddObject(g);
        Note("  added as " + Describe(g) + (hidden ? " (hidden)" : ""));
    }

    void RandomOperation() {
        const int op = Pick(0, 15);
        if (op <= 1 || objects_.empty()) {
            if (objects_.size() >= kMaxObjects) return;
            OGraph* g = Pick(0, 2) == 0 ? static_cast<OGraph*>(NewText()) : NewBitmap();
            Add(g, Pick(0, 5) == 0);
            return;
        }
        OGraph* g = AnyObject();
        const std::string who = Describe(g);
        auto* text = dynamic_cast<OText*>(g);
        switch (op) {
            case 2:
            case 3: {
                float x = text ? TextCoord(-20, kClientW) : BitmapX();
                float y = text ? TextCoord(-20, kClientH) : BitmapY();
                g->SetPosition(x, y, static_cast<float>(Pick(0, 3)));
                Note("SetPosition " + who + " " + std::to_string(x) + "," + std::to_string(y) + "," +
                     std::to_string(g->absZ));
                break;
            }
            case 4: {  // small moves, sub-pixel ones included
                float dx = text && !variety_.fractionalText ? static_cast<float>(Pick(-2, 2)) : Coord(-2, 2);
                float dy = text && !variety_.fractionalText ? static_cast<float>(Pick(-2, 2)) : Coord(-2, 2);
                if (Pick(0, 1) == 0) {
                    g->MoveBy(dx, dy, 0);
                    Note("MoveBy " + who + " " + std::to_string(dx) + "," + std::to_string(dy));
                } else {
                    g->ShiftBy(dx, dy, 0);
                    Note("ShiftBy " + who + " " + std::to_string(dx) + "," + std::to_string(dy));
                }
                break;
            }
            case 5: {
                const bool v = !g->visible;
                g->SetVisible(v);
                Note(std::string(v ? "show " : "hide ") + who);
                break;
            }
            case 6: {
                if (objects_.size() >= kMaxObjects) return;
                OGraph* copy = g->Clone();
                Note("Clone " + who);
                if (!copy) return;
                copy->SetPosition(BitmapX(), BitmapY(), static_cast<float>(Pick(0, 3)));
                if (dynamic_cast<OText*>(copy) && !variety_.fractionalText)
                    copy->SetPosition(std::trunc(copy->relX), std::trunc(copy->relY), copy->relZ);
                Add(copy, false);
                break;
            }
            case 7:
            case 8: {
                if (Pick(0, 3) == 0) {
                    g->SetKeep(true);
                    Note("SetKeep(true) " + who);
                }
                Note("Destroy " + who + " (keep " + std::to_string(g->keep) + ", clones " +
                     std::to_string(g->cloneCount) + ")");
                OGraph::Destroy(g);
                break;
            }
            case 9:
                g->SetKeep(!g->keep);
                Note("SetKeep(" + std::to_string(g->keep) + ") " + who);
                break;
            case 10: {
                static const std::uint32_t kLevels[] = {0, 40, 128, 200, 255, 256};
                const std::uint32_t level = kLevels[Pick(0, 5)];
                g->SetTransparency(level);
                redrawRequested_ = g->visible;
                Note("SetTransparency " + who + " " + std::to_string(level));
                break;
            }
            case 11: {
                // A new key colour is drawn once the object posts a show for itself.
                g->keyColour = Pick(0, 1) == 0 ? 0u : 0x00FFFFFFu;
                g->SetTransparency(g->transparency);
                redrawRequested_ = g->visible;
                Note("key colour " + who + " " + std::to_string(g->keyColour));
                break;
            }
            case 12: {
                if (!text) return;
                if (Pick(0, 1) == 0) {
                    text->style.height = Pick(10, 26);
                    text->style.colour = static_cast<std::uint32_t>(Pick(0, 0xFFFFFF));
                }
                const std::string word = Pick(0, 6) == 0 ? std::string() : Word();
                text->SetText(word.c_str());
                Note("SetText " + who + " \"" + word + "\" h" + std::to_string(text->style.height));
                break;
            }
            case 13: {
                if (text && !variety_.fractionalText) {
                    g->SetVelocity(static_cast<float>(Pick(-2, 2)), static_cast<float>(Pick(-2, 2)), 0);
                } else {
                    g->SetVelocity(Coord(-1, 1), Coord(-1, 1), 0);
                }
                Note("SetVelocity " + who + " " + std::to_string(g->vx) + "," + std::to_string(g->vy));
                break;
            }
            case 14: {
                if (g->window) {
                    // Objects of the program hide before they leave a window; see the removal test below.
                    if (!variety_.removeVisible) g->SetVisible(false);
                    window_->RemoveObject(g);
                    Note(std::string("RemoveObject ") + (variety_.removeVisible ? "" : "after hiding ") +
                         who);
                } else {
                    Note("AddObject again " + who);
                    window_->AddObject(g);
                }
                break;
            }
            default: {
                if (objects_.size() >= kMaxObjects) return;
                Add(Pick(0, 1) == 0 ? static_cast<OGraph*>(NewText()) : NewBitmap(), false);
                break;
            }
        }
    }

    // Forgets released objects at once, before a later allocation can reuse their addresses.
    void Prune() {
        for (std::size_t i = objects_.size(); i-- > 0;)
            if (!OGraph::IsAlive(objects_[i])) {
                objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
                ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(i));
            }
    }

    // What a player should see: the display list names exactly the visible, attached live objects, each
    // once, at its present depth and order number and on the pixels it covers now.
    std::string CheckDisplayList() const {
        std::vector<const OGraph*> expected;
        for (const OGraph* g : objects_)
            if (g->window == window_ && g->visible && g->w >= 1 && g->h >= 1 &&
                std::find(window_->objects.begin(), window_->objects.end(), g) != window_->objects.end())
                expected.push_back(g);
        for (const OGraphNotify& e : window_->display) {
            if (!OGraph::IsAlive(e.source)) return "the display list holds a released object";
            if (std::find(expected.begin(), expected.end(), e.source) == expected.end())
                return "the display list holds " + Describe(e.source) + ", which is not on screen";
            if (e.depth != e.source->absZ)
                return "the display entry of " + Describe(e.source) + " has a stale depth";
            if (OGraph::IsAlive(e.top) && e.order != e.top->order)
                return "the display entry of " + Describe(e.source) + " has a stale order number";
        }
        for (const OGraph* g : expected) {
            OGraphNotify key;
            key.source = const_cast<OGraph*>(g);
            if (!window_->display.contains(key))
                return Describe(g) + " is on screen but not in the display list";
        }
        return {};
    }

    std::string Check() {
        if (std::string fault = CheckDisplayList(); !fault.empty()) return fault;

        const Pixels now = ClientPixels(window_);
        const Pixels repaint = FullRepaint(window_);
        for (int y = 0; y < kClientH; ++y)
            if (const int x = FirstDifference(now, repaint, y); x >= 0) {
                std::ostringstream s;
                s << "pixel (" << x << ',' << y << ") is " << std::hex << At(now, x, y)
                  << " after the redraw but " << At(repaint, x, y) << " in a full repaint";
                return s.str();
            }

        const std::vector<hl::PresentRecord> presents = hl::PresentLog();
        for (int y = 0; y < kClientH; ++y)
            for (int x = FirstDifference(now, previous_, y); x >= 0;
                 x = x + 1 < kClientW ? FirstDifference(now, previous_, y, x + 1) : -1) {
                const bool presented =
                    std::any_of(presents.begin(), presents.end(), [&](const hl::PresentRecord& p) {
                        return p.window == window_->systemWindow && x >= p.x && x < p.x + p.w && y >= p.y &&
                               y < p.y + p.h;
                    });
                if (!presented) {
                    std::ostringstream s;
                    s << "pixel (" << x << ',' << y << ") changed but lies in no presented rectangle";
                    return s.str();
                }
            }
        previous_ = now;
        return {};
    }

    std::string Report(const std::string& fault) const {
        std::ostringstream s;
        s << "frame " << frame_ << ": " << fault << "\noperations so far:\n";
        for (const std::string& line : log_) s << "  " << line << '\n';
        s << "display list:\n";
        for (const OGraphNotify& e : window_->display) {
            s << "  " << (OGraph::IsAlive(e.source) ? Describe(e.source) : std::string("released")) << " ("
              << e.rect.left << ',' << e.rect.top << ',' << e.rect.right << ',' << e.rect.bottom << ") depth "
              << e.depth << " order " << e.order;
            if (OGraph::IsAlive(e.source))
                s << "; now at " << e.source->absX << ',' << e.source->absY << " size " << e.source->w << 'x'
                  << e.source->h << " key " << e.source->keyColour << " level " << e.source->transparency;
            s << '\n';
        }
        s << "presented this frame:";
        for (const hl::PresentRecord& p : hl::PresentLog())
            s << " (" << p.x << ',' << p.y << ' ' << p.w << 'x' << p.h << ')';
        s << '\n';
        return s.str();
    }

    OWindow* window_;
    std::mt19937 rng_;
    Variety variety_;
    std::vector<OGraph*> objects_;
    std::vector<std::size_t> ids_;  // creation number of each of objects_
    std::size_t made_ = 0;
    Pixels previous_;
    std::vector<std::string> log_;
    std::uint32_t now_ = 0;
    bool redrawRequested_ = false;
    int frame_ = 0;
};

class RedrawOracle : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        hl::SetScreenSize(kScreenW, kScreenH);
    }

    // Runs the oracle for each seed; the seed is part of every failure message.
    void RunSeeds(std::initializer_list<unsigned> seeds, int frames, Variety variety = {}) {
        for (const unsigned seed : seeds) {
            const std::size_t before = OGraph::LiveCount();
            OWindow* window = MakeWindow(kClientW, kClientH, nullptr, kBackground);
            ASSERT_EQ(window->BufferWidth(), kScreenW);
            Oracle oracle(window, seed, variety);
            const std::string fault = oracle.Run(frames);
            if (!fault.empty()) ADD_FAILURE() << "seed " << seed << ", " << fault;
            oracle.ReleaseAll();
            window->Dispose();
            EXPECT_EQ(OGraph::LiveCount(), before) << "seed " << seed << ": objects left alive";
            if (!fault.empty()) return;
        }
    }
};

TEST_F(RedrawOracle, RandomScenesMatchAFullRepaintAndPresentEveryChange) {
    RunSeeds({1, 2, 3, 20261218, 77}, 300, Variety{true, true, true, true});
}

// A redraw may repaint each dirty rectangle alone (a move's two places joined), their bounding box or
// the whole client area, whichever costs least; each way must leave the same pixels, so each runs the oracle
// on its own (with small scenes the cheapest is nearly always the first).
TEST_F(RedrawOracle, EveryRepaintPlanMatchesAFullRepaint) {
    struct PlanReset {
        ~PlanReset() { gw::engine::SetRedrawPlan(gw::engine::RedrawPlan::Cheapest); }
    } reset;
    for (const gw::engine::RedrawPlan plan :
         {gw::engine::RedrawPlan::Incremental, gw::engine::RedrawPlan::Joined, gw::engine::RedrawPlan::Merged,
          gw::engine::RedrawPlan::Full}) {
        SCOPED_TRACE(static_cast<int>(plan));
        gw::engine::SetRedrawPlan(plan);
        RunSeeds({1, 2, 20261218}, 200, Variety{true, true, true, true});
    }
}

// Each run below allows one of the patterns that once left stale or wrong pixels, named with the first
// failure it showed then; each also has a small reproduction further down.

// Seed 1, frame 12: a visible bitmap taken out with RemoveObject kept its display-list entry and its
// pixels stayed on screen (only a pending notice of the object was looked for, and there was none).
TEST_F(RedrawOracle, ObjectsRemovedWhileVisible) {
    Variety variety;
    variety.removeVisible = true;
    RunSeeds({1, 2, 3, 20261218, 77}, 300, variety);
}

// Seed 1, frame 23: a bitmap whose transparency was set (a show for an object already on screen) and
// which then moved in the same frame kept its display entry at the old rectangle: the old place was
// never cleared, and the new place was cleared but only drawn where it overlapped the old one.
TEST_F(RedrawOracle, MovesAfterARedrawRequestInOneFrame) {
    Variety variety;
    variety.moveAfterRedrawRequest = true;
    RunSeeds({1, 2, 3, 20261218, 77}, 300, variety);
}

// Seed 1, frame 155: a bitmap moved from y = -2.5 to y = -2 posts nothing (its top rounds to -2 both
// times), but its bottom edge, rounded on its own, moved from row 8 to row 9, so row 8 was never drawn.
TEST_F(RedrawOracle, BitmapsAtNegativeHalves) {
    Variety variety;
    variety.negativeHalves = true;
    RunSeeds({1, 2, 3, 20261218, 77}, 300, variety);
}

// Seed 1, frame 125: a text moved from x = 58.25 to 57.75 posts nothing (both round to 58) but was
// drawn at the truncated x, 58 before and 57 after, so the redraw left it one pixel off.
TEST_F(RedrawOracle, TextsOffTheWholePixels) {
    Variety variety;
    variety.fractionalText = true;
    RunSeeds({1, 2, 3, 20261218, 77}, 300, variety);
}

// ---- Small reproductions of the faults the oracle found ----

class RedrawFault : public RedrawOracle {
protected:
    void SetUp() override {
        RedrawOracle::SetUp();
        window = MakeWindow(kClientW, kClientH, nullptr, kBackground);
    }
    // A solid bitmap (no pixel equals its key colour) added to the window and drawn.
    OBitmap* Solid(float x, float y, int bw, int bh) {
        auto* b = new OBitmap;
        b->MakeBlank(static_cast<float>(bw), static_cast<float>(bh));
        for (int row = 0; row < bh; ++row)
            for (int col = 0; col < bw; ++col) {
                std::uint8_t* p = b->pixels + static_cast<std::size_t>(row) * b->stride + 3 * col;
                p[0] = 0x20, p[1] = 0x40, p[2] = 0xE0;
            }
        b->SetPosition(x, y, 0);
        window->AddObject(b);
        window->Redraw();
        return b;
    }
    // The redrawn back buffer agrees with a full repaint everywhere in the client area.
    void ExpectMatchesFullRepaint() {
        const Pixels now = ClientPixels(window), repaint = FullRepaint(window);
        for (int y = 0; y < kClientH; ++y) {
            const int x = FirstDifference(now, repaint, y);
            ASSERT_LT(x, 0) << "pixel (" << x << ',' << y << ")";
        }
    }
    static constexpr std::uint32_t kSolid = 0x00E04020, kBackgroundRgb = 0x00A0B4C8;
    OWindow* window = nullptr;
};

TEST_F(RedrawFault, RemovingAVisibleObjectClearsItsPlace) {
    OWindow* other = MakeWindow(kClientW, kClientH, nullptr, kBackground);
    const struct {
        const char* route;
        std::function<void(OBitmap*)> remove;
    } routes[] = {
        {"RemoveObject", [&](OBitmap* b) { window->RemoveObject(b); }},
        {"SetWindow(none)", [](OBitmap* b) { b->SetWindow(nullptr); }},
        {"SetWindow(other)", [&](OBitmap* b) { b->SetWindow(other); }},
    };
    for (const auto& r : routes) {
        OBitmap* b = Solid(10, 10, 20, 20);
        ASSERT_EQ(gwtest::BufferPixel(window, 15, 15), kSolid) << r.route;
        r.remove(b);
        window->Redraw();
        EXPECT_EQ(gwtest::BufferPixel(window, 15, 15), kBackgroundRgb) << r.route;
        EXPECT_TRUE(window->display.empty()) << r.route;
        // Added again, it is drawn again.
        window->AddObject(b);
        window->Redraw();
        EXPECT_EQ(gwtest::BufferPixel(window, 15, 15), kSolid) << r.route;
        OGraph::Destroy(b);
        window->Redraw();
    }
}

TEST_F(RedrawFault, AMoveAfterANewTransparencyClearsTheOldPlace) {
    OBitmap* b = Solid(10, 10, 20, 20);
    b->SetTransparency(0);
    b->SetPosition(60, 10, 0);
    window->Redraw();
    EXPECT_EQ(gwtest::BufferPixel(window, 65, 15), kSolid);
    EXPECT_EQ(gwtest::BufferPixel(window, 15, 15), kBackgroundRgb);
    ExpectMatchesFullRepaint();
}

TEST_F(RedrawFault, AHideAfterANewTransparencyClearsThePlace) {
    // A show for an object already on screen followed by its hide: the object was on screen, so the
    // pair is not "shown and hidden again" and its place must be cleared.
    OBitmap* b = Solid(10, 10, 20, 20);
    b->SetTransparency(0);
    b->SetVisible(false);
    window->Redraw();
    EXPECT_EQ(gwtest::BufferPixel(window, 15, 15), kBackgroundRgb);
    EXPECT_TRUE(window->display.empty());
}

TEST_F(RedrawFault, ASubPixelMoveAtANegativeHalfKeepsEveryRow) {
    // At y = -2.5 the 10-row bitmap covers rows 0..6 (-2.5 and 7.5 both round toward zero); at y = -2
    // it covers rows 0..7, yet the move posts nothing because the top rounds to -2 both times.
    OBitmap* b = Solid(10, -2.5f, 20, 10);
    b->SetPosition(10, -2, 0);
    window->Redraw();
    EXPECT_EQ(gwtest::BufferPixel(window, 15, 7), kSolid);
    ExpectMatchesFullRepaint();
}

TEST_F(RedrawFault, AClipOrGroupAtANegativeHalfDrawsAndClearsEveryRow) {
    // The one child covers rows 0..7 at y = -2.5; hiding its clip or group must clear all of them.
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group" : "clip");
        OBitmap* child = Solid(0, 0, 20, 10);
        window->RemoveObject(child);
        OGraph* holder = group ? static_cast<OGraph*>(new OGroup) : new OClip;
        if (group)
            static_cast<OGroup*>(holder)->AddChild(child);
        else
            static_cast<OClip*>(holder)->AddChild(child);
        holder->SetPosition(10, -2.5f, 0);
        window->AddObject(holder);
        window->Redraw();
        EXPECT_EQ(gwtest::BufferPixel(window, 15, 7), kSolid);
        ExpectMatchesFullRepaint();
        holder->SetVisible(false);
        window->Redraw();
        EXPECT_EQ(gwtest::BufferPixel(window, 15, 7), kBackgroundRgb);
        ExpectMatchesFullRepaint();
        OGraph::Destroy(holder);
        window->Redraw();
    }
}

TEST_F(RedrawFault, BitmapsAtBrokenCoordinatesDrawOnlyInsideTheBuffer) {
    // Positions from a damaged file, redrawn through a dirty rectangle without bounds.
    OBitmap* far = Solid(-1e30f, 5, 20, 10);
    OBitmap* lost = Solid(std::nanf(""), 5, 20, 10);
    far->SetSize(3e30f, 10, 0);
    window->AddDirtyRect({-INFINITY, 0, INFINITY, 20});
    window->Redraw();
    EXPECT_EQ(gwtest::BufferPixel(window, 100, 2), kBackgroundRgb);
    OGraph::Destroy(far);
    OGraph::Destroy(lost);
}

TEST_F(RedrawFault, ASubPixelMoveOfATextRedrawsIt) {
    auto* t = new OText("Wall");
    t->style.height = 20;
    t->SetPosition(20.75f, 20, 0);  // rounds to 21, drawn at the truncated 20
    window->AddObject(t);
    window->Redraw();
    t->SetPosition(21.25f, 20, 0);  // still rounds to 21, now drawn at 21
    window->Redraw();
    ExpectMatchesFullRepaint();
}

// Display entries that kept the order number their object had when it was last shown would, after a
// removal renumbers the rest, let a newly added object tie with an older one at the same depth; the tie
// goes by identity, and the newer object could be drawn beneath the older.
TEST_F(RedrawFault, AnObjectAddedAfterARemovalLiesOverOlderOnesAtItsDepth) {
    OBitmap* first = Solid(0, 0, 4, 4);
    Solid(100, 100, 4, 4);
    // Two fresh bitmaps: the one at the lower address is added last, so identity cannot hide the fault.
    auto* a = new OBitmap;
    auto* b = new OBitmap;
    OBitmap* older = std::max(a, b, std::less<OBitmap*>());
    OBitmap* newer = std::min(a, b, std::less<OBitmap*>());
    for (OBitmap* bm : {older, newer}) {
        bm->MakeBlank(20, 20);
        const std::uint8_t shade = bm == older ? 0x30 : 0xD0;
        std::fill(bm->pixels, bm->pixels + bm->stride * 20, shade);
    }
    older->SetPosition(40, 40, 0);
    window->AddObject(older);  // order 3
    window->Redraw();
    OGraph::Destroy(first);  // the others become 1 and 2; the display entry of `older` still says 3
    window->Redraw();
    newer->SetPosition(50, 50, 0);
    window->AddObject(newer);  // order 3
    window->Redraw();
    EXPECT_EQ(gwtest::BufferPixel(window, 55, 55), 0x00D0D0D0u);
}

}  // namespace
