// Uploaded runs on a server of its own: the corpus's wins verify and make a published total verified
// (thanks page, leaderboard mark, verified view, watch links, the run's bytes back); a forged total,
// damaged, foreign, slowed-down, oversized and lost runs, and a run already published under another
// name, are refused with their reasons; the upload
// limits and the per-address rate limit hold; a daily challenge takes only that day's start.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "Server.h"
#include "rules/Replay.h"
#include "Store.h"
#include "resultcode/ResultCode.h"
#include "rules/Daily.h"
#include "rules/Run.h"
#include "tests/support/TempFolder.h"

namespace {

using gw::resultcode::EncodeResult;
using gw::resultcode::ResultRecord;

std::string Corpus(const std::string& name) {
    std::ifstream in(std::string(GW_RUN_CORPUS_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string LevelName(int level) {
    return std::string("level-") + (level < 10 ? "0" : "") + std::to_string(level);
}

std::string WonRun(int level) { return Corpus(LevelName(level) + "-won.gwrun"); }

std::int32_t WonTimeMs(int level) {
    gw::rules::RecordedRun run;
    EXPECT_EQ(gw::rules::ReadRun(WonRun(level), run), gw::rules::RunRefusal::kNone);
    return run.outcome.levelTimeMs;
}

std::string ResultPath(int total, const std::string& name, std::int64_t upload) {
    return std::string(gw::resultcode::kResultScript) + EncodeResult(ResultRecord(total, name)) +
           (upload ? "&r=" + std::to_string(upload) : "");
}

// The number after "key": in a JSON text, from `from`.
std::int64_t JsonNumber(const std::string& json, const std::string& key, std::size_t from = 0) {
    const std::size_t at = json.find("\"" + key + "\":", from);
    if (at == std::string::npos) return -1;
    return std::stoll(json.substr(at + key.size() + 3));
}

class RunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = gwtest::FreshTempFolder("runs");
        store_ = gw::server::OpenStore((folder_ / "results.sqlite").string());
        gw::server::ServerOptions options;
        options.webRoot = (folder_ / "web").string();
        options.threads = 4;
        options.replayThreads = 2;
        options.uploadsPerMinute = uploadsPerMinute_;
        server_ = std::make_unique<gw::server::ResultsServer>(*store_, options);
        port_ = server_->Bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->Run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_read_timeout(30, 0);
    }
    void TearDown() override {
        server_->Stop();
        thread_.join();
        server_.reset();
        store_.reset();
    }

    httplib::Result Upload(const httplib::MultipartFormDataItems& parts,
                           const std::string& query = "?name=Ann") {
        return client_->Post(("/api/runs" + query).c_str(), parts);
    }

    // The status code of the answer to raw request bytes.
    std::string RawStatus(const std::string& request) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(request.size())) {
            char buffer[256];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) answer.assign(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return answer.size() >= 12 ? answer.substr(9, 3) : answer;
    }

    int uploadsPerMinute_ = 0;
    std::filesystem::path folder_;
    std::unique_ptr<gw::server::Store> store_;
    std::unique_ptr<gw::server::ResultsServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(RunsTest, VerifiedRunsMakeTheTotalVerifiedAndWatchable) {
    // Runs for levels 1 to 9; level 10 untouched counts as 1000.
    httplib::MultipartFormDataItems parts;
    int total = 1000;
    for (int level = 1; level <= 9; ++level) {
        parts.push_back(
            {LevelName(level), WonRun(level), LevelName(level) + ".gwrun", "application/octet-stream"});
        total += WonTimeMs(level) / 1000;
    }
    auto up = Upload(parts);
    ASSERT_TRUE(up);
    ASSERT_EQ(up->status, 200) << up->body;
    EXPECT_EQ(up->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(up->body.find("\"verified\":false"), std::string::npos) << up->body;
    const std::int64_t upload = JsonNumber(up->body, "id");
    const std::int64_t level3 = JsonNumber(up->body, "id", up->body.find("\"part\":\"level-03\""));
    ASSERT_GT(upload, 0);
    ASSERT_GT(level3, 0);

    // The run's bytes come back as they were sent.
    auto bytes = client_->Get(("/api/runs/" + std::to_string(level3)).c_str());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->status, 200);
    EXPECT_EQ(bytes->body, WonRun(3));
    EXPECT_EQ(client_->Get("/api/runs/999999")->status, 404);

    // A forged total alone is listed, unverified; the same name with the runs' total is verified.
    auto forged = client_->Get(ResultPath(0, "Eve", 0).c_str());
    ASSERT_EQ(forged->status, 200);
    EXPECT_NE(forged->body.find("not verified: no runs came with it"), std::string::npos);
    // Another name cannot borrow the upload, and a total the runs do not make stays unverified.
    auto borrowed = client_->Get(ResultPath(total, "Bo", upload).c_str());
    EXPECT_NE(borrowed->body.find("not verified: the runs sent with it are not this name's"),
              std::string::npos);
    auto higher = client_->Get(ResultPath(total + 1, "Ann", upload).c_str());
    EXPECT_NE(higher->body.find("not verified: its level times do not all match"), std::string::npos);

    auto thanks = client_->Get(ResultPath(total, "Ann", upload).c_str());
    ASSERT_EQ(thanks->status, 200);
    EXPECT_NE(thanks->body.find("Your total is verified"), std::string::npos) << thanks->body;
    EXPECT_NE(thanks->body.find("/play/?watch=/api/runs/" + std::to_string(level3)), std::string::npos);

    auto board = client_->Get("/");
    ASSERT_EQ(board->status, 200);
    EXPECT_NE(board->body.find("href=\"/?verified=1\""), std::string::npos);
    const std::size_t ann = board->body.find("<td>Ann</td>");
    const std::size_t eve = board->body.find("<td>Eve</td>");
    ASSERT_NE(ann, std::string::npos);
    ASSERT_NE(eve, std::string::npos);
    // Eve's 0 comes first, unmarked; Ann's row carries the mark and the links.
    EXPECT_EQ(board->body.substr(eve, ann - eve).find("verified"), std::string::npos);
    EXPECT_NE(board->body.find("&#10003; verified", ann), std::string::npos);
    EXPECT_NE(board->body.find("href=\"/play/?watch=/api/runs/" + std::to_string(level3) + "\"", ann),
              std::string::npos);

    auto json = client_->Get("/api/leaderboard.json");
    EXPECT_NE(json->body.find("\"name\":\"Eve\",\"total\":0,\"date\""), std::string::npos);
    EXPECT_NE(json->body.find("\"name\":\"Eve\",\"total\":0"), std::string::npos);
    EXPECT_NE(json->body.find("\"name\":\"Ann\",\"total\":" + std::to_string(total)), std::string::npos);
    const std::size_t annJson = json->body.find("\"name\":\"Ann\"");
    EXPECT_EQ(json->body.find("\"verified\":true", annJson), json->body.find("\"verified\"", annJson));
    EXPECT_LT(json->body.find("\"verified\":false"), annJson);  // Eve's

    // The verified view lists Ann alone, ranked first.
    auto verified = client_->Get("/api/leaderboard.json?verified=1");
    EXPECT_NE(verified->body.find("{\"names\":1,"), std::string::npos) << verified->body;
    EXPECT_NE(verified->body.find("\"rank\":1,\"name\":\"Ann\""), std::string::npos);
    EXPECT_EQ(verified->body.find("Eve"), std::string::npos);
    auto verifiedPage = client_->Get("/?verified=1");
    EXPECT_NE(verifiedPage->body.find("<td>Ann</td>"), std::string::npos);
    EXPECT_EQ(verifiedPage->body.find("<td>Eve</td>"), std::string::npos);
}

// A run fetched from /api/runs/ID is the first name's: sent under another name it is refused, and the
// total it would make stays unverified; the first name's retry keeps its number.
TEST_F(RunsTest, AVerifiedRunKeepsTheNameItWasFirstPublishedUnder) {
    const httplib::MultipartFormDataItems ann{{"level-03", WonRun(3), "level-03.gwrun", ""}};
    auto first = Upload(ann);
    ASSERT_EQ(first->status, 200) << first->body;
    const std::int64_t run = JsonNumber(first->body, "id", first->body.find("\"part\""));
    ASSERT_GT(run, 0);
    auto fetched = client_->Get(("/api/runs/" + std::to_string(run)).c_str());
    ASSERT_EQ(fetched->status, 200);

    const httplib::MultipartFormDataItems copy{{"level-03", fetched->body, "level-03.gwrun", ""}};
    auto stolen = Upload(copy, "?name=Mallory");
    ASSERT_EQ(stolen->status, 200) << stolen->body;
    EXPECT_NE(stolen->body.find("\"verified\":false,\"reason\":\"run already published under another name\""),
              std::string::npos)
        << stolen->body;
    const int total = 9000 + WonTimeMs(3) / 1000;
    auto thanks = client_->Get(ResultPath(total, "Mallory", JsonNumber(stolen->body, "id")).c_str());
    EXPECT_NE(thanks->body.find("run already published under another name"), std::string::npos);
    auto board = client_->Get("/api/leaderboard.json?verified=1");
    EXPECT_EQ(board->body.find("Mallory"), std::string::npos) << board->body;

    // Nor under a third name as a copy spelt and clocked otherwise: every clock shifted, a move sent
    // twice, the footer sealed from its own replay. It is still the same play.
    gw::rules::RecordedRun copied;
    ASSERT_EQ(gw::rules::ReadRun(fetched->body, copied), gw::rules::RunRefusal::kNone);
    copied.header.firstClock += 12345;
    for (auto& input : copied.inputs)
        if (input.kind == gw::rules::RunInput::Kind::kTick) input.clock += 12345;
    for (std::size_t i = 0; i < copied.inputs.size(); ++i) {
        if (copied.inputs[i].kind == gw::rules::RunInput::Kind::kMove) {
            copied.inputs.insert(copied.inputs.begin() + static_cast<std::ptrdiff_t>(i), copied.inputs[i]);
            break;
        }
    }
    const gw::rules::ReplayResult resealed = gw::rules::Replay(copied);
    ASSERT_TRUE(resealed.won);
    copied.outcome.finalHash = resealed.finalHash;
    const std::string respelt = gw::rules::WriteRun(copied);
    ASSERT_NE(respelt, fetched->body);
    gw::rules::ReplayResult check;
    ASSERT_EQ(gw::rules::ReplayFile(respelt, check), gw::rules::RunRefusal::kNone);
    ASSERT_TRUE(check.matches) << "the copy verifies on its own";
    auto copiedUp = Upload({{"level-03", respelt, "level-03.gwrun", ""}}, "?name=Eve");
    ASSERT_EQ(copiedUp->status, 200) << copiedUp->body;
    EXPECT_NE(
        copiedUp->body.find("\"verified\":false,\"reason\":\"run already published under another name\""),
        std::string::npos)
        << copiedUp->body;
    // The first name sending it again (a retry) keeps its number and its verified total.
    auto retry = Upload(ann);
    EXPECT_EQ(JsonNumber(retry->body, "id", retry->body.find("\"part\"")), run) << retry->body;
    auto mine = client_->Get(ResultPath(total, "Ann", JsonNumber(retry->body, "id")).c_str());
    EXPECT_NE(mine->body.find("Your total is verified"), std::string::npos) << mine->body;
}

TEST_F(RunsTest, BadRunsAreRefusedWithTheirReasons) {
    std::string edited = WonRun(3);
    edited[edited.size() / 2] = static_cast<char>(edited[edited.size() / 2] ^ 0x01);

    // Every tick's clock step doubled, the footer kept: a run played at half speed.
    gw::rules::RecordedRun slow;
    ASSERT_EQ(gw::rules::ReadRun(WonRun(4), slow), gw::rules::RunRefusal::kNone);
    for (auto& input : slow.inputs)
        if (input.kind == gw::rules::RunInput::Kind::kTick)
            input.clock = slow.header.firstClock + 2 * (input.clock - slow.header.firstClock);
    const std::string slowed = gw::rules::WriteRun(slow);

    const std::string oversized = WonRun(5) + std::string(gw::rules::kMaxRunBytes, '\0');

    const struct {
        const char* part;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"level-03", edited, "bad file: checksum mismatch"},
        {"level-02", WonRun(6), "wrong level: the run is of level 6, not 2"},
        {"level-04", slowed, "time differs"},
        {"level-05", oversized, "bad file: larger than 1 MiB"},
        {"level-07", Corpus("level-07-lost.gwrun"), "not a win"},
        {"level-08", "not a run at all", "bad file:"},
    };
    httplib::MultipartFormDataItems parts;
    for (const auto& c : cases) parts.push_back({c.part, c.bytes, std::string(c.part) + ".gwrun", ""});
    parts.push_back({"level-09", WonRun(9), "level-09.gwrun", ""});
    auto up = Upload(parts);
    ASSERT_TRUE(up);
    ASSERT_EQ(up->status, 200) << up->body;
    for (const auto& c : cases) {
        const std::size_t at = up->body.find(std::string("\"part\":\"") + c.part + "\"");
        ASSERT_NE(at, std::string::npos) << c.part;
        const std::size_t end = up->body.find('}', at);
        const std::string verdict = up->body.substr(at, end - at);
        EXPECT_NE(verdict.find("\"verified\":false"), std::string::npos) << verdict;
        EXPECT_NE(verdict.find(std::string("\"reason\":\"") + c.reason), std::string::npos) << verdict;
    }
    EXPECT_NE(up->body.find("\"part\":\"level-09\",\"level\":9,\"time_ms\":" + std::to_string(WonTimeMs(9)) +
                            ",\"verified\":true"),
              std::string::npos);
    // A refused run is kept with its reason, never its bytes.
    const std::int64_t upload = JsonNumber(up->body, "id");
    const auto kept = store_->FindUpload(upload);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->runs.size(), std::size(cases) + 1);

