// gwresults: the results server that the game's Publish and More buttons open in the browser.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <string>
#include <thread>

#include "Server.h"
#include "Store.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: gwresults [--listen HOST:PORT] [--db FILE|postgresql://...] [--web DIR]\n"
                 "  --listen  where to listen (default 127.0.0.1:8080; port 0 picks a free one)\n"
                 "  --db      the SQLite file (default $XDG_DATA_HOME/gatewarden-results/results.sqlite)\n"
                 "            or a PostgreSQL address\n"
                 "  --web     the browser build served under /play/ (default dist/web)\n"
                 "  --upload-rate N     run uploads an address may send a minute (default 30; 0: any)\n"
                 "  --replay-threads N  threads that replay uploaded runs (default: one a processor)\n");
}

// A variable that is set but empty counts as unset. With no XDG_DATA_HOME and HOME=/home/u the
// result is /home/u/.local/share/gatewarden-results/results.sqlite; with neither, the path is
// relative to the working directory.
std::string DefaultDatabase() {
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        data = std::string(home) + "/.local/share";
    } else {
        data = ".";
    }
    return data + "/gatewarden-results/results.sqlite";
}

}  // namespace

int main(int argc, char** argv) {
    std::string listen = "127.0.0.1:8080";
    std::string db = DefaultDatabase();
    gw::server::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--listen" || arg == "--db" || arg == "--web") && i + 1 < argc) {
            (arg == "--listen" ? listen : arg == "--db" ? db : options.webRoot) = argv[++i];
        } else if ((arg == "--upload-rate" || arg == "--replay-threads") && i + 1 < argc) {
            const std::string text = argv[++i];
            int value = -1;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 1'000'000) {
                std::fprintf(stderr, "gwresults: %s wants a whole number, got '%s'\n", arg.c_str(),
                             text.c_str());
                return 2;
            }
            (arg == "--upload-rate" ? options.uploadsPerMinute : options.replayThreads) = value;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            Usage();
            return 2;
        }
    }
    const std::size_t colon = listen.rfind(':');
    int port = -1;
    if (colon != std::string::npos) {
        try {
            std::size_t used = 0;
            port = std::stoi(listen.substr(colon + 1), &used);
            if (used != listen.size() - colon - 1) port = -1;
        } catch (const std::exception&) {
            port = -1;
        }
    }
    if (colon == std::string::npos || colon == 0 || port < 0 || port > 65535) {
        std::fprintf(stderr, "gwresults: --listen wants HOST:PORT, got '%s'\n", listen.c_str());
        return 2;
    }
    std::string host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

    // SIGTERM and SIGINT go to one waiting thread that stops the server; the serving threads never
    // see them (they inherit the blocked mask).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // A write past a file-size limit then fails as on a full disk (the store answers 503) instead of
    // ending the process in the middle of a request.
    std::signal(SIGXFSZ, SIG_IGN);
    // The route pool's threads would each get a heap of their own that keeps what a burst of
    // connections freed; a few shared ones return it.
    mallopt(M_ARENA_MAX, 4);
    // Every open connection holds a descriptor: take all the system allows this process.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    std::unique_ptr<gw::server::Store> store;
    try {
        store = gw::server::OpenStore(db);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gwresults: %s\n", e.what());
        return 1;
    }
    gw::server::ResultsServer server(*store, options);
    const int bound = server.Bind(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "gwresults: cannot listen on %s\n", listen.c_str());
        return 1;
    }
    const bool v6 = host.find(':') != std::string::npos;
    std::printf("listening on http://%s%s%s:%d\n", v6 ? "[" : "", host.c_str(), v6 ? "]" : "", bound);
    std::fflush(stdout);

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    const bool served = server.Run();
    // Run also ends when listening fails; wake the stopper so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return served ? 0 : 1;
}
