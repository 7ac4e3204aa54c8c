// gwresults_load: the results server under load on loopback. Many clients publish results while the
// server is killed with SIGKILL and started again; afterwards every answered result must be in the store
// exactly once. Then the leaderboard's latency with a large store. A bare HTTP server answering "ok"
// through the same library, under the same clients, is the baseline of every figure.
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "dialogs/Resultcode.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both paths start empty and main refuses to run without them; the numbers are defaults that each
// have their own flag.
struct Options {
    std::string server;  // the gwresults program
    std::string work;    // folder for the store
    int results = 20000;
    int clients = 32;
    // Rows the store should hold before the leaderboard is timed. Only the shortfall over
    // `results` is published, so the defaults add 80000.
    int names = 100000;
    // Requests per page for the single client; the run with 8 clients shares four times as many.
    int boardRequests = 2000;
};

// One started gwresults: its process and the port it reported.
struct Child {
    pid_t pid = -1;
    int port = 0;
};

// Starts the server on port 0, so the system picks a free port and a restart may land on another
// one. Blocks until the child prints its first line or closes its output, takes the port from that
// line, and ends the whole program if the line is not the expected one.
Child StartServer(const Options& o) {
    int out[2];
    if (pipe(out) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        // The write end becomes the child's standard output; both original descriptors are then
        // surplus and are closed before exec.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const std::string db = o.work + "/load.sqlite";
        execl(o.server.c_str(), o.server.c_str(), "--listen", "127.0.0.1:0", "--db", db.c_str(), "--web",
              (o.work + "/no-web").c_str(), static_cast<char*>(nullptr));
        // Reached only if exec failed. _exit skips the exit handlers and stdio buffers copied from
        // the parent; the pipe then closes and the parent reads an empty line.
        _exit(127);
    }
    // The parent must drop its own write end, or the read loop below would never see end of file
    // when the child dies without a newline.
    close(out[1]);
    std::string line;
    char ch;
    while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
    close(out[0]);  // the server writes nothing more to standard output
    Child child;
    child.pid = pid;
    // The last colon is the one before the port, since "http:" holds an earlier one. stoi stops at
    // the first character after the digits.
    const auto colon = line.rfind(':');
    if (line.rfind("listening on http://", 0) != 0 || colon == std::string::npos) {
        std::fprintf(stderr, "gwresults did not start: '%s'\n", line.c_str());
        std::exit(1);
    }
    child.port = std::stoi(line.substr(colon + 1));
    return child;
}

// Takes a copy because it sorts. The rank is truncated and capped at the last element: for 5
// values p = 0.5 gives 2.5, so index 2, the median; for 10 values p = 0.99 gives index 9.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One distinct name per index. The durability check rebuilds the same names to look them up in the
// store, so the format must stay unique for each index.
std::string NameOf(int i) { return "load " + std::to_string(i); }

// Sends results [first, first + count) from `clients` threads, each retrying until it gets a 200; the
// port may change under it (a restarted server). Returns the latency of every answered request.
struct LoadRun {
    std::vector<double> latencies;
    // One flag per request, as char and not bool: vector<bool> packs bits, and threads setting
    // neighbouring flags would race.
    std::vector<char> answered;
    double seconds = 0;
    long retries = 0;
};

