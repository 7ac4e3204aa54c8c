// The results server's routes and pages over cpp-httplib; every name on every page is HTML-escaped.
#include "Server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "StaticFiles.h"
#include "Text.h"
#include "dialogs/Resultdecode.h"

namespace gw::results {
namespace {

constexpr std::int64_t kBoardPage = 100;     // names on one leaderboard page
constexpr std::int64_t kThanksBoard = 20;    // names under the thank-you line
constexpr std::int64_t kJsonLimit = 1000;    // most names one JSON answer holds
constexpr std::size_t kMaxBody = 16 * 1024;  // a body is refused anyway; this bounds what is read

// The listening socket of httplib's server, so the backlog can be raised: its own is 5, which drops
// connections when a few dozen clients connect at once.
class HttpServer : public httplib::Server {
public:
    void RaiseBacklog(int backlog) { ::listen(svr_sock_, backlog); }
};

Millis Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const char kStyle[] =
    "body{font-family:sans-serif;background:#c0c0ff;color:#000064;margin:2em auto;max-width:44em;padding:0 "
    "1em}"
    "table{border-collapse:collapse;background:#fff}td,th{padding:.25em .8em;border:1px solid #99c}"
    "td.n{text-align:right}a{color:#000064}";

std::string Page(std::string_view title, std::string_view body) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width\"><title>";
    page += EscapeHtml(title);
    page += "</title><style>";
    page += kStyle;
    page += "</style></head><body>\n";
    page += body;
    page += "\n</body></html>\n";
    return page;
}

void SendPage(httplib::Response& res, int status, std::string_view title, std::string_view body) {
    res.status = status;
    // The server's own pages run no script and load nothing: a name that slipped past the escaping
    // still could not act.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'; "
                   "frame-ancestors 'none'");
    res.set_content(Page(title, body), "text/html; charset=utf-8");
}

void SendProblem(httplib::Response& res, int status, std::string_view title, std::string_view why) {
    std::string body = "<h1>" + EscapeHtml(title) + "</h1>\n<p>" + EscapeHtml(why) +
                       "</p>\n<p><a href=\"/\">The leaderboard</a></p>";
    SendPage(res, status, title, body);
}

std::string BoardTable(const std::vector<BoardEntry>& entries) {
    if (entries.empty()) return "<p>No results yet.</p>";
    std::string html = "<table><tr><th>Rank</th><th>Name</th><th>Total (seconds)</th><th>Date</th></tr>\n";
    for (const BoardEntry& e : entries) {
        html += "<tr><td class=\"n\">" + std::to_string(e.rank) + "</td><td>" + EscapeHtml(e.name) +
                "</td><td class=\"n\">" + std::to_string(e.total) + "</td><td>" + DateOf(e.when) +
                "</td></tr>\n";
    }
    html += "</table>";
    return html;
}

// A whole number from the query, or `fallback` when absent; false when present but not a number.
bool QueryNumber(const httplib::Request& req, const char* key, std::int64_t fallback, std::int64_t& value) {
    value = fallback;
    if (!req.has_param(key)) return true;
    const std::string text = req.get_param_value(key);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

struct ResultsServer::Impl {
    Impl(Store& s, ServerOptions o) : store(s), options(std::move(o)), files(options.webRoot) {}

    Store& store;
    ServerOptions options;
    StaticFiles files;
    HttpServer http;
    std::mutex runMutex;
    bool stopRequested = false;
    bool started = false;
    std::atomic<bool> finished{false};

    void Install();
    void Result(const httplib::Request& req, httplib::Response& res);
    void Board(const httplib::Request& req, httplib::Response& res);
    void BoardJson(const httplib::Request& req, httplib::Response& res);
    void Games(const httplib::Request& req, httplib::Response& res);
    void Play(const httplib::Request& req, httplib::Response& res);
};

void ResultsServer::Impl::Install() {
    const int threads = std::max(2, options.threads);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http.set_keep_alive_max_count(1000);
    http.set_payload_max_length(kMaxBody);
    http.set_tcp_nodelay(true);
    http.set_default_headers({{"X-Content-Type-Options", "nosniff"}, {"Referrer-Policy", "no-referrer"}});

    // Every route here is a GET: a body has no place in any request.
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        const bool body = !req.body.empty() || req.has_header("Transfer-Encoding") ||
                          (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
        if (!body) return httplib::Server::HandlerResponse::Unhandled;
        res.set_header("Connection", "close");
        SendProblem(res, 400, "Bad request", "This server takes no request body.");
        return httplib::Server::HandlerResponse::Handled;
    });
    // Answers that httplib makes itself (no route, an address too long, a malformed request) get a
    // short page too.
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        switch (res.status) {
            case 404:
                SendProblem(res, 404, "Not found", "There is no page at this address.");
                break;
            case 414:
                SendProblem(res, 414, "Address too long", "The address is longer than this server takes.");
                break;
            case 413:
                SendProblem(res, 413, "Request too large", "This server takes no request body.");
                break;
            default:
                SendProblem(res, res.status, "Bad request", "The request could not be read.");
                break;
        }
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        try {
            std::rethrow_exception(ep);
        } catch (const StoreUnavailable&) {
            res.set_header("Retry-After", "5");
            SendProblem(res, 503, "Try again later", "The results cannot be stored or read just now.");
        } catch (...) {
            SendProblem(res, 500, "Server error", "Something went wrong on the server.");
        }
    });

    http.Get("/cgi-bin/gameres.pl",
             [this](const httplib::Request& q, httplib::Response& r) { Result(q, r); });
    http.Get("/", [this](const httplib::Request& q, httplib::Response& r) { Board(q, r); });
    http.Get("/api/leaderboard.json",
             [this](const httplib::Request& q, httplib::Response& r) { BoardJson(q, r); });
    http.Get("/cgi-bin/screen.pl/games.shtml",
             [this](const httplib::Request& q, httplib::Response& r) { Games(q, r); });
    http.Get("/play", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/play/"); });
    http.Get("/play/.*", [this](const httplib::Request& q, httplib::Response& r) { Play(q, r); });
}

