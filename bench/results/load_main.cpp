// gwresults_load: the results server under load on loopback. Many clients publish results while the
// server is killed with SIGKILL and started again; afterwards every answered result must be in the store
// exactly once. Then a normal client's latency while thousands of idle, slow or half-closed connections
// are held against the server or 128 clients flood it, beside the same client's quiet figure, and the
// server's peak memory through hostile requests. Then the leaderboard's latency with a large store, a
// deep page against the first. A bare HTTP server answering "ok" under the same clients is the baseline
// of the throughput figures.
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "ServerChild.h"
#include "resultcode/ResultCode.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string server;  // the gwresults program
    std::string work;    // folder for the store
    int results = 20000;
    int clients = 32;
    int names = 100000;
    int boardRequests = 2000;
    int held = 10000;  // connections held against the server in each attack phase
};

// One started gwresults: its process and the port it reported.
using Child = gw::results::ServerChild;

Child StartServer(const Options& o) {
    return gw::results::StartServer(o.server, o.work + "/load.sqlite", o.work);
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
                const std::string target =
                    path.empty()
                        ? std::string(gw::resultcode::kResultScript) +
                              gw::resultcode::EncodeResult(gw::resultcode::ResultRecord(i % 10001, NameOf(i)))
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
                    const auto t0 = Clock::now();
                    auto res = client->Get(target.c_str());
                    if (res && res->status == 200) {
                        mine.push_back(Ms(Clock::now() - t0));
                        run.answered[static_cast<std::size_t>(k)] = 1;
                        if (done) ++*done;
                        break;
                    }
                    ++retries;
                    client.reset();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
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

// ---- connections held against the server ----

// A connection from the loopback address 127.0.0.`host`, non-blocking once open; -1 when refused.
int Open(int port, int host) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7f000000u | static_cast<std::uint32_t>(host));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// True while the server has not closed the connection.
bool StillOpen(int fd) {
    char c;
    const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// Attack connections spread over loopback addresses 127.0.0.2 onwards, 250 from each (below the
// server's per-address cap), so the cap does not refuse them and the server really holds them all.
std::vector<int> OpenMany(int port, int count) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = Open(port, 2 + i / 250);
        if (fd >= 0) fds.push_back(fd);
    }
    return fds;
}

int CountOpen(const std::vector<int>& fds) {
    int open = 0;
    for (const int fd : fds) open += StillOpen(fd);
    return open;
}

void CloseAll(std::vector<int>& fds) {
    for (const int fd : fds) ::close(fd);
    fds.clear();
}

// The normal client: `count` visits of the leaderboard, each on a new connection as a browser's first
// visit, one every `gapMs`; the latency of each (a failed visit counts as 5 s).
std::vector<double> Visit(int port, int count, int gapMs, long* failed = nullptr) {
    std::vector<double> latencies;
    for (int i = 0; i < count; ++i) {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(5, 0);
        client.set_read_timeout(5, 0);
        const auto t0 = Clock::now();
        auto res = client.Get("/");
        if (res && res->status == 200) {
            latencies.push_back(Ms(Clock::now() - t0));
        } else {
            latencies.push_back(5000);
            if (failed) ++*failed;
        }
        if (gapMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    return latencies;
}

void ReportVisits(const char* what, const std::vector<double>& v, double quietP99, long failed) {
    const double p99 = Percentile(v, 0.99);
    std::printf("%-52s p50 %7.2f ms   p99 %7.2f ms   max %7.2f ms   (%.1f times quiet p99; %ld failed)\n",
                what, Percentile(v, 0.50), p99, v.empty() ? 0 : *std::max_element(v.begin(), v.end()),
                p99 / std::max(1e-3, quietP99), failed);
}

// The server's resident memory now and at its peak, in MiB, from /proc.
std::pair<double, double> Memory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    double rss = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::stod(line.substr(6)) / 1024;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024;
    }
    return {rss, peak};
}

