// OClip: loading through the clip reader, frame stepping and commands, Stop/Play/Resume, clones and release.
#include <filesystem>
#include <fstream>

#include "GraphTest.h"
#include "platform/Platform.h"
#include "graph/Oclip.h"
#include "graph/Otext.h"

namespace cf = gw::clipfile;
using graphtest::ClipStream;
using graphtest::GraphTest;
using graphtest::Solid;

namespace {

// Drives OClip objects through loading, ticking, stopping, cloning and release, and checks both
// their fields and the pixels that reach a headless window. Frames describes a clip in memory,
// Load turns the description into file bytes and reads them into an OClip, and Steps feeds that
// clip a simulated clock and records which frame it shows. Attaching a playing clip to the window
// already plays frame 0, so its first due step normally shows frame 1. The colours here are all
// non-zero, so a drawn frame can be told from the black background.
constexpr std::uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// n frames of 10 x 10, frame i showing image i in its own colour, at rate `rate`.
cf::Clip Frames(int n, float rate = 10, std::vector<std::vector<std::int32_t>> commands = {}) {
    cf::Clip clip;
    clip.rate = rate;
    for (int i = 0; i < n; ++i) {
        // Colours repeat from frame 4 on, so a test that tells frames apart by pixel should use at
        // most four.
        clip.images.push_back(Solid(10, 10, kColours[i % 4]));
        cf::Frame frame;
        frame.image = i;
        // The list may be shorter than n: {{}, {1}} with three frames gives frame 1 the word 1 and
        // leaves frames 0 and 2 without commands.
        if (static_cast<std::size_t>(i) < commands.size()) frame.commands = commands[i];
        clip.frames.push_back(frame);
    }
    return clip;
}

// The caller has to release the clip. A failed load is reported but does not end the test, because
// ASSERT needs a void function; the clip is returned either way.
OClip* Load(const cf::Clip& description) {
    auto* clip = new OClip;
    std::istringstream in = ClipStream(description);
    EXPECT_TRUE(clip->LoadStream(in, -1));
    return clip;
}

// The shown frame after each due frame step, ticking every 25 ms from the clip's last step (a first
// tick at 1000 only primes its clock).
std::vector<int> Steps(OClip* clip, int steps) {
    std::vector<int> shown;
    // Starting from the clip's own clock lets a second call carry on where the first one ended,
    // for example at 1200 after steps at 1100 and 1200.
    std::uint32_t t = clip->lastFrameTime;
    if (t == 0) clip->Tick(t = 1000);
    while (static_cast<int>(shown.size()) < steps && OGraph::IsAlive(clip)) {
        // Four ticks of 25 ms make 100 ms, which is one step at rate 10; the results are meant for
        // clips of that rate.
        for (int i = 0; i < 4; ++i) {
            t += 25;
            clip->Tick(t);
            // A frame command can release the clip inside Tick. Its fields must not be read after
            // that, so the list ends early and comes back shorter than asked.
            if (!OGraph::IsAlive(clip)) return shown;
        }
        shown.push_back(clip->shownFrame);
    }
    return shown;
}

}  // namespace

TEST_F(GraphTest, ClipLoadSharesRepeatedImagesAndReleasesUnusedOnes) {
    cf::Clip description = Frames(3);
    description.frames[2].image = 0;  // images 0, 1, 0; image 2 unused
    description.frames[1].x = 30;
    description.frames[1].y = 5;
    const std::size_t before = OGraph::LiveCount();
    OClip* clip = Load(description);
    ASSERT_EQ(clip->frameCount, 3);
    EXPECT_EQ(OGraph::LiveCount(), before + 4);  // the clip, two bitmaps, one clone
    auto* first = dynamic_cast<OBitmap*>(clip->frames[0]);
    auto* third = dynamic_cast<OBitmap*>(clip->frames[2]);
    ASSERT_TRUE(first && third);
    // The repeated image is a clone of the first bitmap and points at the same pixel buffer.
    EXPECT_EQ(third->master, first);
    EXPECT_EQ(third->pixels, first->pixels);
    EXPECT_EQ(first->cloneCount, 1);
    EXPECT_TRUE(clip->frames[0]->visible);
    EXPECT_FALSE(clip->frames[1]->visible);
    EXPECT_FALSE(clip->frames[2]->visible);
    EXPECT_EQ(clip->w, 40);  // covers frame 1 at x 30
    // The extent is offset plus size: 5 + 10 here, and 30 + 10 for the width.
    EXPECT_EQ(clip->h, 15);
    EXPECT_EQ(clip->frameRate, 10);
    OGraph::Destroy(clip);
    EXPECT_EQ(OGraph::LiveCount(), before);
}