void ResultsServer::Impl::Result(const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value_count("e") != 1) {
        SendProblem(res, 400, "No result", "The address must carry one result, as e=DIGITS.");
        return;
    }
    const gw::dialogs::DecodedResult result = gw::dialogs::DecodeResult(req.get_param_value("e"));
    if (result.error != gw::dialogs::ResultError::None) {
        SendProblem(res, 400, "Result refused", gw::dialogs::DescribeResultError(result.error));
        return;
    }
    // The game's name field takes no control characters, so a name with one was not typed there.
    for (const char ch : result.name) {
        if (static_cast<unsigned char>(ch) < 0x20) {
            SendProblem(res, 400, "Result refused", "The name holds a control character.");
            return;
        }
    }
    const std::string name = Cp1252ToUtf8(result.name);
    const SubmitOutcome outcome = store.Submit(name, result.totalTime, Now());
    const std::vector<BoardEntry> best = store.Leaderboard(0, kThanksBoard);

    std::string body = "<h1>Gatewarden results</h1>\n<p id=\"thanks\">Thank you, " + EscapeHtml(name) +
                       ": your total is " + std::to_string(result.totalTime) + " seconds, rank " +
                       std::to_string(outcome.rank) + " of " + std::to_string(outcome.names) + ".</p>\n";
    body += "<h2>The best twenty</h2>\n" + BoardTable(best);
    body +=
        "\n<p><a href=\"/\">The whole leaderboard</a> &middot; <a "
        "href=\"/cgi-bin/screen.pl/games.shtml\">The game</a></p>";
    res.set_header("Cache-Control", "no-store");
    SendPage(res, 200, "Gatewarden: your result", body);
}

void ResultsServer::Impl::Board(const httplib::Request& req, httplib::Response& res) {
    std::int64_t page = 1;
    if (!QueryNumber(req, "page", 1, page) || page < 1 || page > 1'000'000) {
        SendProblem(res, 400, "Bad request", "The page must be a whole number from 1.");
        return;
    }
    const std::int64_t offset = (page - 1) * kBoardPage;
    const std::vector<BoardEntry> entries = store.Leaderboard(offset, kBoardPage);
    const std::int64_t names = store.NameCount();

    std::string body =
        "<h1>Gatewarden leaderboard</h1>\n<p>Each player's best total of the ten best times, "
        "lowest first. " +
        std::to_string(names) + (names == 1 ? " name." : " names.") + "</p>\n";
    body += BoardTable(entries);
    body += "\n<p>";
    if (page > 1) body += "<a href=\"/?page=" + std::to_string(page - 1) + "\">Better totals</a> ";
    if (offset + kBoardPage < names)
        body += "<a href=\"/?page=" + std::to_string(page + 1) + "\">Further totals</a> ";
    body += "<a href=\"/cgi-bin/screen.pl/games.shtml\">The game</a></p>";
    res.set_header("Cache-Control", "no-cache");
    SendPage(res, 200, "Gatewarden leaderboard", body);
}

