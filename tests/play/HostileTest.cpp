// Hostile skins and data files on the start-up path: clips that release themselves, sprites the
// playfield cannot hold, and folders, FIFOs, endless devices and oversized files in place of clips.
#include <sys/stat.h>

#include "PlayTest.h"
#include "app/Startup.h"
#include "graph/Oclip.h"
#include "fileread/FileRead.h"

namespace playtest {
namespace {

const fs::path kHostile = GW_HOSTILE_CLIPS;

// What a data file is replaced with.
enum class Put { kClip, kFolder, kFifo, kEndlessDevice, kOversized };

class HostileTest : public PlayTest {
protected:
    // A fresh copy of the data folder with `name` replaced as `put` says (kClip: by the packed `clip`).
    void Replace(const std::string& name, Put put, const std::string& clip = "") {
        fs::remove_all(folder_ / "data");
        UseDataCopy();
        const fs::path target = folder_ / "data" / name;
        fs::remove(target);
        switch (put) {
            case Put::kClip:
                fs::copy_file(kHostile / (clip + ".clp"), target);
                break;
            case Put::kFolder:
                fs::create_directory(target);
                break;
            case Put::kFifo:
                ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
                break;
            case Put::kEndlessDevice:
                fs::create_symlink("/dev/zero", target);
                break;
            case Put::kOversized:
                // Sparse: one byte past the cap costs no disk.
                { std::ofstream(target.string()).put('\x89'); }
                fs::resize_file(target, gw::fileread::kMaxDataFileSize + 1);
                break;
        }
    }

    // Frames and events until the start-up code leaves the intro; every frame, each logo link is
    // either cleared or points to a live clip.
    bool RunIntro(gw::app::Startup& startup) {
        for (int i = 0; i < 400 && startup.stage == gw::app::Startup::kIntro; ++i) {
            for (OClip* logo : {startup.intro->logo1, startup.intro->logo2, startup.intro->logo3})
                EXPECT_TRUE(logo == nullptr || OGraph::IsAlive(logo)) << "dangling logo after frame " << i;
            Frame(40);
            headless::DispatchPending();
            if (!startup.AfterEvent()) return false;
        }
        return startup.stage == gw::app::Startup::kGame;
    }
};

TEST_F(HostileTest, ClipsThatReleaseThemselvesLeaveNoDanglingHolder) {
    // Level 1 has one vertical wall of variant 1: its bar and hole, and atoms of colours 1 and 2.
    const char* targets[] = {"CLP/Logo1.clp", "CLP/Logo2.clp", "CLP/Logo3.clp",
                             "SKINS/1.clp",   "SKINS/v1.clp",  "SKINS/vHole1.clp"};
    for (const char* clip : {"release-at-once", "release-later"}) {
        for (const char* target : targets) {
            SCOPED_TRACE(std::string(clip) + " as " + target);
            Replace(target, Put::kClip, clip);
            gw::dialogs::IntroFadeCounter() = 255;
            gw::app::Startup startup;
            ASSERT_TRUE(startup.Begin());
            // The intro ends by itself all the same.
            ASSERT_TRUE(RunIntro(startup));
            OGameWindow* game = startup.game;
            ASSERT_NE(game, nullptr);
            const std::size_t shown = game->objects.size();
            const std::size_t atoms = game->Game()->field.atoms.size();
            for (int i = 0; i < 50; ++i) Frame(25);
            // The bodies keep their sprites: nothing left the scene, and the rules still run on them.
            EXPECT_EQ(game->objects.size(), shown);
            ASSERT_EQ(game->Game()->field.atoms.size(), atoms);
            for (gw::rules::Body* atom : game->Game()->field.atoms) EXPECT_TRUE(atom->Visible());
            gwtest::DisposeAllWindows();
        }
    }
}

TEST_F(HostileTest, UnplayableOrUnreadableDataFilesEndWithTheClipMessage) {
    struct Case {
        const char* name;
        Put put;
        const char* clip;  // for Put::kClip
        bool failsInBegin;
    };
    const Case cases[] = {
        {"SKINS/1.clp", Put::kClip, "no-frame", false},
        {"SKINS/vHole2.clp", Put::kClip, "no-frame", false},
        {"SKINS/h3.clp", Put::kClip, "no-frame", false},
        {"SKINS/4.clp", Put::kClip, "wide", false},
        {"SKINS/h1.clp", Put::kClip, "wide", false},
        {"CLP/Logo1.clp", Put::kFolder, "", true},
        {"SKINS/2.clp", Put::kFolder, "", false},
        {"CLP/Logo2.clp", Put::kFifo, "", true},
        {"SKINS/v2.clp", Put::kFifo, "", false},
        {"CLP/Logo3.clp", Put::kEndlessDevice, "", true},
        {"SKINS/hHole1.clp", Put::kEndlessDevice, "", false},
        {"SKINS/3.clp", Put::kOversized, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " replaced by " +
                     (c.put == Put::kClip ? c.clip : "a hostile file"));
        Replace(c.name, c.put, c.clip);
        headless::ClearRecords();
        gw::dialogs::IntroFadeCounter() = 255;

        gw::app::Startup startup;
        bool running = startup.Begin();
        EXPECT_EQ(running, !c.failsInBegin);
        if (running) {
            headless::KeyDown(startup.intro->systemWindow, ' ');
            headless::DispatchPending();
            EXPECT_FALSE(startup.AfterEvent());
        }
        EXPECT_EQ(startup.exitCode, 1);
        const auto boxes = headless::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Could not read clip");
        EXPECT_TRUE(gw::engine::LiveWindows().empty());
    }
}

}  // namespace
}  // namespace playtest