TEST_F(GraphTest, ClipRefusesDamagedFilesAndKeepsNoFrames) {
    // Begins with two good frames, so that the count of 0 below proves the refused load dropped
    // them.
    OClip* clip = Load(Frames(2));
    std::vector<std::uint8_t> bytes = cf::WriteClip(Frames(2));
    // Nothing but the first byte differs from a valid file, so the refusal must come from that
    // byte.
    bytes[0] = 0x88;
    std::istringstream wrongMark(std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(clip->LoadStream(wrongMark, -1));
    EXPECT_EQ(clip->frameCount, 0);
    EXPECT_TRUE(clip->frames.empty());

    std::istringstream shortHeader(std::string(20, '\x89'));
    EXPECT_FALSE(clip->LoadStream(shortHeader, -1));

    // A file that cannot be opened leaves the clip as it was.
    std::istringstream good = ClipStream(Frames(2));
    // The refused loads left the clip empty; it needs frames again to show that a failed open
    // keeps them.
    ASSERT_TRUE(clip->LoadStream(good, -1));
    EXPECT_FALSE(clip->LoadFile("/nonexistent/folder/missing.clp"));
    EXPECT_FALSE(clip->LoadFile("x"));
    EXPECT_FALSE(clip->LoadFile(nullptr));
    EXPECT_EQ(clip->frameCount, 2);
    OGraph::Destroy(clip);
}

TEST_F(GraphTest, ReloadingAnAttachedClipStartsAgainFromItsFirstFrame) {
    OClip* clip = Load(Frames(3));
    window->AddObject(clip);
    ASSERT_EQ(Steps(clip, 1), std::vector<int>{1});
    // The current frame is the one to play next, so it runs one ahead of the shown frame 1.
    ASSERT_EQ(clip->currentFrame, 2);
    // The new file has two frames: the old frame numbers must not outlive the old frames, or the clip
    // would never step again.
    std::istringstream shorter = ClipStream(Frames(2));
    ASSERT_TRUE(clip->LoadStream(shorter, -1));
    EXPECT_EQ(clip->currentFrame, 0);
    EXPECT_EQ(clip->shownFrame, 0);
    // Unlike attaching, the reload has not played frame 0, so the first step plays it and the list
    // starts with 0 instead of 1.
    EXPECT_EQ(Steps(clip, 4), (std::vector<int>{0, 1, 0, 1}));
    window->Redraw();
    EXPECT_EQ(Pixel(5, 5), kColours[1]);
    OGraph::Destroy(clip);
}

TEST_F(GraphTest, ClipNamesAreLookedUpInTheDataFolder) {
    // The data folder is shared by the whole process and must be put back. The ASSERT comes before
    // the folder is changed and the loop uses EXPECT, so a failed check cannot skip the restore.
    const std::string saved = gw::platform::DataFolder();
    const auto dir = gwtest::FreshTempFolder("data");
    std::filesystem::create_directories(dir / "CLP");
    std::string why;
    ASSERT_TRUE(cf::WriteClipFile((dir / "CLP" / "btclose.clp").string(), Frames(2), why)) << why;
    gw::headless::SetDataFolder(dir.string() + "/");
    // A leading backslash makes no difference: both spellings lead to the CLP subfolder of the
    // data folder.
    for (const char* name : {"CLP\\btclose.clp", "\\CLP\\btclose.clp"}) {
        auto* clip = new OClip;
        EXPECT_TRUE(clip->LoadFile(name)) << name;
        EXPECT_EQ(clip->frameCount, 2) << name;
        OGraph::Destroy(clip);
    }
    gw::headless::SetDataFolder(saved);
    std::filesystem::remove_all(dir);
}

TEST_F(GraphTest, ClipFrameCommandsSteerPlayback) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::int32_t>> commands;
        std::vector<int> shown;
    };
    // The expected lists begin after attaching has shown frame 0. For 3 1 on frame 2, the steps
    // show 1 and 2, the command then makes frame 1 the next one, and the result is 1, 2, 1, 2, 1.
    const Case cases[] = {
        {"loops by default", {}, {1, 2, 0, 1, 2}},
        {"3 1 on frame 2 plays from frame 1", {{}, {}, {3, 1}}, {1, 2, 1, 2, 1}},
        {"4 0 on frame 1 stops on frame 0", {{}, {4, 0}}, {1, 0, 0, 0}},
        {"1 stops on this frame", {{}, {1}}, {1, 1, 1}},
        {"3 without operand does nothing", {{}, {3}}, {1, 2, 0}},
        {"unknown words are ignored", {{}, {99, -5}}, {1, 2, 0}},
        {"1 on frame 0 holds the first frame", {{1}}, {0, 0}},
    };
    for (const Case& c : cases) {
        OClip* clip = Load(Frames(3, 10, c.commands));
        window->AddObject(clip);
        EXPECT_EQ(clip->shownFrame, 0) << c.name;
        EXPECT_EQ(Steps(clip, static_cast<int>(c.shown.size())), c.shown) << c.name;
        OGraph::Destroy(clip);
    }
}

