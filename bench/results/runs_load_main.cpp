// gwresults_runs_load: the run uploads of the results server on loopback. How much faster than it was
// played the server's check replays a run on one core; how many run uploads 32 clients get verified a
// second, beside the plain results they publish a second in the same run; and, with the
// server killed (SIGKILL) and started again in the middle of the uploads, that every answered verified
// run is stored exactly once, on SQLite and on PostgreSQL.
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ServerChild.h"
#include "Store.h"
#include "Verify.h"
#include "resultcode/ResultCode.h"
#include "rules/Replay.h"
#include "rules/Run.h"

namespace {

using Clock = std::chrono::steady_clock;

using Child = gw::results::ServerChild;

Child StartServer(const std::string& program, const std::string& db, const std::string& work) {
    return gw::results::StartServer(program, db, work, {"--upload-rate", "0"});
}

void Stop(Child& c, int signal) { gw::results::StopServer(c, signal); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each client's uploads, by the unique name each was sent under, and the run ids answered verified.
struct Uploads {
    std::atomic<long> verified{0};
    std::atomic<long> retries{0};
    std::mutex mutex;
    std::map<std::string, std::pair<std::int64_t, int>> answered;  // name -> run id, which run
};

// `count` different runs that win as `bytes` does: the same moves with the first tick's interval
// k + 1 ms longer, so that each wins k + 1 ms later (the bodies move by frames, not by the clock) and
// is a play of its own; each footer is taken from its replay. A play keeps the name it was first
// published under, so every upload under a name of its own needs a play of its own.
std::vector<std::string> Variants(const std::string& bytes, int count) {
    gw::rules::RecordedRun base;
    if (gw::rules::ReadRun(bytes, base) != gw::rules::RunRefusal::kNone) std::exit(1);
    std::vector<std::string> runs(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    constexpr int kWorkers = 4;
    for (int w = 0; w < kWorkers; ++w) {
        threads.emplace_back([&, w] {
            for (int k = w; k < count; k += kWorkers) {
                gw::rules::RecordedRun run = base;
                const auto delay = static_cast<std::uint32_t>(k + 1);
                int ticks = 0;
                for (auto& input : run.inputs)
                    if (input.kind == gw::rules::RunInput::Kind::kTick && ++ticks >= 2) input.clock += delay;
                const gw::rules::ReplayResult replayed = gw::rules::Replay(run);
                run.outcome = {replayed.won, replayed.levelTimeMs, replayed.ticks, replayed.finalHash};
                runs[static_cast<std::size_t>(k)] = gw::rules::WriteRun(run);
            }
        });
    }
    for (auto& t : threads) t.join();
    return runs;
}

// `clients` threads upload `perClient` runs each (run c × perClient + i of `runs`, under a name of its
// own), retrying a failed request on the port `port` holds (a restarted server may take another).
void Upload(int clients, int perClient, const std::vector<std::string>& runs, int level,
            std::atomic<int>& port, Uploads& u, const std::string& tag) {
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            int clientPort = 0;
            std::unique_ptr<httplib::Client> client;
            for (int i = 0; i < perClient; ++i) {
                const int which = c * perClient + i;
                const std::string& run = runs[static_cast<std::size_t>(which)];
                const std::string name = tag + "-" + std::to_string(c) + "-" + std::to_string(i);
                const std::string path = "/api/runs?level=" + std::to_string(level) + "&name=" + name;
                for (;;) {
                    if (!client || clientPort != port.load()) {
                        clientPort = port.load();
                        client = std::make_unique<httplib::Client>("127.0.0.1", clientPort);
                        client->set_keep_alive(true);
                        client->set_connection_timeout(1, 0);
                        client->set_read_timeout(10, 0);
                    }
                    auto res = client->Post(path.c_str(), run, "application/octet-stream");
                    if (res && res->status == 200) {
                        const std::size_t at = res->body.find("\"verified\":true,\"id\":");
                        if (at != std::string::npos) {
                            ++u.verified;
                            std::lock_guard lock(u.mutex);
                            u.answered[name] = {std::stoll(res->body.substr(at + 21)), which};
                        }
                        break;
                    }
                    ++u.retries;
                    client.reset();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
        });
    }
    for (auto& t : threads) t.join();
}

// Plain results, as the results benchmark sends them, from `clients` threads for comparison.
double PublishRate(int clients, int count, int port) {
    std::atomic<int> next{0};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            for (int k; (k = next.fetch_add(1)) < count;) {
                const std::string target = std::string(gw::resultcode::kResultScript) +
                                           gw::resultcode::EncodeResult(gw::resultcode::ResultRecord(
                                               k % 10001, "plain " + std::to_string(k)));
                client.Get(target.c_str());
            }
        });
    }
    for (auto& t : threads) t.join();
    return count / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: gwresults_runs_load GWRESULTS CORPUS_DIR WORK [POSTGRES_ADDRESS]\n");
        return 2;
    }
    const std::string program = argv[1], corpus = argv[2], work = argv[3];
    const std::string postgres = argc > 4 ? argv[4] : "";
    int status = 0;

    // ---- replay speed on one core: every won corpus run, played time against the check's time ----
    double played = 0, replayed = 0;
    for (int level = 1; level <= 10; ++level) {
        char name[64];
        std::snprintf(name, sizeof name, "/level-%02d-won.gwrun", level);
        const std::string bytes = ReadFile(corpus + name);
        gw::rules::RecordedRun run;
        gw::rules::ReadRun(bytes, run);
        const std::uint32_t span = run.inputs.empty() ? 0 : run.inputs.back().clock - run.header.firstClock;
        const auto t0 = Clock::now();
        constexpr int kRepeats = 20;
        for (int r = 0; r < kRepeats; ++r)
            if (!gw::server::VerifyRun(bytes, {level, std::nullopt}).verified) status = 1;
        replayed += std::chrono::duration<double>(Clock::now() - t0).count() / kRepeats;
        played += span / 1000.0;
    }
    const double speed = played / replayed;
    std::printf(
        "replay: %.1f s of play checked in %.4f s on one core: %.0fx faster than played (goal >= 200x)\n",
        played, replayed, speed);
    if (speed < 200) status = 1;

    // ---- uploads verified a second, 32 clients, beside plain results in the same run ----
    const std::vector<std::string> runs = Variants(ReadFile(corpus + "/level-08-won.gwrun"), 3200);
    {
        Child server = StartServer(program, work + "/speed.sqlite", work);
        std::atomic<int> port{server.port};
        const double plain = PublishRate(32, 4000, server.port);
        Uploads u;
        const auto t0 = Clock::now();
        Upload(32, 100, runs, 8, port, u, "speed");
        const double rate = u.verified / std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf(
            "uploads: %.0f runs verified a second from 32 clients (goal >= 300); plain results %.0f a "
            "second in the same run (%.2f of it)\n",
            rate, plain, rate / plain);
        if (rate < 300 || u.verified != 3200) status = 1;
        Stop(server, SIGTERM);
    }

    // ---- SIGKILL in the middle of the uploads: every answered verified run stored exactly once ----
    std::vector<std::pair<std::string, std::string>> stores{{"SQLite", work + "/kill.sqlite"}};
    if (!postgres.empty()) stores.emplace_back("PostgreSQL", postgres);
    for (const auto& [kind, db] : stores) {
        Child server = StartServer(program, db, work);
        std::atomic<int> port{server.port};
        Uploads u;
        std::thread uploads([&] { Upload(32, 60, runs, 8, port, u, "kill"); });
        while (u.verified < 600) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Stop(server, SIGKILL);
        server = StartServer(program, db, work);
        port = server.port;
        uploads.join();
        Stop(server, SIGTERM);
        // Every upload went under a name of its own and was retried until answered, so the store must
        // hold exactly one run for each: an answered run missing is lost, any run beyond them doubled.
        auto store = gw::server::OpenStore(db);
        long lost = 0;
        for (const auto& [name, answer] : u.answered)
            if (store->RunBytes(answer.first) != runs[static_cast<std::size_t>(answer.second)]) ++lost;
        const long stored = static_cast<long>(store->RunCount());
        const long doubled = stored - (static_cast<long>(u.answered.size()) - lost);
        std::printf(
            "%s, SIGKILL mid-load: %zu verified runs answered (%ld requests retried), %ld stored: %ld lost, "
            "%ld doubled (goal 0 and 0)\n",
            kind.c_str(), u.answered.size(), u.retries.load(), stored, lost, doubled);
        if (lost || doubled || static_cast<long>(u.answered.size()) != 32 * 60) status = 1;
    }
    return status;
}