// Threads draw indices from one shared counter until `count` is reached. A non-empty `path` is
// fetched as it stands instead of publishing a result. Returns only once every request got its
// 200, so it keeps waiting as long as no server answers; `done` may be null.
LoadRun Publish(int first, int count, int clients, std::atomic<int>& port, std::atomic<int>* done,
                const std::string& path = "") {
    LoadRun run;
    run.answered.assign(static_cast<std::size_t>(count), 0);
    std::atomic<int> next{0};
    std::atomic<long> retries{0};
    std::mutex merge;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            std::vector<double> mine;
            int clientPort = 0;
            std::unique_ptr<httplib::Client> client;
            for (int k; (k = next.fetch_add(1)) < count;) {
                const int i = first + k;
                // Built once, outside the retry loop, so a retry sends the same result under the
                // same name. A result stored just before the kill, whose answer was lost, is
                // therefore sent twice. The record's number cycles through 0 to 10000.
                const std::string target =
                    path.empty()
                        ? std::string(gw::dialogs::kResultScript) +
                              gw::dialogs::EncodeResult(gw::dialogs::ResultRecord(i % 10001, NameOf(i)))
                        : path;
                for (;;) {
                    if (!client || clientPort != port.load()) {
                        clientPort = port.load();
                        client = std::make_unique<httplib::Client>("127.0.0.1", clientPort);
                        client->set_keep_alive(true);
                        client->set_tcp_nodelay(true);
                        client->set_connection_timeout(1, 0);
                        client->set_read_timeout(5, 0);
                    }
                    // Restarted for each attempt: failed tries and pauses are missing from the
                    // latencies but do count in run.seconds.
                    const auto t0 = Clock::now();
                    auto res = client->Get(target.c_str());
                    if (res && res->status == 200) {
                        mine.push_back(Ms(Clock::now() - t0));
                        // Needs no lock, since fetch_add gave this k to one thread only and the
                        // vector is never resized while threads run.
                        run.answered[static_cast<std::size_t>(k)] = 1;
                        if (done) ++*done;
                        break;
                    }
                    ++retries;
                    // Dropping the client forces a new connection and a fresh look at the port;
                    // the pause keeps the clients from spinning while the server is down.
                    client.reset();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
            // Each thread merges once, at its end, so the lock does not disturb the timed
            // requests.
            std::lock_guard lock(merge);
            run.latencies.insert(run.latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : threads) t.join();
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.retries = retries;
    return run;
}

// The store's result names and how many names appear more than once.
std::unordered_set<std::string> StoredNames(const std::string& file, long& rows, long& doubled) {
    sqlite3* db = nullptr;
    std::unordered_set<std::string> names;
    rows = doubled = 0;
    // A store that cannot be opened yields no names and zero rows, which main then counts as every
    // answered result lost.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return names;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM results", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        ++rows;
        // insert reports false for a name already seen, so this counts surplus rows: a name stored
        // three times adds two.
        if (!names.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))).second) ++doubled;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return names;
}