TEST_F(GraphTest, ClipReleaseCommandEndsTheClipBeforeItsFrameIsSeen) {
    OClip* clip = Load(Frames(3, 10, {{}, {}, {2}}));
    window->AddObject(clip);
    window->Redraw();
    EXPECT_EQ(Pixel(0, 0), kColours[0]);
    // Three steps are asked for and one is recorded: the second step plays frame 2, whose command
    // 2 releases the clip.
    EXPECT_EQ(Steps(clip, 3), std::vector<int>{1});
    EXPECT_FALSE(OGraph::IsAlive(clip));
    EXPECT_TRUE(window->objects.empty());
    window->Redraw();
    EXPECT_EQ(Pixel(0, 0), 0u);  // frame 2 never reached the screen; its place is background again
}

TEST_F(GraphTest, ClipStepsOnEveryFourthTickAtTenFramesPerSecond) {
    OClip* clip = Load(Frames(3));
    window->AddObject(clip);
    std::vector<int> changedAt;
    int last = clip->shownFrame;
    for (int tick = 0; tick < 13; ++tick) {
        // Tick 0 at 1000 primes the clock, so steps fall due at 1100, 1200 and 1300, which are
        // ticks 4, 8 and 12.
        clip->Tick(1000 + 25 * tick);
        if (clip->shownFrame != last) changedAt.push_back(tick);
        last = clip->shownFrame;
    }
    EXPECT_EQ(changedAt, (std::vector<int>{4, 8, 12}));
    OGraph::Destroy(clip);
}

TEST_F(GraphTest, ClipWithNegativeRateNeverAdvances) {
    OClip* clip = Load(Frames(3, -4));
    // A negative rate is stored as 0, and at 0 no step falls due, even over the four seconds
    // ticked below.
    EXPECT_EQ(clip->frameRate, 0);
    window->AddObject(clip);
    for (std::uint32_t t = 1000; t < 5000; t += 25) clip->Tick(t);
    EXPECT_EQ(clip->shownFrame, 0);
    OGraph::Destroy(clip);
}

TEST_F(GraphTest, ClipStopPlayAndResume) {
    OClip* clip = Load(Frames(4));
    window->AddObject(clip);
    clip->Stop(2);
    EXPECT_EQ(Steps(clip, 2), (std::vector<int>{2, 2}));
    clip->Stop(9);  // out of range: stays stopped where it is
    EXPECT_EQ(clip->currentFrame, 2);
    // Play names the frame for the next step, so the steps show 0 and 1 and leave frame 2 as the
    // current one.
    clip->Play(0);
    EXPECT_EQ(Steps(clip, 2), (std::vector<int>{0, 1}));
    clip->Stop();
    EXPECT_EQ(Steps(clip, 1), std::vector<int>{2});  // the step already due still shows frame 2
    // Stopped mid-way, the clip never moved its current frame on; resuming shows that frame once more.
    clip->Resume();
    EXPECT_EQ(Steps(clip, 2), (std::vector<int>{2, 3}));
    OGraph::Destroy(clip);
}

TEST_F(GraphTest, ClipStoppedOnItsFrameMovesOnlyOnTicksWithoutAStep) {
    OClip* clip = Load(Frames(2));
    // One unit down per moving tick, so absY counts the ticks on which the clip moved.
    clip->SetVelocity(0, 1, 0);
    window->AddObject(clip);
    clip->Stop(0);
    clip->Tick(1000);  // primes, not due: moves
    EXPECT_EQ(clip->absY, 1);
    clip->Tick(1100);  // due, stopped on its shown frame: no move
    EXPECT_EQ(clip->absY, 1);
    // Only 25 ms after the last step nothing is due, so the clip moves again and carries its
    // frames along.
    clip->Tick(1125);
    EXPECT_EQ(clip->absY, 2);
    EXPECT_EQ(clip->frames[0]->absY, 2);
    OGraph::Destroy(clip);
}

