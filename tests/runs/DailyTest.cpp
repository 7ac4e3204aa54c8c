// A real day's daily challenge won by a scripted player in the game window on the headless host: the
// game's own upload of the won run reaches a results server on 127.0.0.1, which replays it against
// that day's start and lists it on /daily/DATE and /api/daily/DATE under the name last used in Publish;
// the program's start-up code shows the share text in the message box.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "Server.h"
#include "Store.h"
#include "app/Startup.h"
#include "rules/Daily.h"
#include "rules/Progress.h"
#include "rules/Replay.h"
#include "tests/play/PlayTest.h"
#include "tests/runs/Planner.h"

namespace {

using playtest::PlayTest;
namespace headless = gw::headless;

struct Answer {
    int status = 0;
    std::string body;
};

class DailyChallengeTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        store_ = gw::server::OpenStore((folder_ / "results.sqlite").string());
        gw::server::ServerOptions options;
        options.webRoot = (folder_ / "web").string();
        options.threads = 4;
        options.replayThreads = 2;
        // The server's today is the challenge's day, at noon UTC.
        options.clock = [] { return kDay.dayNumber * 86'400'000 + 43'200'000; };
        server_ = std::make_unique<gw::server::ResultsServer>(*store_, options);
        const int port = server_->Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        base_ = "http://127.0.0.1:" + std::to_string(port);
        thread_ = std::thread([this] { server_->Run(); });
        setenv("GATEWARDEN_RESULTS_URL", base_.c_str(), 1);
        // The game's requests go to the server, each from a thread of its own as the desktops send them.
        gw::headless::SetPostHandler(
            [this](std::string address, std::string type, std::string body, gw::platform::PostDone done) {
                posts_.emplace_back([this, address, type, body, done] {
                    Answer answer;
                    if (address.rfind(base_ + "/", 0) == 0) {
                        httplib::Client client("127.0.0.1", std::stoi(base_.substr(base_.rfind(':') + 1)));
                        client.set_read_timeout(30, 0);
                        if (auto res = client.Post(address.substr(base_.size()).c_str(), body, type.c_str()))
                            answer = {res->status, res->body};
                    }
                    if (done) done(answer.status, answer.body);
                    answered_.set_value(answer);
                });
            });
    }
    void TearDown() override {
        gw::headless::SetPostHandler({});
        for (auto& post : posts_) post.join();
        unsetenv("GATEWARDEN_RESULTS_URL");
        OGameWindow::daily.reset();
        server_->Stop();
        thread_.join();
        PlayTest::TearDown();
    }

    static inline const gw::rules::DailyChallenge kDay = [] {
        gw::rules::DailyChallenge day;
        gw::rules::DailyForDate("2027-01-05", day);
        return day;
    }();
    std::unique_ptr<gw::server::Store> store_;
    std::unique_ptr<gw::server::ResultsServer> server_;
    std::thread thread_;
    std::string base_;
    std::vector<std::thread> posts_;
    std::promise<Answer> answered_;
};

TEST_F(DailyChallengeTest, AScriptedPlayerWinsTheDaysChallengeAndItIsVerifiedAndListed) {
    ASSERT_EQ(kDay.level, 4);
    OGameWindow::daily = kDay;
    // The program's own start-up, as `gatewarden --daily` runs it: the intro, ended by a key, then the game.
    gw::app::Startup startup;
    ASSERT_TRUE(startup.Begin());
    headless::KeyDown(startup.intro->systemWindow, ' ');
    headless::DispatchPending();
    ASSERT_TRUE(startup.AfterEvent());
    ASSERT_EQ(startup.stage, gw::app::Startup::kGame);
    OGameWindow* game = startup.game;
    game->RememberName("Quinn Maple");
    headless::SetClock(5000);
    game->StartLevel();

    // The player plans on the rules from the start the window set up, then plays it through input.
    const gw::rules::GameLogic& logic = *game->Game();
    gw::rules::RunHeader header = gw::rules::RunHeader::Standard();
    header.level = kDay.level;
    header.randomState = kDay.randomState;
    header.mouseSpeedX = logic.state.mouseSpeedX, header.mouseSpeedY = logic.state.mouseSpeedY;
    header.lastCursorX = logic.state.lastCursorX, header.lastCursorY = logic.state.lastCursorY;
    header.firstClock = 5000 + gwtest::kTickMs;
    const gwtest::Plan plan = gwtest::PlanLevel(header);
    ASSERT_TRUE(plan.won) << "the scripted player found no win of " << kDay.date;
    int x = -1, y = -1;
    for (const auto& [px, py] : plan.pointer) {
        if (px != x || py != y) Move(game, px, py);
        x = px, y = py;
        Frame(gwtest::kTickMs);
    }
    ASSERT_TRUE(game->State()->finished);
    const std::int32_t timeMs = game->State()->elapsed;
    std::printf("won %s (level %d) in %d ms over %zu ticks\n", kDay.date.c_str(), kDay.level, timeMs,
                plan.pointer.size());
    const std::string share = gw::rules::DailyShareText(kDay, timeMs);
    // The start-up code shows the share text in the message box between events.
    headless::ClearRecords();
    ASSERT_TRUE(startup.AfterEvent());
    const auto boxes = headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, share);
    EXPECT_EQ(boxes[0].caption, "Daily challenge");
    EXPECT_EQ(game->State()->bestTimes[static_cast<std::size_t>(kDay.level - 1)], gw::rules::kNoTime);

    // The game's upload, as the server answered it.
    auto answered = answered_.get_future();
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "nothing was uploaded";
    const Answer answer = answered.get();
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_NE(answer.body.find("\"level\":4,\"time_ms\":" + std::to_string(timeMs) + ",\"verified\":true"),
              std::string::npos)
        << answer.body;
    EXPECT_NE(answer.body.find("\"share\":\"" + share + "\""), std::string::npos) << answer.body;

    httplib::Client client("127.0.0.1", std::stoi(base_.substr(base_.rfind(':') + 1)));
    auto json = client.Get("/api/daily/2027-01-05");
    ASSERT_TRUE(json);
    const std::string entry =
        "{\"rank\":1,\"name\":\"Quinn Maple\",\"time_ms\":" + std::to_string(timeMs) + ",\"run\":";
    const std::size_t at = json->body.find(entry);
    ASSERT_NE(at, std::string::npos) << json->body;
    const std::string runId = std::to_string(std::stoll(json->body.substr(at + entry.size())));
    auto page = client.Get("/daily/2027-01-05");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<td>Quinn Maple</td>"), std::string::npos) << page->body;
    EXPECT_NE(page->body.find("href=\"/play/?watch=/api/runs/" + runId + "\""), std::string::npos);

    // The listed run is the day's start and replays to the win it claims.
    auto bytes = client.Get(("/api/runs/" + runId).c_str());
    ASSERT_TRUE(bytes);
    gw::rules::RecordedRun run;
    ASSERT_EQ(gw::rules::ReadRun(bytes->body, run), gw::rules::RunRefusal::kNone);
    EXPECT_EQ(run.header.randomState, kDay.randomState);
    gw::rules::ReplayResult replay;
    ASSERT_EQ(gw::rules::ReplayFile(bytes->body, replay), gw::rules::RunRefusal::kNone);
    EXPECT_TRUE(replay.won && replay.matches);
    EXPECT_EQ(replay.levelTimeMs, timeMs);
    game->quitOnDestroy = false;
    game->Dispose();
}

}  // namespace