    // One run as octet-stream with its level in the query.
    auto single = client_->Post("/api/runs?level=2", WonRun(6), "application/octet-stream");
    ASSERT_EQ(single->status, 200);
    EXPECT_NE(single->body.find("wrong level: the run is of level 6, not 2"), std::string::npos);

    // Upload limits: twelve runs, an empty body, a body past eleven runs of 1 MiB.
    httplib::MultipartFormDataItems twelve(12, {"level-01", WonRun(1), "level-01.gwrun", ""});
    auto tooMany = Upload(twelve);
    EXPECT_EQ(tooMany->status, 413);
    EXPECT_NE(tooMany->body.find("more than 11 runs"), std::string::npos);
    EXPECT_EQ(client_->Post("/api/runs", "", "application/octet-stream")->status, 400);
    // A declared length past the limit is answered before any of the body is read.
    std::string status = RawStatus("POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                   std::to_string(12 * gw::rules::kMaxRunBytes) + "\r\n\r\n");
    EXPECT_EQ(status, "413");
    // A body anywhere else is refused as before.
    EXPECT_EQ(client_->Post("/", "x", "text/plain")->status, 400);
}

class RateLimitedRunsTest : public RunsTest {
protected:
    void SetUp() override {
        uploadsPerMinute_ = 2;
        RunsTest::SetUp();
    }
};

TEST_F(RateLimitedRunsTest, UploadsPastTheRateAreRefusedWith429) {
    const httplib::MultipartFormDataItems one{{"level-01", WonRun(1), "level-01.gwrun", ""}};
    EXPECT_EQ(Upload(one)->status, 200);
    EXPECT_EQ(Upload(one)->status, 200);
    auto third = Upload(one);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->status, 429);
    EXPECT_NE(third->body.find("too many uploads from this address"), std::string::npos);
    EXPECT_GE(std::stoi(third->get_header_value("Retry-After")), 1);
    // Reading is never limited.
    EXPECT_EQ(client_->Get("/")->status, 200);
}

