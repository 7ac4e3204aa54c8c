// The results server's routes: the results script, the leaderboard, its JSON, the games page, /play/,
// the run uploads that are replayed to verify the times, and the daily challenge's listing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Store.h"

namespace gw::server {

// What one request may carry: an address of the longest name the game publishes fits in the first.
inline constexpr std::size_t kMaxRequestLine = 64 * 1024;  // method, address and version
inline constexpr std::size_t kMaxHeaderCount = 100;
inline constexpr std::size_t kMaxHeaderBytes = 64 * 1024;  // every header line after the request line

struct ServerOptions {
    // The browser build's folder, served under /play/ when it holds an index.html.
    std::string webRoot = "dist/web";
    // Threads that run the routes (and wait for the store); connections themselves cost no thread.
    int threads = 64;
    // Threads that read and write the connections, each serving any number of them.
    int ioThreads = 2;
    // A request's header must have arrived this long after the server began waiting for it (on a new
    // connection or after the previous answer), and an answer must be taken within it; otherwise the
    // connection is closed. Idle and slow connections end this way.
    int timeoutMs = 10'000;
    // Connections open at once from one address, and in all; more are closed as soon as accepted.
    int maxPerAddress = 256;
    int maxConnections = 16'000;
    // Threads that replay uploaded runs (0: one for each processor).
    int replayThreads = 0;
    // Run uploads one address may send a minute, in bursts of as many; past it the answer is 429.
    // 0 takes any number (a load test from one address).
    int uploadsPerMinute = 30;
    // The time the server takes for now, in milliseconds since 1970-01-01 UTC (the daily challenge's
    // day, the times it stores); empty: the system clock. A test of a fixed day sets it.
    std::function<Millis()> clock;
};

class ResultsServer {
public:
    ResultsServer(Store& store, ServerOptions options);
    ~ResultsServer();
    ResultsServer(const ResultsServer&) = delete;
    ResultsServer& operator=(const ResultsServer&) = delete;

    // Binds to host and port (0 = a free one); returns the port, or -1 when it cannot bind.
    int Bind(const std::string& host, int port);
    // Serves until Stop; returns false if it could not serve.
    bool Run();
    // Stops Run from any thread: no new connections, idle ones closed at once; requests under way
    // are answered first.
    void Stop();

    struct Impl;  // named here for the connections inside Server.cpp

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gw::server