TEST_F(GraphTest, ClipClonesShareImagesAndOutliveTheirPrototype) {
    const std::size_t before = OGraph::LiveCount();
    OClip* prototype = Load(Frames(2));
    auto* clone = dynamic_cast<OClip*>(prototype->Clone());
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->frameCount, 2);
    EXPECT_EQ(clone->frameRate, 10);
    EXPECT_EQ(clone->master, prototype);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dynamic_cast<OBitmap*>(clone->frames[i])->pixels,
                  dynamic_cast<OBitmap*>(prototype->frames[i])->pixels);
    EXPECT_TRUE(clone->frames[0]->visible);
    EXPECT_FALSE(clone->frames[1]->visible);

    // Reloading a prototype with clones keeps its frames.
    std::istringstream other = ClipStream(Frames(3));
    // The load reports success although the three-frame file is not taken over, so the result
    // alone does not tell whether the frames changed.
    EXPECT_TRUE(prototype->LoadStream(other, -1));
    EXPECT_EQ(prototype->frameCount, 2);

    // Destroying the prototype first leaves it alive for its clone; the clone's release takes it along.
    window->AddObject(clone);
    OGraph::Destroy(prototype);
    EXPECT_TRUE(OGraph::IsAlive(prototype));
    window->Redraw();
    EXPECT_EQ(Pixel(5, 5), kColours[0]);
    OGraph::Destroy(clone);
    EXPECT_FALSE(OGraph::IsAlive(prototype));
    EXPECT_EQ(OGraph::LiveCount(), before);
}

TEST_F(GraphTest, KeptPrototypeSurvivesItsClones) {
    OClip* prototype = Load(Frames(2));
    prototype->SetKeep(true);
    EXPECT_TRUE(prototype->frames[1]->keep);
    // The clone count falls back to 0 at the end of each round, and the prototype must still be
    // there for the next one.
    for (int round = 0; round < 3; ++round) {
        OGraph* clone = prototype->Clone();
        window->AddObject(clone);
        OGraph::Destroy(clone);
    }
    ASSERT_TRUE(OGraph::IsAlive(prototype));
    EXPECT_EQ(prototype->cloneCount, 0);
    ASSERT_EQ(prototype->frameCount, 2);
    EXPECT_NE(dynamic_cast<OBitmap*>(prototype->frames[0])->pixels, nullptr);
    prototype->SetKeep(false);
    OGraph::Destroy(prototype);
    EXPECT_FALSE(OGraph::IsAlive(prototype));
}

TEST_F(GraphTest, MovingAClipCarriesItsFramesAndRedrawsOnlyOnPixelChanges) {
    OClip* clip = Load(Frames(2));
    window->AddObject(clip);
    window->Redraw();
    window->notices.clear();
    clip->SetPosition(50.2f, 20, 0);
    EXPECT_EQ(clip->frames[0]->absX, 50.2f);
    EXPECT_EQ(clip->frames[1]->absY, 20);
    // Both frames move, but only the visible one sends notices: a hide for the old place and a
    // show for the new.
    EXPECT_EQ(window->Count(OGraph::kHide), 1);
    EXPECT_EQ(window->Count(OGraph::kShow), 1);
    window->Redraw();
    EXPECT_EQ(Pixel(5, 5), 0u);
    // x 50.2 is drawn from column 50, so this point lies inside the frame. 50.4 falls in column 50
    // too, which is why the next move sends no notice.
    EXPECT_EQ(Pixel(55, 25), kColours[0]);
    window->notices.clear();
    clip->SetPosition(50.4f, 20, 0);  // same pixel
    EXPECT_TRUE(window->notices.empty());
}

TEST_F(GraphTest, ClipTakenOutOfItsWindowTakesItsFramesAlong) {
    OClip* clip = Load(Frames(2, 10, {{2}}));  // frame 0 would release the clip when played
    // Stopped before attaching, or attaching would play frame 0 and its command would release the
    // clip at once.
    clip->Stop();
    window->AddObject(clip);
    // No tick follows, so the clip is playing but frame 0 has not run when it is detached.
    clip->Play();
    window->RemoveObject(clip);
    ASSERT_TRUE(OGraph::IsAlive(clip));  // detaching runs no frame commands
    EXPECT_EQ(clip->window, nullptr);
    for (OGraph* frame : clip->frames) EXPECT_EQ(frame->window, nullptr);
    EXPECT_TRUE(window->objects.empty());
    // Needed again before the second attach, for the same reason as the first Stop.
    clip->Stop();
    window->AddObject(clip);
    for (OGraph* frame : clip->frames) EXPECT_EQ(frame->window, window);
    window->Redraw();
    EXPECT_EQ(Pixel(5, 5), kColours[0]);
}