TEST_F(RunsTest, DailyChallengeTakesOnlyThatDaysStart) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const gw::rules::DailyChallenge today = gw::rules::DailyForTime(now);
    // A corpus run of the day's level is of another start.
    auto up = client_->Post(("/api/daily/" + today.date + "?name=Ann").c_str(), WonRun(today.level),
                            "application/octet-stream");
    ASSERT_TRUE(up);
    ASSERT_EQ(up->status, 200) << up->body;
    EXPECT_NE(up->body.find("wrong start"), std::string::npos) << up->body;
    const int other = today.level % 10 + 1;
    auto wrongLevel =
        client_->Post(("/api/daily/" + today.date).c_str(), WonRun(other), "application/octet-stream");
    EXPECT_NE(wrongLevel->body.find("wrong level"), std::string::npos);
    // Days far off and dates that are none are refused.
    EXPECT_EQ(client_->Post("/api/daily/2001-01-01", WonRun(1), "application/octet-stream")->status, 400);
    EXPECT_EQ(client_->Post("/api/daily/2027-02-30", WonRun(1), "application/octet-stream")->status, 400);

    auto listing = client_->Get(("/daily/" + today.date).c_str());
    ASSERT_EQ(listing->status, 200);
    EXPECT_NE(listing->body.find("Level " + std::to_string(today.level)), std::string::npos);
    EXPECT_NE(listing->body.find("No times yet."), std::string::npos);
    auto json = client_->Get(("/api/daily/" + today.date).c_str());
    EXPECT_NE(json->body.find("\"level\":" + std::to_string(today.level) + ",\"random_state\":\"" +
                              std::to_string(today.randomState) + "\",\"entries\":[]"),
              std::string::npos)
        << json->body;
    EXPECT_EQ(client_->Get("/daily/2027-13-01")->status, 404);
}

}  // namespace