// Sends `head` then `repeat` copies of `part` as fast as the server takes them, until it closes the
// connection or everything is sent; returns true when the server closed it before the end.
bool Hostile(int port, int host, const std::string& head, const std::string& part, long repeat) {
    const int fd = Open(port, host);
    if (fd < 0) return true;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    bool closed = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size());
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += part;
    const long perChunk = static_cast<long>(chunk.size() / part.size());
    for (long sent = 0; !closed && sent < repeat; sent += perChunk)
        closed = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0;
    ::close(fd);
    return closed;
}

// The attack phases against a running server, each beside the quiet figure: idle, slowloris and
// half-open connections held, half-closed ones churning, a flood of 128 clients.
void Attacks(const Options& o, const Child& child) {
    const int port = child.port;
    const std::vector<double> quiet = Visit(port, 1000, 1);
    const double quietP99 = Percentile(quiet, 0.99);
    std::printf("connections held against the server: %d, from %d loopback addresses\n", o.held,
                (o.held + 249) / 250);
    ReportVisits("normal client, quiet", quiet, quietP99, 0);
    const double quietRss = Memory(child.pid).first;

    {
        // 16 parallel hostile requests of each shape; the server's peak resident memory after them all.
        struct Shape {
            const char* what;
            std::string head;
            std::string part;
            long repeat;
        };
        const Shape shapes[] = {
            {"1,000,000 header lines", "GET / HTTP/1.1\r\n", "X-Many: 12345\r\n", 1'000'000},
            {"a 16 MB request line", "GET /cgi-bin/gameres.pl?e=", "1234567890123456", 1'000'000},
            {"a 16 MB header line", "GET / HTTP/1.1\r\nX-Long: ", "abcdefghijklmnop", 1'000'000},
            {"a 16 MB body", "GET / HTTP/1.1\r\nContent-Length: 16000000\r\n\r\n", "bodybodybodybody",
             1'000'000},
        };
        for (const Shape& shape : shapes) {
            std::atomic<int> cut{0};
            std::vector<std::thread> hostile;
            for (int i = 0; i < 16; ++i)
                hostile.emplace_back(
                    [&, i] { cut += Hostile(port, 2 + i, shape.head, shape.part, shape.repeat); });
            for (auto& t : hostile) t.join();
            std::printf("16 parallel requests of %-24s %2d cut short by the server; resident now %.1f MiB\n",
                        shape.what, cut.load(), Memory(child.pid).first);
        }
        const auto [rss, peak] = Memory(child.pid);
        std::printf(
            "server memory: %.1f MiB resident when quiet, peak %.1f MiB through the hostile requests (goal: "
            "under 64 MiB), %.1f MiB after them\n",
            quietRss, peak, rss);
    }
    {
        std::vector<int> idle = OpenMany(port, o.held);
        long failed = 0;
        const auto v = Visit(port, 1000, 1, &failed);
        const int open = CountOpen(idle);
        ReportVisits(("normal client, " + std::to_string(idle.size()) + " idle connections").c_str(), v,
                     quietP99, failed);
        std::printf("  %d of them still open after the visits; server resident %.1f MiB\n", open,
                    Memory(child.pid).first);
        CloseAll(idle);
    }
    {
        // Slowloris: every connection sends one more header byte about every second.
        std::vector<int> slow = OpenMany(port, o.held);
        const std::string start = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        for (const int fd : slow) ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
        std::atomic<bool> done{false};
        std::thread trickle([&] {
            while (!done) {
                const auto round = Clock::now();
                for (std::size_t i = 0; i < slow.size() && !done; ++i) {
                    ::send(slow[i], "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (i % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(40));
                }
                std::this_thread::sleep_until(round + std::chrono::seconds(1));
            }
        });
        long failed = 0;
        const auto v = Visit(port, 1000, 2, &failed);
        done = true;
        trickle.join();
        ReportVisits(("normal client, " + std::to_string(slow.size()) + " slowloris connections").c_str(), v,
                     quietP99, failed);
        std::printf("  %d of them still open after the visits\n", CountOpen(slow));
        CloseAll(slow);
    }
    {
        // Half-open: a partial request line, then silence, as from a client that went away without a
        // word; the server holds each until its deadline.
        std::vector<int> half = OpenMany(port, o.held);
        for (const int fd : half) ::send(fd, "GET /cgi-bin/gameres.pl?e=0", 27, MSG_NOSIGNAL);
        long failed = 0;
        const auto v = Visit(port, 1000, 1, &failed);
        ReportVisits(("normal client, " + std::to_string(half.size()) + " half-open connections").c_str(), v,
                     quietP99, failed);
        std::printf("  %d of them still open after the visits\n", CountOpen(half));
        CloseAll(half);
    }
    {
        // Half-closed: a partial request, then the sending side shut, which the server ends at once;
        // opened again as they end, `held` a second spread evenly over the second.
        std::atomic<bool> done{false};
        std::atomic<long> opened{0};
        std::thread churn([&] {
            std::vector<int> half;
            int next = 0;
            const auto start = Clock::now();
            long total = 0;
            while (!done) {
                const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                const long due = static_cast<long>(elapsed * o.held);
                while (static_cast<int>(half.size()) < o.held && total < due && !done) {
                    const int fd = Open(port, 2 + (next++ % o.held) / 250);
                    if (fd < 0) break;
                    ::send(fd, "GET /cgi-bin/gameres.pl?e=", 26, MSG_NOSIGNAL);
                    ::shutdown(fd, SHUT_WR);
                    half.push_back(fd);
                    ++opened;
                    ++total;
                }
                std::erase_if(half, [](int fd) {
                    if (StillOpen(fd)) return false;
                    ::close(fd);
                    return true;
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            CloseAll(half);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        long failed = 0;
        const auto t0 = Clock::now();
        const auto v = Visit(port, 1000, 1, &failed);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count() + 0.5;
        done = true;
        churn.join();
        ReportVisits("normal client, half-closed connections churning", v, quietP99, failed);
        std::printf("  %ld half-closed connections opened during the phase, %.0f a second\n", opened.load(),
                    static_cast<double>(opened.load()) / seconds);
    }
    {
        // 128 clients: half publish results, half read the leaderboard, as fast as they are answered.
        std::atomic<int> floodPort{port};
        std::atomic<bool> done{false};
        std::atomic<long> answered{0};
        std::vector<std::thread> flood;
        for (int c = 0; c < 128; ++c) {
            flood.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", floodPort.load());
                client.set_keep_alive(true);
                client.set_read_timeout(10, 0);
                for (int i = 0; !done; ++i) {
                    const std::string target =
                        c % 2 ? std::string("/")
                              : std::string(gw::resultcode::kResultScript) +
                                    gw::resultcode::EncodeResult(gw::resultcode::ResultRecord(
                                        (c * 7919 + i) % 10001,
                                        "flood " + std::to_string(c) + " " + std::to_string(i)));
                    auto res = client.Get(target.c_str());
                    if (res && res->status == 200) ++answered;
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        long failed = 0;
        const auto t0 = Clock::now();
        const auto v = Visit(port, 1000, 1, &failed);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const long during = answered.load();
        done = true;
        for (auto& t : flood) t.join();
        ReportVisits("normal client, 128 clients flooding", v, quietP99, failed);
        std::printf("  the flood got about %.0f answers a second\n", static_cast<double>(during) / seconds);
    }
    long failed = 0;
    ReportVisits("normal client, quiet again", Visit(port, 300, 1, &failed), quietP99, failed);
    const auto [rss, peak] = Memory(child.pid);
    std::printf("server memory after every phase: %.1f MiB resident, peak %.1f MiB (the connections held)\n",
                rss, peak);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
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
        else if (a == "--held")
            o.held = std::stoi(v);
    }
    if (o.server.empty() || o.work.empty()) {
        std::fprintf(
            stderr,
            "usage: gwresults_load --server GWRESULTS --work DIR [--results N] [--clients N] [--names N]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The attack phases hold thousands of connections.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::filesystem::create_directories(o.work);
    std::filesystem::remove(o.work + "/load.sqlite");
    std::filesystem::remove(o.work + "/load.sqlite-wal");
    std::filesystem::remove(o.work + "/load.sqlite-shm");

    // ---- baseline: a bare server of the same library, same pool size, answering "ok" ----
    httplib::Server bare;
    bare.new_task_queue = [] { return new httplib::ThreadPool(64); };
    bare.set_keep_alive_max_count(1000);
    bare.set_tcp_nodelay(true);
    bare.Get("/",
             [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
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
    std::thread killer([&] {
        while (done.load() < o.results / 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto t0 = Clock::now();
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
        child = StartServer(o);
        port = child.port;
        downMs = Ms(Clock::now() - t0);
    });
    const LoadRun load = Publish(0, o.results, o.clients, port, &done);
    killer.join();
    const double busySeconds = load.seconds - downMs / 1000;
    Report("results, SIGKILL and restart half way", load, busySeconds);
    std::printf("  server down for %.0f ms (kill, restart, first line); rate counts the time it was up\n",
                downMs);
    std::printf("  ratio to the baseline: %.2f of its requests a second, p99 %.1f times its p99\n",
                (static_cast<double>(load.latencies.size()) / busySeconds) /
                    (static_cast<double>(baseline.latencies.size()) / baseline.seconds),
                Percentile(load.latencies, 0.99) / std::max(1e-3, Percentile(baseline.latencies, 0.99)));
    kill(child.pid, SIGTERM);
    waitpid(child.pid, nullptr, 0);

    long rows = 0, doubled = 0;
    const auto stored = StoredNames(o.work + "/load.sqlite", rows, doubled);
    long lost = 0;
    for (int k = 0; k < o.results; ++k)
        if (load.answered[static_cast<std::size_t>(k)] && !stored.count(NameOf(k))) ++lost;
    std::printf("  durability: %ld rows stored, %ld answered results lost, %ld doubled\n", rows, lost,
                doubled);
    bool ok = lost == 0 && doubled == 0 && rows == o.results;

    // ---- held by many connections, and hostile requests ----
    child = StartServer(o);
    port = child.port;
    Attacks(o, child);
    kill(child.pid, SIGTERM);
    waitpid(child.pid, nullptr, 0);

    // ---- the leaderboard with many names ----
    child = StartServer(o);
    port = child.port;
    if (o.names > o.results) {
        const LoadRun more = Publish(o.results, o.names - o.results, o.clients, port, nullptr);
        Report("results into a growing store", more, more.seconds);
    }
    // The deepest full page of the board against the first.
    const std::string deep = "/?page=" + std::to_string(std::max(1, o.names / 100 - 1));
    for (const std::string& page : {std::string("/"), std::string("/api/leaderboard.json"), deep}) {
        const LoadRun one = Publish(0, o.boardRequests, 1, port, nullptr, page);
        const LoadRun many = Publish(0, o.boardRequests * 4, 8, port, nullptr, page);
        const std::string what = "GET " + page + " (" + std::to_string(o.names) + " names)";
        Report((what + ", 1 client").c_str(), one, one.seconds);
        Report((what + ", 8 clients").c_str(), many, many.seconds);
    }
    {
        // Both pages in turn from one client, so that whatever else the machine does falls on both.
        httplib::Client client("127.0.0.1", port.load());
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        std::vector<double> first, deepest;
        for (int i = 0; i < 2 * o.boardRequests; ++i) {
            const auto t0 = Clock::now();
            auto res = client.Get(i % 2 ? deep.c_str() : "/");
            (i % 2 ? deepest : first).push_back(res && res->status == 200 ? Ms(Clock::now() - t0) : 5000);
        }
        std::printf(
            "GET / and GET %s in turn, 1 client: p99 %.2f ms and %.2f ms, the deep page %.2f times the "
            "first (goal: at most 2)\n",
            deep.c_str(), Percentile(first, 0.99), Percentile(deepest, 0.99),
            Percentile(deepest, 0.99) / std::max(1e-3, Percentile(first, 0.99)));
    }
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
    return ok ? 0 : 1;
}