// The rate uses the `seconds` passed in rather than run.seconds, so that the caller can leave out
// the time the server was down.
void Report(const char* what, const LoadRun& run, double seconds) {
    std::printf("%-44s %8.0f /s   p50 %6.2f ms   p99 %6.2f ms   (%zu answered, %ld retries)\n", what,
                static_cast<double>(run.latencies.size()) / seconds, Percentile(run.latencies, 0.50),
                Percentile(run.latencies, 0.99), run.latencies.size(), run.retries);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Flags come in pairs with their values; an unknown pair is skipped, as is a last argument
    // without a partner.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const std::string v = argv[i + 1];
        if (a == "--server")
            o.server = v;
        else if (a == "--work")
            o.work = v;
        else if (a == "--results")
            o.results = std::stoi(v);
        else if (a == "--clients")
            o.clients = std::stoi(v);
        else if (a == "--names")
            o.names = std::stoi(v);
        else if (a == "--board-requests")
            o.boardRequests = std::stoi(v);
    }
    if (o.server.empty() || o.work.empty()) {
        std::fprintf(
            stderr,
            "usage: gwresults_load --server GWRESULTS --work DIR [--results N] [--clients N] [--names N]\n");
        return 2;
    }
    // Writing to a connection whose server was just killed must come back as an error to retry,
    // not end this program.
    std::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::filesystem::create_directories(o.work);
    // The -wal and -shm files belong to SQLite's write-ahead log. All three go, because rows left
    // from an earlier run would break the row count checked below.
    std::filesystem::remove(o.work + "/load.sqlite");
    std::filesystem::remove(o.work + "/load.sqlite-wal");
    std::filesystem::remove(o.work + "/load.sqlite-shm");

    // ---- baseline: a bare server of the same library, same pool size, answering "ok" ----
    httplib::Server bare;
    // httplib keeps a pool thread busy for each open connection, so 64 leaves room for the default
    // 32 clients.
    bare.new_task_queue = [] { return new httplib::ThreadPool(64); };
    bare.set_keep_alive_max_count(1000);
    bare.set_tcp_nodelay(true);
    bare.Get("/",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    // Binding first makes the port known before the listening thread starts.
    std::atomic<int> barePort{bare.bind_to_any_port("127.0.0.1")};
    std::thread bareThread([&] { bare.listen_after_bind(); });
    while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const LoadRun baseline = Publish(0, o.results, o.clients, barePort, nullptr, "/");
    bare.stop();
    bareThread.join();
    std::printf("%d requests from %d clients on loopback\n", o.results, o.clients);
    Report("baseline: bare server answering \"ok\"", baseline, baseline.seconds);

    // ---- results with a SIGKILL half way through ----
    Child child = StartServer(o);
    std::atomic<int> port{child.port};
    std::atomic<int> done{0};
    double downMs = 0;
    // Kills the server once half the results are answered, while Publish below is still sending;
    // the clients retry until the new port appears. Until the join, `child` and `downMs` belong to
    // this thread.
    std::thread killer([&] {
        while (done.load() < o.results / 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto t0 = Clock::now();
        kill(child.pid, SIGKILL);
        // Waits until the old process is really gone before a new one opens the same store.
        waitpid(child.pid, nullptr, 0);
        child = StartServer(o);
        // Set only after the new server has reported its address, so clients never switch to a
        // port that is not yet bound.
        port = child.port;
        downMs = Ms(Clock::now() - t0);
    });
    const LoadRun load = Publish(0, o.results, o.clients, port, &done);
    killer.join();
    // For example, a run of 10 s with 400 ms down is rated over 9.6 s.
    const double busySeconds = load.seconds - downMs / 1000;
    Report("results, SIGKILL and restart half way", load, busySeconds);
    std::printf("  server down for %.0f ms (kill, restart, first line); rate counts the time it was up\n",
                downMs);
    // The floor of 0.001 ms keeps the p99 division away from zero.
    std::printf("  ratio to the baseline: %.2f of its requests a second, p99 %.1f times its p99\n",
                (static_cast<double>(load.latencies.size()) / busySeconds) /
                    (static_cast<double>(baseline.latencies.size()) / baseline.seconds),
                Percentile(load.latencies, 0.99) / std::max(1e-3, Percentile(baseline.latencies, 0.99)));
    // The server is stopped and reaped before the store is read, so the rows counted are final.
    kill(child.pid, SIGTERM);
    waitpid(child.pid, nullptr, 0);

    long rows = 0, doubled = 0;
    const auto stored = StoredNames(o.work + "/load.sqlite", rows, doubled);
    long lost = 0;
    for (int k = 0; k < o.results; ++k)
        if (load.answered[static_cast<std::size_t>(k)] && !stored.count(NameOf(k))) ++lost;
    std::printf("  durability: %ld rows stored, %ld answered results lost, %ld doubled\n", rows, lost,
                doubled);
    // Publish returned, so every result was answered and the store must hold exactly that many
    // rows.
    bool ok = lost == 0 && doubled == 0 && rows == o.results;

    // ---- the leaderboard with many names ----
    child = StartServer(o);
    port = child.port;
    if (o.names > o.results) {
        // Starts at index o.results, so the new names do not collide with those already stored.
        const LoadRun more = Publish(o.results, o.names - o.results, o.clients, port, nullptr);
        Report("results into a growing store", more, more.seconds);
    }
    for (const char* page : {"/", "/api/leaderboard.json", "/?page=500"}) {
        const LoadRun one = Publish(0, o.boardRequests, 1, port, nullptr, page);
        const LoadRun many = Publish(0, o.boardRequests * 4, 8, port, nullptr, page);
        const std::string what = std::string("GET ") + page + " (" + std::to_string(o.names) + " names)";
        Report((what + ", 1 client").c_str(), one, one.seconds);
        Report((what + ", 8 clients").c_str(), many, many.seconds);
    }
    // A separate baseline with one client, because the first one ran with o.clients and its
    // latencies include their contention. stop must come before join, as the thread stays in
    // listen_after_bind until then.
    const LoadRun bareBoard = [&] {
        httplib::Server b;
        b.set_tcp_nodelay(true);
        b.set_keep_alive_max_count(1000);
        b.Get("/",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        std::atomic<int> p{b.bind_to_any_port("127.0.0.1")};
        std::thread t([&] { b.listen_after_bind(); });
        while (!b.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        LoadRun r = Publish(0, o.boardRequests, 1, p, nullptr, "/");
        b.stop();
        t.join();
        return r;
    }();
    Report("baseline: bare \"ok\", 1 client", bareBoard, bareBoard.seconds);
    kill(child.pid, SIGTERM);
    waitpid(child.pid, nullptr, 0);
    std::printf("%s\n", ok ? "durability: PASS" : "durability: FAIL");
    // The exit status follows durability alone; slow figures do not fail the run.
    return ok ? 0 : 1;
}
