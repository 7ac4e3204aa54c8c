// The results server's routes: the results script, the leaderboard, its JSON, the games page and /play/.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Store.h"

namespace gw::results {

struct ServerOptions {
    // The browser build's folder, served under /play/ when it holds an index.html.
    std::string webRoot = "dist/web";
    // Requests served at the same time; a keep-alive connection holds one while it is open.
    int threads = 64;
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
    // Stops Run from any thread; requests under way finish first.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gw::results