void ResultsServer::Impl::BoardJson(const httplib::Request& req, httplib::Response& res) {
    std::int64_t offset = 0;
    std::int64_t limit = kBoardPage;
    if (!QueryNumber(req, "offset", 0, offset) || !QueryNumber(req, "limit", kBoardPage, limit) ||
        limit > kJsonLimit || offset > 1'000'000'000) {
        res.status = 400;
        res.set_content("{\"error\":\"offset and limit must be whole numbers, limit at most 1000\"}\n",
                        "application/json");
        return;
    }
    const std::vector<BoardEntry> entries = store.Leaderboard(offset, limit);
    const std::int64_t names = store.NameCount();
    std::string json =
        "{\"names\":" + std::to_string(names) + ",\"offset\":" + std::to_string(offset) + ",\"entries\":[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BoardEntry& e = entries[i];
        if (i) json += ',';
        json += "{\"rank\":" + std::to_string(e.rank) + ",\"name\":" + JsonString(e.name) +
                ",\"total\":" + std::to_string(e.total) + ",\"date\":\"" + DateOf(e.when) + "\"}";
    }
    json += "]}\n";
    res.set_header("Cache-Control", "no-cache");
    res.set_content(json, "application/json");
}

void ResultsServer::Impl::Games(const httplib::Request&, httplib::Response& res) {
    std::string body =
        "<h1>Gatewarden</h1>\n"
        "<p>A puzzle game: atoms of two to four colours fly about a field divided into rooms by walls, and "
        "pass from room to room through one hole in every wall. Moving the mouse slides the holes of every "
        "wall at once. A room that holds all the atoms of one colour and no other closes for good; close "
        "as many rooms as there are colours to win the level. Ten levels; the game keeps your best time of "
        "each, and their total can be published here.</p>\n"
        "<ul><li><a href=\"/\">The leaderboard</a></li>";
    if (files.Available()) body += "<li><a href=\"/play/\">Play it in your browser</a></li>";
    body += "</ul>";
    SendPage(res, 200, "Gatewarden", body);
}

void ResultsServer::Impl::Play(const httplib::Request& req, httplib::Response& res) {
    StaticFile file;
    const std::string acceptEncoding = req.get_header_value("Accept-Encoding");
    switch (files.Find(req.path.substr(std::string_view("/play/").size()), acceptEncoding, file)) {
        case StaticFiles::Found:
            // The build's own packed copies go out as they are: a body of known length through a
            // provider, which the HTTP library sends without packing it once more.
            if (!file.encoding.empty()) res.set_header("Content-Encoding", file.encoding);
            if (!file.cacheControl.empty()) res.set_header("Cache-Control", file.cacheControl);
            res.set_header("Vary", "Accept-Encoding");
            if (file.content.empty()) {
                res.set_content("", file.type);
                return;
            }
            {
                auto body = std::make_shared<const std::string>(std::move(file.content));
                res.set_content_provider(
                    body->size(), file.type,
                    [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                        return sink.write(body->data() + offset, length);
                    });
            }
            return;
        case StaticFiles::Refused:
            SendProblem(res, 400, "Bad request", "This address names no file of the game.");
            return;
        case StaticFiles::Missing:
            SendProblem(res, 404, "Not found", "There is no page at this address.");
            return;
    }
}

ResultsServer::ResultsServer(Store& store, ServerOptions options)
    : impl_(std::make_unique<Impl>(store, std::move(options))) {
    impl_->Install();
}

ResultsServer::~ResultsServer() = default;

int ResultsServer::Bind(const std::string& host, int port) {
    int bound = -1;
    if (port == 0) {
        bound = impl_->http.bind_to_any_port(host);
    } else if (impl_->http.bind_to_port(host, port)) {
        bound = port;
    }
    if (bound > 0) impl_->http.RaiseBacklog(1024);
    return bound > 0 ? bound : -1;
}

bool ResultsServer::Run() {
    {
        std::lock_guard lock(impl_->runMutex);
        if (impl_->stopRequested) return true;
        impl_->started = true;
    }
    const bool served = impl_->http.listen_after_bind();
    impl_->finished = true;
    return served;
}

void ResultsServer::Stop() {
    {
        std::lock_guard lock(impl_->runMutex);
        impl_->stopRequested = true;
        if (!impl_->started) return;
    }
    // httplib forgets a stop that comes before its loop has begun, so wait for the loop first.
    while (!impl_->http.is_running() && !impl_->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl_->http.stop();
}

}  // namespace gw::results
