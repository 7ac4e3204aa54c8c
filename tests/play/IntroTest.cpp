// The intro: the logos' start places, the three phases with the shared fade counter, the end after the
// middle piece's 77th tick however long the first phases took, and any key or button ending it at once.
#include "PlayTest.h"
#include "graph/Oclip.h"

namespace playtest {
namespace {

// A clip hands its transparency to its frames; the first frame tells what it was given.
std::uint32_t Level(const OClip* clip) { return clip->frames.empty() ? 0 : clip->frames[0]->transparency; }

class IntroTest : public PlayTest {
protected:
    OWndIntro* MakeIntro() {
        gw::engine::WindowCreation().styleFlags = 3;
        gw::engine::WindowCreation().requestedWidth = 400;
        gw::engine::WindowCreation().requestedHeight = 400;
        auto* intro = new OWndIntro(nullptr);
        EXPECT_EQ(intro->errorCode, 0);
        EXPECT_TRUE(intro->Create());
        return intro;
    }
};

TEST_F(IntroTest, PiecesSlideInPartAndTheMiddleFadesInThenItEndsByItself) {
    OWndIntro* intro = MakeIntro();
    EXPECT_EQ(headless::Info(intro->systemWindow).caption, "Main window");
    EXPECT_EQ(intro->width, 400);
    EXPECT_EQ(intro->frameRate, 25);
    OClip* a = intro->logo1;
    OClip* b = intro->logo2;
    EXPECT_EQ(a->absX, 400);
    EXPECT_EQ(a->absY + a->h, 200);
    EXPECT_EQ(b->absX, -b->w);
    EXPECT_EQ(b->absY, 200);
    EXPECT_EQ(intro->objects.size(), 2u);

    Frame(40);
    EXPECT_EQ(Level(a), 245u);
    EXPECT_EQ(Level(b), 245u);
    int ticks = 1;
    while (intro->phase == 0 && ticks < 200) {
        Frame(40);
        ++ticks;
    }
    ASSERT_EQ(intro->phase, 1);
    // Both pieces snapped to the centre line.
    EXPECT_EQ(a->absX, (400 - a->w) / 2);
    EXPECT_EQ(b->absX, (400 - b->w) / 2);
    while (intro->phase == 1 && ticks < 400) {
        Frame(40);
        ++ticks;
    }
    ASSERT_EQ(intro->phase, 2);
    EXPECT_GE(a->absY, 0);
    EXPECT_LT(a->absY, 10);
    EXPECT_LE(b->absY + b->h, 400);
    EXPECT_GT(b->absY + 10 + b->h, 400);
    // The counter ran out long before: the pieces keep the last positive level, never opaque.
    EXPECT_GT(Level(a), 0u);
    EXPECT_LE(Level(a), 10u);

    OClip* c = intro->logo3;
    ASSERT_EQ(intro->objects.size(), 3u);
    EXPECT_EQ(Level(c), 245u);
    EXPECT_EQ(c->absX, (400 - c->w) / 2);
    EXPECT_EQ(c->absY, ((a->absY + a->h) + b->absY - c->h) / 2);

    int phase2 = 1;  // the tick in which the middle piece appeared
    while (!intro->closeRequest && phase2 < 200) {
        Frame(40);
        ++phase2;
    }
    EXPECT_EQ(phase2, 77);
    EXPECT_EQ(Level(c), 5u);
}

TEST_F(IntroTest, AnyKeyOrButtonEndsItAndAnUnplacedMiddlePieceIsReleased) {
    struct Case {
        const char* name;
        void (*input)(OWindow*);
    };
    const Case cases[] = {
        {"key", [](OWindow* w) { Key(w, 'Q'); }},
        {"left button", [](OWindow* w) { Click(w, 200, 200); }},
        {"right button",
         [](OWindow* w) {
             headless::ButtonDown(w->systemWindow, 2, 10, 10);
             headless::DispatchPending();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gw::dialogs::IntroFadeCounter() = 255;
        OWndIntro* intro = MakeIntro();
        Frame(40);
        EXPECT_FALSE(intro->closeRequest);
        c.input(intro);
        EXPECT_TRUE(intro->closeRequest);
        EXPECT_EQ(intro->phase, 0);
        intro->Dispose();
        EXPECT_EQ(OGraph::LiveCount(), liveObjects_);
    }
}

TEST_F(IntroTest, MissingLogoFailsWithErrorCodeTwo) {
    for (const char* name : {"CLP/Logo1.clp", "CLP/Logo2.clp", "CLP/Logo3.clp"}) {
        SCOPED_TRACE(name);
        fs::remove_all(folder_ / "data");
        UseDataCopy();
        RemoveDataFile(name);
        gw::engine::WindowCreation().requestedWidth = 400;
        gw::engine::WindowCreation().requestedHeight = 400;
        auto* intro = new OWndIntro(nullptr);
        EXPECT_FALSE(intro->Create());
        EXPECT_EQ(intro->errorCode, 2);
        intro->Dispose();
        EXPECT_EQ(OGraph::LiveCount(), liveObjects_);
    }
}

}  // namespace
}  // namespace playtest
