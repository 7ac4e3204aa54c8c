// The results server's routes and pages over Boost.Beast on Asio: a few threads wait on every
// connection at once (epoll), each request's header is read under a deadline and within fixed limits,
// and the routes run on a pool of their own so a store that waits never stalls a socket. Every name
// on every page is HTML-escaped.
#include "Server.h"

#include <utility>  // before Asio, whose headers use std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Multipart.h"
#include "StaticFiles.h"
#include "Text.h"
#include "Verify.h"
#include "resultcode/ResultDecode.h"
#include "rules/Daily.h"
#include "rules/Run.h"

namespace gw::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Also the default `limit` of the JSON board, so a plain request there gives the same names as
// page 1 of the HTML board.
constexpr std::int64_t kBoardPage = 100;   // names on one leaderboard page
// Result prints the table under a heading that says "twenty" in words, so the two must be changed
// together.
constexpr std::int64_t kThanksBoard = 20;  // names under the thank-you line
// A larger limit is refused with 400, not cut down to this. The error text in BoardJson repeats
// the number.
constexpr std::int64_t kJsonLimit = 1000;  // most names one JSON answer holds
// The parser holds at most the request line, the header lines and their line ends; the buffer a
// little more, for the start of a request sent right behind it.
constexpr std::size_t kHeaderLimit = kMaxRequestLine + kMaxHeaderBytes + 2 * kMaxHeaderCount + 4;
// Upload bodies pass through this same buffer piece by piece, so it need not grow with the size of
// an upload.
constexpr std::size_t kBufferLimit = kHeaderLimit + 4096;
// DoStop divides this by kStopPollMs to get its number of waits: 300 / 10 = 30 polls.
constexpr int kStopGraceMs = 300;  // how long Stop lets answers being written finish
// An upload's body: eleven runs of the largest size and their multipart framing.
constexpr std::size_t kMaxUploadBody = kMaxUploadRuns * gw::rules::kMaxRunBytes + 64 * 1024;
// Daily shows no second page, so slower times than these are not listed.
constexpr std::int64_t kDailyList = 100;  // times on a day's listing
constexpr int kStopPollMs = 10;

// Milliseconds since the Unix epoch. Impl::Now falls back to this when the options bring no clock
// of their own.
Millis SystemNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What a route sees of a request: the decoded path, the query's fields, and the few headers used.
struct Request {
    http::verb method = http::verb::get;
    std::string path;
    // A multimap keeps repeated keys, so a route can count them and refuse an address that gives
    // the same field twice.
    std::multimap<std::string, std::string> params;
    std::string acceptEncoding;
    std::string contentType;
    std::string body;  // an upload's
    // The peer's address as the socket reported it; TakeUpload keys its buckets by it.
    asio::ip::address address;

    bool HasParam(const std::string& key) const { return params.count(key) > 0; }
    std::size_t ParamCount(const std::string& key) const { return params.count(key); }
    // An absent field and an empty one both give "", so callers that must tell them apart ask
    // HasParam first. With a repeated key it is not settled which value comes back, hence the
    // ParamCount checks in Upload and Result.
    std::string Param(const std::string& key) const {
        const auto it = params.find(key);
        return it == params.end() ? std::string() : it->second;
    }
};

// A route's answer before it is written.
struct Answer {
    // Routes that succeed may leave this alone, as RunFile and Play do.
    unsigned status = 200;
    // When left empty, Write sends no Content-Type at all, as for the redirect from /play.
    std::string type;
    std::string body;
    // Written in this order and added, not replaced, so setting the same name twice sends two
    // header lines.
    std::vector<std::pair<std::string, std::string>> headers;
    // Set for a request refused before its body was read or whose header failed to parse: what
    // follows on the socket can no longer be taken for the start of a next request.
    bool close = false;

    void Set(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

// The value 0 to 15 of a hex digit in either case, or -1. DecodeUrl relies on the negative result
// to leave a malformed escape alone.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX decoded (anything else kept as it stands); '+' is a space in the query only.
std::string DecodeUrl(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The bound comes first, so the two look-aheads stay inside the text. "%41" has i + 2 = 2
        // < 3 and is decoded; "%4" at the end fails the test and is copied as it stands.
        if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            // For "%41" this is 4 * 16 + 1 = 65, the letter A. The result is not looked at again,
            // so "%2541" becomes "%41" and no further.
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            // Skips the two digits; the loop's own step then passes the '%'.
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Splits first and decodes afterwards, so an escaped "%26" or "%3D" inside a value is data and not
// a separator. "a=1&&b&=x" gives a="1" and b="": empty pairs and pairs without a key are dropped,
// a key without '=' gets an empty value.
void ParseQuery(std::string_view query, std::multimap<std::string, std::string>& params) {
    while (!query.empty()) {
        // find gives npos for the last pair; the min turns that into the rest of the text.
        const std::size_t amp = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, amp);
        // Removes the pair and its '&'. The last pair has no '&', so the count is held to what is
        // left, since remove_prefix beyond the end is undefined.
        query.remove_prefix(std::min(amp + 1, query.size()));
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        // Without '=' eq is npos, and substr then takes the whole pair as the key.
        const std::string_view key = pair.substr(0, eq);
        if (key.empty()) continue;
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        params.emplace(DecodeUrl(key, true), DecodeUrl(value, true));
    }
}

// Kept inline in each page: the policy that SendPage sets allows inline styles and blocks a style
// sheet loaded from an address.
const char kStyle[] =
    "body{font-family:sans-serif;background:#c0c0ff;color:#000064;margin:2em auto;max-width:60em;padding:0 "
    "1em}"
    "table{border-collapse:collapse;background:#fff}td,th{padding:.25em .8em;border:1px solid #99c}"
    "td.n{text-align:right}a{color:#000064}.v{color:#006400;font-weight:bold;white-space:nowrap}"
    "td.d{white-space:nowrap}td.l{font-size:.85em}";

// Escapes the title only. The body goes in as finished HTML, so whoever builds it must already
// have escaped each name and message in it.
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

// Headers that the route set before this call stay; the policy is added to them. Play does not
// come through here when it finds a file, so the game's own files are sent without this policy.
void SendPage(Answer& res, unsigned status, std::string_view title, std::string_view body) {
    res.status = status;
    // The server's own pages run no script and load nothing: a name that slipped past the escaping
    // still could not act.
    res.Set("Content-Security-Policy",
            "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'; "
            "frame-ancestors 'none'");
    res.type = "text/html; charset=utf-8";
    res.body = Page(title, body);
}

// Takes plain text, not HTML. The title is escaped here for the heading, and handed on unescaped
// because Page escapes it again for the title element.
void SendProblem(Answer& res, unsigned status, std::string_view title, std::string_view why) {
    std::string body = "<h1>" + EscapeHtml(title) + "</h1>\n<p>" + EscapeHtml(why) +
                       "</p>\n<p><a href=\"/\">The leaderboard</a></p>";
    SendPage(res, status, title, body);
}

// The body must be finished JSON; texts from outside go through JsonString first. Daily and
// BoardJson fill the answer themselves when they succeed, because they send "no-cache" where this
// sends "no-store".
void SendJson(Answer& res, unsigned status, std::string body) {
    res.status = status;
    res.type = "application/json";
    res.Set("Cache-Control", "no-store");
    res.body = std::move(body);
}

// The page's address with the run's address inside it, which RunFile serves. The id is a plain
// number, so the result needs no escaping in HTML or JSON.
std::string WatchLink(std::int64_t runId) { return "/play/?watch=/api/runs/" + std::to_string(runId); }

// "12.345 s" of a level time in milliseconds.
std::string Seconds(std::int32_t ms) {
    // 12345 gives 12 and 345, so "12.345 s"; the %03d keeps 12005 as "12.005 s". The longest
    // 32-bit time, "2147483.647 s", fits the buffer easily.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d.%03d s", ms / 1000, ms % 1000);
    return buffer;
}

// The level times of a verified total, each a link that plays its run.
std::string LevelLinks(const BoardEntry& e) {
    std::string html;
    for (const LevelRun& run : e.levels) {
        if (!html.empty()) html += ' ';
        // The time is cut to whole seconds, not rounded: a run of 12999 ms on level 3 shows as "3:
        // 12".
        html += "<a href=\"" + WatchLink(run.runId) + "\" title=\"Watch level " + std::to_string(run.level) +
                "\">" + std::to_string(run.level) + ": " + std::to_string(run.levelTimeMs / 1000) + "</a>";
    }
    return html;
}

// Ranks come from the entries and not from the row number, so a later page of the board goes on
// counting where the store says.
std::string BoardTable(const std::vector<BoardEntry>& entries) {
    if (entries.empty()) return "<p>No results yet.</p>";
    std::string html =
        "<table><tr><th>Rank</th><th>Name</th><th>Total (seconds)</th><th>Date</th><th>Verified level "
        "times</th></tr>\n";
    for (const BoardEntry& e : entries) {
        html +=
            "<tr><td class=\"n\">" + std::to_string(e.rank) + "</td><td>" + EscapeHtml(e.name) +
            "</td><td class=\"n\">" + std::to_string(e.total) +
            (e.verified ? " <span class=\"v\" title=\"verified by replay\">&#10003; verified</span>" : "") +
            "</td><td class=\"d\">" + DateOf(e.when) + "</td><td class=\"l\">" +
            (e.verified ? LevelLinks(e) : "") + "</td></tr>\n";
    }
    html += "</table>";
    return html;
}

// A whole number from the query, or `fallback` when absent; false when present but not a number.
bool QueryNumber(const Request& req, const char* key, std::int64_t fallback, std::int64_t& value) {
    // Set before parsing, because from_chars leaves its target untouched when it finds no number.
    value = fallback;
    if (!req.HasParam(key)) return true;
    const std::string text = req.Param(key);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "12x" stops early, "" is no number, and one too large for 64
    // bits gives an error. "-1" parses but fails the last test, so callers can count on a value of
    // at least 0 after true.
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Reads a request's header and nothing more, keeping only what the routes use. It refuses a request
// line over kMaxRequestLine, more than kMaxHeaderCount header lines or more than kMaxHeaderBytes of
// them as soon as it sees them, so no request holds more than these few kilobytes.
class RequestHead final : public http::basic_parser<true> {
public:
    // Which check ended the read. The parser's error code is the same for both, and OnHead needs
    // the difference to answer 414 or 431.
    enum class Limit { None, Line, Headers };

    // The parser's own limit is the backstop for a header it gives up on before one of the
    // callbacks below has set `limit`; WhichLimit then judges by the buffered bytes.
    RequestHead() {
        header_limit(static_cast<std::uint32_t>(kHeaderLimit));
        // The parser holds a declared length to this as soon as the header is read.
        body_limit(kMaxUploadBody);
    }

    Limit limit = Limit::None;
    http::verb method = http::verb::unknown;
    // Major times ten plus minor, as Beast counts it: 11 is HTTP/1.1.
    unsigned version = 11;
    // Path and query still encoded; OnHead and Dispatch both cut it at the first '?' and decode
    // the path in the same way.
    std::string target;
    std::string acceptEncoding;
    std::string contentType;
    bool expectContinue = false;
    // Set before the body is read: the body is kept, up to the parser's body limit.
    bool keepBody = false;
    std::string body;

private:
    void on_request_impl(http::verb verb, beast::string_view methodText, beast::string_view t, int v,
                         beast::error_code& ec) override {
        // The 10 is the two spaces and "HTTP/1.1". "GET /play/ HTTP/1.1" gives 3 + 6 + 10 = 19,
        // the length of the line without its line end.
        if (methodText.size() + t.size() + 10 > kMaxRequestLine) {
            // Recorded beside the error, which makes the parser stop and reaches OnHead as the
            // result of the read.
            limit = Limit::Line;
            ec = http::error::header_limit;
            return;
        }
        method = verb;
        version = static_cast<unsigned>(v);
        // Copied, because the views point into the connection's read buffer, whose bytes are given
        // up once the header is parsed.
        target.assign(t.data(), t.size());
    }
    // The base class requires it, but a request parser does not call it.
    void on_response_impl(int, beast::string_view, int, beast::error_code&) override {}
    void on_field_impl(http::field name, beast::string_view nameText, beast::string_view value,
                       beast::error_code& ec) override {
        ++fields_;
        // The 4 is the colon, the space and the line end: "Host: a" counts 4 + 1 + 4 = 9 bytes.
        fieldBytes_ += nameText.size() + value.size() + 4;
        // Exactly the maximum still passes; the first line beyond it ends the read.
        if (fields_ > kMaxHeaderCount || fieldBytes_ > kMaxHeaderBytes) {
            limit = Limit::Headers;
            ec = http::error::header_limit;
            return;
        }
        if (name == http::field::accept_encoding) {
            // Several Accept-Encoding lines mean the same as one line with a comma-separated list,
            // so they are joined.
            if (!acceptEncoding.empty()) acceptEncoding += ", ";
            acceptEncoding.append(value.data(), value.size());
        } else if (name == http::field::content_type) {
            // A repeated Content-Type replaces the earlier one.
            contentType.assign(value.data(), value.size());
        } else if (name == http::field::expect) {
            expectContinue = beast::iequals(value, "100-continue");
        }
    }
    void on_header_impl(beast::error_code&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>&, beast::error_code&) override {}
    // Returns the full size even when the piece is dropped: the number tells the parser how much
    // was consumed. With keepBody set, `body` grows piece by piece until the body limit stops the
    // read.
    std::size_t on_body_impl(beast::string_view piece, beast::error_code&) override {
        if (keepBody) body.append(piece.data(), piece.size());
        return piece.size();
    }
    void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) override {}
    // The same for a body sent in chunks; here the pieces arrive without their chunk headers, so
    // `body` ends up the same either way.
    std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view piece, beast::error_code&) override {
        if (keepBody) body.append(piece.data(), piece.size());
        return piece.size();
    }
    void on_finish_impl(beast::error_code&) override {}

    std::size_t fields_ = 0;
    std::size_t fieldBytes_ = 0;
};

// Impl's map needs only the name of the type; the class itself comes after Impl because it uses
// Impl's members.
class Session;

}  // namespace

struct ResultsServer::Impl {
    // Members are built in the order of their declaration, so `options` is filled from `o` first
    // and everything after it must read `options`, since `o` has been moved from.
    // hardware_concurrency may return 0, so the outer max still gives one replay thread.
    Impl(Store& s, ServerOptions o)
        : store(s),
          options(std::move(o)),
          files(options.webRoot),
          ioc(std::max(1, options.ioThreads)),
          acceptStrand(asio::make_strand(ioc)),
          acceptor(acceptStrand),
          retry(acceptStrand),
          workers(static_cast<std::size_t>(std::max(2, options.threads))),
          replayers(static_cast<std::size_t>(std::max(
              1, options.replayThreads > 0 ? options.replayThreads
                                           : static_cast<int>(std::thread::hardware_concurrency())))) {}

    // Not owned: it must outlive the server. Routes run on at least two threads, so it is called
    // from several threads at once.
    Store& store;
    ServerOptions options;
    // A clock in the options replaces the system's for the result dates and the daily challenge.
    // The upload buckets and the timeouts do not use it.
    Millis Now() const { return options.clock ? options.clock() : SystemNow(); }
    StaticFiles files;
    // Atomic because Stop sets it from whatever thread calls it, while the accept strand, every
    // connection's strand and Run read it.
    std::atomic<bool> stopping{false};

    // Open connections, by address, for the caps and for Stop. Before the loop, which may still hold
    // connections when it is destroyed.
    std::mutex sessionsMutex;
    // Weak, so that the map keeps no connection alive. The raw pointer is the key because ~Session
    // must remove its entry at a time when its weak pointer has already expired.
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    // Open connections of each address. An entry goes when its count falls to 0, so the map holds
    // no more addresses than are connected.
    std::map<asio::ip::address, int> perAddress;

    asio::io_context ioc;
    asio::strand<asio::io_context::executor_type> acceptStrand;  // the acceptor's steps, and Stop's
    // Built on acceptStrand, so its completion handlers run there and cannot overlap with DoStop
    // closing it.
    tcp::acceptor acceptor;
    asio::steady_timer retry;  // a new accept after the process ran out of descriptors; Stop's wait
    // Threads that may block: a route waits here for the store and for replays, while the loop's
    // threads go on serving the sockets.
    asio::thread_pool workers;
    // Replays uploaded runs: the routes hand them over and wait, so no thread that reads, writes or
    // routes a request ever runs the rules.
    asio::thread_pool replayers;

    // Uploads each address may still send: a bucket that refills at options.uploadsPerMinute.
    struct Bucket {
        // Fractional, because the bucket refills by the second: at 30 uploads a minute it gains
        // 0.5 each second.
        double tokens = 0;
        // When `tokens` was last brought up to date. The steady clock is used so that setting the
        // system's time neither fills nor empties a bucket.
        std::chrono::steady_clock::time_point last;
    };
    std::mutex bucketsMutex;
    std::map<asio::ip::address, Bucket> buckets;

    void Accept();
    void DoStop();
    void AwaitLast(int polls);  // closes what is still open after `polls` more waits
    // True takes a place for the address, and it must be given back by exactly one Leave, which
    // ~Session makes.
    bool Admit(const asio::ip::address& address);
    void Leave(Session* session, const asio::ip::address& address);

    Answer Route(const Request& req);
    void Result(const Request& req, Answer& res);
    void Board(const Request& req, Answer& res);
    void BoardJson(const Request& req, Answer& res);
    void Games(const Request& req, Answer& res);
    void Play(const Request& req, Answer& res);
    // `day` is empty for an ordinary upload and the date from the address for a daily one.
    void Upload(const Request& req, Answer& res, const std::string& day);
    void RunFile(const Request& req, Answer& res);
    void Daily(const Request& req, Answer& res, bool json);
    // `retryAfter` is set only when the answer is false.
    bool TakeUpload(const asio::ip::address& address, int& retryAfter);
    std::vector<UploadedRun> Verify(std::vector<std::pair<std::string, std::string>> files,
                                    const RunClaim& shared);
};

namespace {

// One connection: read a header, hand the request to the route pool, write the answer, and again
// while the client keeps the connection. Its strand keeps its own steps in order.
class Session : public std::enable_shared_from_this<Session> {
public:
    // The caller must have had a true from Admit for this address, since the destructor gives that
    // place back.
    Session(ResultsServer::Impl& server, tcp::socket socket, asio::ip::address address)
        : server_(server), stream_(std::move(socket)), address_(std::move(address)), buffer_(kBufferLimit) {}
    // Runs when the last handler holding the session lets go, on whichever thread that is, so
    // Leave takes the lock itself. For the same reason the last reference must never be dropped
    // while sessionsMutex is held: that would lock it twice.
    ~Session() { server_.Leave(this, address_); }

    // Apart from the constructor because shared_from_this works only once a shared_ptr owns the
    // object.
    void Start() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadHead(); });
    }

    // From Stop: a connection waiting for a request (or lingering after its last answer) closes now,
    // one being answered after its answer, or `evenWriting` also while its answer is being written.
    void Shut(bool evenWriting) {
        // Runs on the connection's own strand, since reading_, discard_ and the socket are used
        // there without a lock.
        asio::dispatch(stream_.get_executor(), [self = shared_from_this(), evenWriting] {
            // When neither flag is set a route is at work or something is being written, and the
            // socket is left open. Write sees `stopping` later and makes that answer the last one.
            if (evenWriting || self->reading_ || self->discard_) {
                beast::error_code ignored;
                // Closing makes the pending read or write complete with an error; its handler then
                // ends, and with it the last reference to the session.
                self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
                self->stream_.socket().close(ignored);
            }
        });
    }

private:
    void ReadHead() {
        // Also reached after each answer, so a connection kept open takes no further request once
        // the server is stopping.
        if (server_.stopping) return Close();
        // A Beast parser serves one message, so each request gets a new one. buffer_ is kept,
        // because it may already hold the start of the next request.
        head_.emplace();
        reading_ = true;
        // One deadline for the whole header, however many reads it takes, so a client sending a
        // byte at a time gains no time. It also bounds how long an idle connection is kept between
        // requests.
        stream_.expires_after(std::chrono::milliseconds(server_.options.timeoutMs));
        http::async_read_header(stream_, buffer_, *head_,
                                beast::bind_front_handler(&Session::OnHead, shared_from_this()));
    }

    void OnHead(beast::error_code ec, std::size_t) {
        reading_ = false;
        // The client has gone, took too long, or Shut closed the socket: there is nobody to
        // answer, so nothing is written.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            ec == asio::error::eof || ec == asio::error::bad_descriptor || server_.stopping) {
            return Close();
        }
        if (ec) {
            Answer res;
            res.close = true;
            // Either limit may strike first: the parser's count of header bytes or the buffer's
            // full size. Both mean the header is too large.
            if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
                if (WhichLimit() == RequestHead::Limit::Line)
                    SendProblem(res, 414, "Address too long",
                                "The address is longer than this server takes.");
                else
                    SendProblem(res, 431, "Request too large",
                                "The request's header lines are more than this server takes.");
            } else if (ec == http::error::body_limit) {
                SendJson(res, 413, "{\"error\":\"the upload is larger than 11 runs of 1 MiB\"}\n");
            } else {
                SendProblem(res, 400, "Bad request", "The request could not be read.");
            }
            // Goes out with the version kept from the connection's previous request, or with
            // HTTP/1.1 on a new one, since no usable header was read.
            return Write(std::move(res), false);
        }
        // Version and keep-alive are copied out now because Dispatch drops the parser long before
        // Write needs them.
        head_version_ = head_->version;
        keepAlive_ = head_->keep_alive();
        const bool head = head_->method == http::verb::head;
        // Only an upload carries a body; it is read whole (within its limit) before it is routed.
        const auto length = head_->content_length();
        // A chunked body declares no length, so it counts as a body whatever its size.
        // "Content-Length: 0" does not, and goes straight to Dispatch.
        const bool hasBody = head_->chunked() || (length && *length != 0);
        if (hasBody) {
            const std::string& target = head_->target;
            // Decoded just as Dispatch does it, so the path judged here is the one Route will see.
            // Without a '?' find gives npos and substr takes the whole target.
            const std::string path = DecodeUrl(std::string_view(target).substr(0, target.find('?')), false);
            // Refused without reading the body; Linger drops what the client still sends of it.
            if (head_->method != http::verb::post || !IsUploadPath(path)) {
                Answer res;
                res.close = true;
                SendProblem(res, 400, "Bad request", "This address takes no request body.");
                return Write(std::move(res), head);
            }
            // Checked before "100 Continue" goes out, so a client that asks first never sends the
            // body. A chunked body that grows too large is caught in ReadBody instead.
            if (length && *length > kMaxUploadBody) {
                Answer res;
                res.close = true;
                SendJson(res, 413, "{\"error\":\"the upload is larger than 11 runs of 1 MiB\"}\n");
                return Write(std::move(res), false);
            }
            head_->keepBody = true;
            if (head_->expectContinue) {
                // The client waits for this before it sends the body.
                static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                // The text is static because the write goes on after this function returns. The 1
                // taken off is the string's terminating zero, which must not be sent.
                asio::async_write(stream_, asio::buffer(kContinue, sizeof kContinue - 1),
                                  [self = shared_from_this()](beast::error_code ec2, std::size_t) {
                                      if (ec2) return self->Close();
                                      self->ReadBody();
                                  });
                return;
            }
            return ReadBody();
        }
        Dispatch(head);
    }

    // Must accept the same paths as `upload` in Route: a path missing here has its body refused
    // with 400 before any route sees it.
    static bool IsUploadPath(const std::string& path) {
        return path == "/api/runs" || path.starts_with("/api/daily/");
    }

    void ReadBody() {
        // While this is set Shut may close the connection: an upload still arriving is abandoned
        // on a stop.
        reading_ = true;
        // A fresh deadline, for the whole body and not for each piece. An upload that has not
        // arrived within timeoutMs is dropped without an answer.
        stream_.expires_after(std::chrono::milliseconds(server_.options.timeoutMs));
        // Goes on with the same parser, beginning with any part of the body that came along with
        // the header in buffer_.
        http::async_read(
            stream_, buffer_, *head_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
                self->reading_ = false;
                if (ec == http::error::body_limit) {
                    Answer res;
                    res.close = true;
                    SendJson(res, 413, "{\"error\":\"the upload is larger than 11 runs of 1 MiB\"}\n");
                    return self->Write(std::move(res), false);
                }
                if (ec || self->server_.stopping) return self->Close();
                // Only a POST gets here, so the answer is written with its body.
                self->Dispatch(false);
            });
    }

    // Moves everything the route needs into a Request of its own, so the pool's thread touches
    // neither the parser nor the buffer. No read is pending while the route runs, so requests on
    // one connection are answered one at a time and in order.
    void Dispatch(bool head) {
        Request req;
        req.method = head_->method;
        const std::string& target = head_->target;
        const std::size_t question = target.find('?');
        req.path = DecodeUrl(std::string_view(target).substr(0, question), false);
        if (question != std::string::npos)
            ParseQuery(std::string_view(target).substr(question + 1), req.params);
        req.acceptEncoding = std::move(head_->acceptEncoding);
        req.contentType = std::move(head_->contentType);
        req.body = std::move(head_->body);
        req.address = address_;
        // `target` refers into the parser and must not be used after this line. The parser's
        // memory is free again while the route waits.
        head_.reset();

        // The route may wait for the store; the work guard keeps the loop alive until the answer is
        // back on this connection's strand.
        asio::post(server_.workers, [self = shared_from_this(), req = std::move(req), head,
                                     guard = asio::make_work_guard(server_.ioc)]() mutable {
            Answer res = self->server_.Route(req);
            // Posted back because the stream and answer_ belong to the strand. Moving `self` along
            // keeps the session alive between the pool and the strand.
            asio::post(self->stream_.get_executor(),
                       [self, head, res = std::move(res)]() mutable { self->Write(std::move(res), head); });
        });
    }

    // Tells a line too long from too many header lines once the parser gave up on a whole header.
    RequestHead::Limit WhichLimit() const {
        // A check in the parser's callbacks has already named the limit. Otherwise the parser or
        // the buffer gave up first, and only the received bytes can tell.
        if (head_ && head_->limit != RequestHead::Limit::None) return head_->limit;
        const auto data = buffer_.cdata();
        const std::string_view seen(static_cast<const char*>(data.data()), data.size());
        const std::size_t lineEnd = seen.find("\r\n");
        // No line end in what was received, or one beyond the maximum, means the request line was
        // too long. A first line that ended in time leaves the header lines as the cause.
        return lineEnd == std::string_view::npos || lineEnd > kMaxRequestLine ? RequestHead::Limit::Line
                                                                              : RequestHead::Limit::Headers;
    }

    // Must run on the strand with no other write pending: answer_ is a member because async_write
    // refers to it until OnWrite.
    void Write(Answer res, bool head) {
        // `stopping` is read again here, so an answer that was being prepared when Stop came tells
        // the client that the connection ends.
        const bool close = res.close || !keepAlive_ || server_.stopping;
        answer_ = {};
        // Before keep_alive below, which chooses the Connection header by version: HTTP/1.1 has to
        // name "close", HTTP/1.0 has to name "keep-alive".
        answer_.version(head_version_);
        answer_.result(res.status);
        answer_.set("X-Content-Type-Options", "nosniff");
        answer_.set("Referrer-Policy", "no-referrer");
        // insert adds a line where set would replace one, so repeated names from a route all go
        // out.
        for (auto& [name, value] : res.headers) answer_.insert(name, value);
        if (!res.type.empty()) answer_.set(http::field::content_type, res.type);
        answer_.body() = std::move(res.body);
        answer_.keep_alive(!close);
        // Sets Content-Length from the body, so it must come after the body is in place and before
        // HEAD clears it.
        answer_.prepare_payload();
        // HEAD: the header that GET would give, without the body.
        if (head) answer_.body().clear();
        // The route's Answer is gone by the time the write ends, so the decision is kept for
        // OnWrite.
        closeAfter_ = close;
        // A client that does not take its answer in this time loses the connection.
        stream_.expires_after(std::chrono::milliseconds(server_.options.timeoutMs));
        http::async_write(stream_, answer_, beast::bind_front_handler(&Session::OnWrite, shared_from_this()));
    }

    void OnWrite(beast::error_code ec, std::size_t) {
        // Frees the body at once; an idle connection would otherwise hold its last answer until
        // the next one.
        answer_ = {};
        if (ec) return Close();
        if (closeAfter_) return Linger();
        ReadHead();
    }

    // After the last answer: the sending side is shut, and what the client still sends (the rest of
    // a refused request) is read and dropped for a moment before closing, since closing a socket with
    // unread input resets the connection and the client could lose the answer.
    void Linger() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Unread input is of no more use, and the buffer's memory goes back before the wait.
        buffer_.clear();
        buffer_.shrink_to_fit();
        // Besides being the space to read into, its presence tells Shut that the connection is
        // lingering and may be closed.
        discard_ = std::make_unique<char[]>(kDiscardChunk);
        // Set once for the whole of Linger; DropInput does not renew it, so a client that keeps
        // sending is cut off after at most kLingerMs.
        stream_.expires_after(std::chrono::milliseconds(std::min(server_.options.timeoutMs, kLingerMs)));
        DropInput();
    }
    void DropInput() {
        stream_.async_read_some(asio::buffer(discard_.get(), kDiscardChunk),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->dropped_ += n;
                                    // Ends when the client closes its side, the deadline passes,
                                    // more than 4 MiB were dropped, or the server stops.
                                    if (ec || self->dropped_ > kMaxDiscard || self->server_.stopping)
                                        return self->Close();
                                    self->DropInput();
                                });
    }

    // Closes only the socket. The object lives until the handlers that hold it have finished, and
    // ~Session then frees its place.
    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.socket().close(ignored);
    }

    ResultsServer::Impl& server_;
    // Carries the strand that Accept gave the socket, so its completions run on that strand, and
    // applies the deadlines set with expires_after.
    beast::tcp_stream stream_;
    asio::ip::address address_;
    // Flat, so its content is one contiguous piece that WhichLimit can search as a single text. It
    // lasts across requests, and its limit is fixed in the constructor.
    beast::flat_buffer buffer_;
    // Filled from ReadHead until Dispatch; empty while a route runs and an answer is written.
    std::optional<RequestHead> head_;
    http::response<http::string_body> answer_;
    unsigned head_version_ = 11;
    bool keepAlive_ = false;
    bool closeAfter_ = false;
    std::unique_ptr<char[]> discard_;  // only while lingering
    // Bytes thrown away while lingering, held against kMaxDiscard.
    std::size_t dropped_ = 0;
    static constexpr std::size_t kDiscardChunk = 4 * 1024;
    static constexpr std::size_t kMaxDiscard = 4 * 1024 * 1024;
    static constexpr int kLingerMs = 2000;
    // True while a header or body read is pending. Used only on the strand, so it needs no atomic.
    bool reading_ = false;
};

}  // namespace

bool ResultsServer::Impl::Admit(const asio::ip::address& address) {
    std::lock_guard lock(sessionsMutex);
    // A session is entered in the map only after this returns, but Accept does both in one step on
    // its strand, so no second connection slips in between.
    if (static_cast<int>(sessions.size()) >= options.maxConnections) return false;
    // The lookup creates an entry of 0 for a new address. With maxPerAddress at 0 that entry is
    // refused at once, and the erase below removes it again.
    int& count = perAddress[address];
    if (count >= options.maxPerAddress) {
        if (count == 0) perAddress.erase(address);
        return false;
    }
    ++count;
    return true;
}

void ResultsServer::Impl::Leave(Session* session, const asio::ip::address& address) {
    std::lock_guard lock(sessionsMutex);
    sessions.erase(session);
    const auto it = perAddress.find(address);
    // Drops the address with its last connection, the counterpart of the entry that Admit made.
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
}

void ResultsServer::Impl::Accept() {
    // Each connection gets a strand of its own, so different connections run in parallel while the
    // steps of one do not. One accept is pending at a time; the handler starts the next.
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        // DoStop closed the acceptor: returning without a new accept lets the loop run out of
        // work.
        if (stopping || !acceptor.is_open()) return;
        if (ec) {
            // Out of descriptors or memory for a moment: try again shortly rather than spin.
            retry.expires_after(std::chrono::milliseconds(50));
            retry.async_wait([this](beast::error_code) {
                // The wait's own error is ignored: when DoStop cancels it, `stopping` is already
                // set and no accept follows.
                if (!stopping) Accept();
            });
            return;
        }
        beast::error_code addressError;
        // Fails when the client has gone between connecting and this line; such a socket is closed
        // below without taking a place.
        const tcp::endpoint peer = socket.remote_endpoint(addressError);
        if (addressError || !Admit(peer.address())) {
            // Over a cap: closed at once, so one client cannot hold every descriptor.
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            // Small answers go out at once instead of waiting to fill a packet. A failure is
            // ignored, since the connection works without it.
            socket.set_option(tcp::no_delay(true), addressError);
            auto session = std::make_shared<Session>(*this, std::move(socket), peer.address());
            {
                // Entered before Start and on the accept strand, where DoStop runs too, so a stop
                // finds every connection that was admitted.
                std::lock_guard lock(sessionsMutex);
                sessions.emplace(session.get(), session);
            }
            session->Start();
        }
        Accept();
    });
}

// Runs on acceptStrand. The flag comes first: the handlers that closing and cancelling set off
// test it, and would otherwise accept again.
void ResultsServer::Impl::DoStop() {
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    retry.cancel();
    // Strong references collected under the lock and released after it. Letting the last one go
    // inside the lock would call Leave, which takes the same mutex.
    std::vector<std::shared_ptr<Session>> open;
    {
        std::lock_guard lock(sessionsMutex);
        for (auto& [raw, weak] : sessions)
            if (auto s = weak.lock()) open.push_back(std::move(s));
    }
    for (auto& s : open) s->Shut(false);
    // An answer the client does not take within a moment is not waited for: the stop is prompt even
    // with slow readers.
    AwaitLast(kStopGraceMs / kStopPollMs);
}

// Looks every kStopPollMs whether sessions remain, `polls` more times, then closes them by force.
// Uses the accept timer, which is free by now because no new accept is started while stopping.
void ResultsServer::Impl::AwaitLast(int polls) {
    std::vector<std::shared_ptr<Session>> left;
    {
        std::lock_guard lock(sessionsMutex);
        for (auto& [raw, weak] : sessions)
            if (auto s = weak.lock()) left.push_back(std::move(s));
    }
    // No new wait is set, so the loop has nothing left from here and Run can return.
    if (left.empty()) return;
    if (polls <= 0) {
        // Also cuts connections in the middle of an answer. One whose route is still running finds
        // its socket closed when it comes to write.
        for (auto& s : left) s->Shut(true);
        return;
    }
    retry.expires_after(std::chrono::milliseconds(kStopPollMs));
    retry.async_wait([this, polls](beast::error_code ec) {
        if (!ec) AwaitLast(polls - 1);
    });
}

// Runs on the route pool, several at a time. Everything thrown below is turned into an answer
// here, since an exception leaving a pool task would end the process. Paths are compared after
// decoding.
Answer ResultsServer::Impl::Route(const Request& req) {
    Answer res;
    try {
        const bool read = req.method == http::verb::get || req.method == http::verb::head;
        // The same test as Session::IsUploadPath, which has already let the body in; keep the two
        // alike.
        const bool upload = req.path == "/api/runs" || req.path.starts_with("/api/daily/");
        if (req.method == http::verb::post && upload) {
            // 11 is the length of "/api/daily/", so "/api/daily/2024-05-01" passes "2024-05-01".
            // An empty day marks an ordinary upload.
            Upload(req, res, req.path == "/api/runs" ? std::string() : req.path.substr(11));
        } else if (!read) {
            SendProblem(res, req.method == http::verb::unknown ? 400 : 404,
                        req.method == http::verb::unknown ? "Bad request" : "Not found",
                        req.method == http::verb::unknown ? "The request could not be read."
                                                          : "There is no page at this address.");
        } else if (req.path == "/cgi-bin/gameres.pl") {
            if (req.method == http::verb::head) {
                // Only GET stores a result: a HEAD (a link checker, a preview) must not count as one.
                res.Set("Allow", "GET");
                SendProblem(res, 405, "Method not allowed", "The results script takes a result by GET only.");
            } else {
                Result(req, res);
            }
        } else if (req.path == "/") {
            Board(req, res);
        } else if (req.path == "/api/leaderboard.json") {
            BoardJson(req, res);
        } else if (req.path.starts_with("/api/runs/")) {
            RunFile(req, res);
        } else if (req.path.starts_with("/api/daily/")) {
            // GET on the address that POST uploads to: the same day's listing, as JSON.
            Daily(req, res, true);
        } else if (req.path.starts_with("/daily/")) {
            Daily(req, res, false);
        } else if (req.path == "/cgi-bin/screen.pl/games.shtml") {
            Games(req, res);
        } else if (req.path == "/play") {
            res.status = 302;
            res.Set("Location", "/play/");
        } else if (req.path.starts_with("/play/")) {
            Play(req, res);
        } else {
            SendProblem(res, 404, "Not found", "There is no page at this address.");
        }
    } catch (const StoreUnavailable&) {
        // Starts afresh, so no header that the route had set, such as a cache time, goes out with
        // the error. Retry-After is set after this for the same reason.
        res = {};
        res.Set("Retry-After", "5");
        SendProblem(res, 503, "Try again later", "The results cannot be stored or read just now.");
    } catch (...) {
        res = {};
        SendProblem(res, 500, "Server error", "Something went wrong on the server.");
    }
    return res;
}

// A token bucket for each address: it holds at most uploadsPerMinute, starts full, and each upload
// takes one. A client may send that many at once and after that at the steady rate. An option of 0
// or less switches the limit off.
bool ResultsServer::Impl::TakeUpload(const asio::ip::address& address, int& retryAfter) {
    if (options.uploadsPerMinute <= 0) return true;
    const double capacity = options.uploadsPerMinute;
    const double perSecond = capacity / 60.0;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(bucketsMutex);
    // Buckets that filled up again are the same as none: dropped when many are kept.
    if (buckets.size() > 100'000) {
        for (auto it = buckets.begin(); it != buckets.end();) {
            const double seconds = std::chrono::duration<double>(now - it->second.last).count();
            // Counts what the bucket would hold by now without storing it. A full one can go,
            // because a new bucket starts full as well. The sweep keeps the map from growing with
            // every address ever seen.
            it = it->second.tokens + seconds * perSecond >= capacity ? buckets.erase(it) : std::next(it);
        }
    }
    // Leaves an existing bucket untouched; only a new address gets this full one.
    auto [it, fresh] = buckets.try_emplace(address, Bucket{capacity, now});
    Bucket& bucket = it->second;
    if (!fresh) {
        const double seconds = std::chrono::duration<double>(now - bucket.last).count();
        // Refills for the time passed and holds it at the capacity, so a long pause does not save
        // up more than one minute's uploads.
        bucket.tokens = std::min(capacity, bucket.tokens + seconds * perSecond);
        bucket.last = now;
    }
    if (bucket.tokens < 1.0) {
        // The seconds until one whole token is there, rounded up and at least 1. At 30 a minute
        // perSecond is 0.5; with 0.25 tokens left it is 0.75 / 0.5 = 1.5, cut to 1, plus 1 = 2. A
        // refused try costs nothing.
        retryAfter = static_cast<int>((1.0 - bucket.tokens) / perSecond) + 1;
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

// Hands each run to the replay pool and blocks the route's thread until all are judged. The runs
// are replayed in parallel but come back in the order of the files, because the futures are read
// in that order.
std::vector<UploadedRun> ResultsServer::Impl::Verify(std::vector<std::pair<std::string, std::string>> files,
                                                     const RunClaim& shared) {
    std::vector<std::future<UploadedRun>> verdicts;
    for (auto& [part, bytes] : files) {
        // A copy for each file, so the level read from one part's name does not carry over to the
        // next.
        RunClaim claim = shared;
        // A part named level-NN (or a file level-NN.gwrun) must be a run of that level.
        if (claim.level == 0 && part.size() >= 8 && part.starts_with("level-") &&
            std::isdigit(static_cast<unsigned char>(part[6])) &&
            std::isdigit(static_cast<unsigned char>(part[7])))
            claim.level = (part[6] - '0') * 10 + (part[7] - '0');
        auto verdict = std::make_shared<std::promise<UploadedRun>>();
        verdicts.push_back(verdict->get_future());
        // The task owns all it uses, so it can still finish when Verify has left early because
        // another run threw. `bytes` is moved out, so the file's content is gone from `files`
        // afterwards.
        asio::post(replayers, [verdict, bytes = std::move(bytes), claim, part = part] {
            try {
                UploadedRun run = VerifyRun(bytes, claim);
                run.part = part;
                verdict->set_value(std::move(run));
            } catch (...) {
                // Carried to get() below, which throws it on the route's thread, where Route turns
                // it into a 500 or 503.
                verdict->set_exception(std::current_exception());
            }
        });
    }
    std::vector<UploadedRun> runs;
    for (auto& v : verdicts) runs.push_back(v.get());
    return runs;
}

// Checks run from cheap to costly, and the address pays a token only after the form of the upload
// has passed, just before the replay. A run that fails verification is no error: the answer is
// still 200 and names the reason.
void ResultsServer::Impl::Upload(const Request& req, Answer& res, const std::string& day) {
    RunClaim claim;
    if (!day.empty()) {
        gw::rules::DailyChallenge challenge;
        // The day a challenge is played may still be yesterday for the server, or already tomorrow.
        const std::int64_t today = gw::rules::DailyForTime(Now()).dayNumber;
        // One day either side: with today as day 100, days 99 to 101 are taken. `challenge` is
        // read only after DailyForDate has accepted the date.
        if (!gw::rules::DailyForDate(day, challenge) || challenge.dayNumber > today + 1 ||
            challenge.dayNumber < today - 1) {
            SendJson(res, 400,
                     "{\"error\":\"a daily challenge is taken for yesterday, today or tomorrow (UTC), as "
                     "YYYY-MM-DD\"}\n");
            return;
        }
        // The run must be of the day's level and from its starting state, so a run of any other
        // game does not count for the day.
        claim.level = challenge.level;
        claim.randomState = challenge.randomState;
    }
    // Param would pick one of several names without saying which.
    if (req.ParamCount("name") > 1) {
        SendJson(res, 400, "{\"error\":\"one name at most\"}\n");
        return;
    }
    // The name as the result address carries it: the game's Windows-1252 bytes.
    std::string rawName = req.HasParam("name") ? req.Param("name") : std::string("Anonymous");
    // "name=" without a value is treated like no name at all.
    if (rawName.empty()) rawName = "Anonymous";
    if (rawName.size() > 20'000) {
        SendJson(res, 400, "{\"error\":\"the name is too long\"}\n");
        return;
    }
    for (const char ch : rawName) {
        // The cast matters: where char is signed, Windows-1252 letters from 0x80 up are negative
        // and would be taken for control characters.
        if (static_cast<unsigned char>(ch) < 0x20) {
            SendJson(res, 400, "{\"error\":\"the name holds a control character\"}\n");
            return;
        }
    }
    std::vector<std::pair<std::string, std::string>> files;
    const std::string boundary = MultipartBoundary(req.contentType);
    // Without a boundary the body is no form, and the whole of it is taken as one run.
    if (!boundary.empty()) {
        std::vector<FormPart> parts;
        std::string why;
        if (!ParseMultipart(req.body, boundary, kMaxUploadRuns, parts, why)) {
            // The status depends on the wording of ParseMultipart's message: one that begins with
            // "more than" is a matter of size and gets 413. Changing that text changes the status.
            SendJson(res, why.starts_with("more than") ? 413 : 400, "{\"error\":" + JsonString(why) + "}\n");
            return;
        }
        for (FormPart& part : parts)
            files.emplace_back(part.name.empty() ? part.filename : part.name, std::move(part.content));
    } else {
        std::string part;
        if (req.HasParam("level")) {
            std::int64_t level = 0;
            if (!QueryNumber(req, "level", 0, level) || level < 1 || level > 10) {
                SendJson(res, 400, "{\"error\":\"level must be a whole number from 1 to 10\"}\n");
                return;
            }
            // Builds the name that Verify reads the level from: 7 gives "level-07", 10 gives
            // "level-10". Without `level` the name stays empty and no level is demanded.
            part = std::string("level-") + (level < 10 ? "0" : "") + std::to_string(level);
        }
        files.emplace_back(part, req.body);
    }
    // An empty body outside a form arrives here as one file with no bytes.
    if (files.empty() || (files.size() == 1 && files[0].second.empty())) {
        SendJson(res, 400, "{\"error\":\"the upload holds no run\"}\n");
        return;
    }
    if (!day.empty() && files.size() != 1) {
        SendJson(res, 400, "{\"error\":\"a daily challenge upload holds one run\"}\n");
        return;
    }
    int retryAfter = 0;
    if (!TakeUpload(req.address, retryAfter)) {
        res.Set("Retry-After", std::to_string(retryAfter));
        SendJson(res, 429,
                 "{\"error\":\"too many uploads from this address; try again in " +
                     std::to_string(retryAfter) + " s\"}\n");
        return;
    }
    std::vector<UploadedRun> runs = Verify(std::move(files), claim);
    // The name is converted just as Result converts it, so that the two compare equal later. The
    // returned id is what a result address gives back as r=ID.
    const std::int64_t id = store.StoreUpload(Cp1252ToUtf8(rawName), day, Now(), runs);
    std::string json = "{\"id\":" + std::to_string(id) + ",\"runs\":[";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const UploadedRun& run = runs[i];
        if (i) json += ',';
        json += "{\"part\":" + JsonString(run.part) + ",\"level\":" + std::to_string(run.level) +
                ",\"time_ms\":" + std::to_string(run.levelTimeMs) +
                ",\"verified\":" + (run.verified ? "true" : "false");
        // A run carries either an id and a link or a reason, never both.
        if (run.verified)
            json += ",\"id\":" + std::to_string(run.id) + ",\"watch\":" + JsonString(WatchLink(run.id));
        else
            json += ",\"reason\":" + JsonString(run.reason);
        json += '}';
    }
    json += "]";
    if (!day.empty() && runs.size() == 1 && runs[0].verified) {
        gw::rules::DailyChallenge challenge;
        // The date was accepted above, so the outcome needs no second look; only the challenge's
        // data are wanted.
        gw::rules::DailyForDate(day, challenge);
        json += ",\"share\":" + JsonString(gw::rules::DailyShareText(challenge, runs[0].levelTimeMs));
    }
    json += "}\n";
    SendJson(res, 200, std::move(json));
}

void ResultsServer::Impl::RunFile(const Request& req, Answer& res) {
    const std::string text = req.path.substr(std::string_view("/api/runs/").size());
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // Only a whole positive number names a run: "12x", "" and "0" all get the 404.
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0) {
        SendProblem(res, 404, "Not found", "There is no run at this address.");
        return;
    }
    const std::optional<std::string> bytes = store.RunBytes(id);
    if (!bytes) {
        SendProblem(res, 404, "Not found", "There is no verified run at this address.");
        return;
    }
    // A stored run never changes.
    res.Set("Cache-Control", "public, max-age=31536000, immutable");
    res.Set("Content-Disposition", "attachment; filename=\"run-" + std::to_string(id) + ".gwrun\"");
    res.type = "application/octet-stream";
    // Sent as the store keeps it, for the player page behind WatchLink to replay.
    res.body = *bytes;
}

void ResultsServer::Impl::Daily(const Request& req, Answer& res, bool json) {
    const std::string day =
        req.path.substr(json ? std::string_view("/api/daily/").size() : std::string_view("/daily/").size());
    gw::rules::DailyChallenge challenge;
    // `day` goes into the JSON and the page below without escaping, so this check must stay ahead
    // of both.
    if (!gw::rules::DailyForDate(day, challenge)) {
        if (json)
            SendJson(res, 404, "{\"error\":\"no such day; days are written YYYY-MM-DD\"}\n");
        else
            SendProblem(res, 404, "Not found", "There is no such day; days are written YYYY-MM-DD.");
        return;
    }
    const std::vector<DailyEntry> entries = store.Daily(day, kDailyList);
    if (json) {
        // The random state is written as a string, so a reader that keeps JSON numbers as doubles
        // cannot round it.
        std::string out = "{\"date\":\"" + day + "\",\"level\":" + std::to_string(challenge.level) +
                          ",\"random_state\":\"" + std::to_string(challenge.randomState) + "\",\"entries\":[";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const DailyEntry& e = entries[i];
            if (i) out += ',';
            // The rank is the place in the list, so two equal times still get different ranks in
            // the order the store gives them.
            out += "{\"rank\":" + std::to_string(i + 1) + ",\"name\":" + JsonString(e.name) +
                   ",\"time_ms\":" + std::to_string(e.levelTimeMs) + ",\"run\":" + std::to_string(e.runId) +
                   ",\"watch\":" + JsonString(WatchLink(e.runId)) + "}";
        }
        out += "]}\n";
        res.Set("Cache-Control", "no-cache");
        res.type = "application/json";
        res.body = std::move(out);
        return;
    }
    std::string body =
        "<h1>Gatewarden daily challenge " + day + "</h1>\n<p>Level " + std::to_string(challenge.level) +
        ", the same start for everyone. Every time here was verified by replaying its run.</p>\n";
    if (entries.empty()) {
        body += "<p>No times yet.</p>";
    } else {
        body += "<table><tr><th>Rank</th><th>Name</th><th>Time</th><th>Run</th></tr>\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const DailyEntry& e = entries[i];
            body += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td>" + EscapeHtml(e.name) +
                    "</td><td class=\"n\">" + Seconds(e.levelTimeMs) + "</td><td><a href=\"" +
                    WatchLink(e.runId) + "\">Watch</a></td></tr>\n";
        }
        body += "</table>";
    }
    body +=
        "\n<p><a href=\"/\">The leaderboard</a> &middot; <a href=\"/play/?daily\">Play the daily "
        "challenge</a></p>";
    res.Set("Cache-Control", "no-cache");
    SendPage(res, 200, "Gatewarden daily " + day, body);
}

// Stores one result and answers with the rank it reached. It stores on each GET, so loading the
// address again submits again. The `r` field can only add a verification: a missing, malformed or
// unknown id still lets the total be stored.
void ResultsServer::Impl::Result(const Request& req, Answer& res) {
    if (req.ParamCount("e") != 1) {
        SendProblem(res, 400, "No result", "The address must carry one result, as e=DIGITS.");
        return;
    }
    const gw::resultcode::DecodedResult result = gw::resultcode::DecodeResult(req.Param("e"));
    if (result.error != gw::resultcode::ResultError::None) {
        SendProblem(res, 400, "Result refused", gw::resultcode::DescribeResultError(result.error));
        return;
    }
    // The game's name field takes no control characters, so a name with one was not typed there.
    for (const char ch : result.name) {
        // Cast for the same reason as in Upload: the decoded name is still in Windows-1252 bytes.
        if (static_cast<unsigned char>(ch) < 0x20) {
            SendProblem(res, 400, "Result refused", "The name holds a control character.");
            return;
        }
    }
    const std::string name = Cp1252ToUtf8(result.name);
    // The runs uploaded just before (r=ID): the total is verified when the upload is this name's and
    // its verified level times, with 1000 for every other level, make exactly this total.
    std::optional<gw::server::Upload> upload;
    if (req.ParamCount("r") == 1) {
        std::int64_t id = 0;
        if (QueryNumber(req, "r", 0, id) && id > 0) upload = store.FindUpload(id);
    }
    std::vector<LevelRun> levels;
    // VerifiedTotal runs only when the upload exists, is no daily one and bears this name;
    // otherwise `levels` stays empty. On success it holds the runs that make up the total.
    const bool verified = upload && upload->day.empty() && upload->name == name &&
                          VerifiedTotal(*upload, result.totalTime, levels);
    const SubmitOutcome outcome = store.Submit(name, result.totalTime, Now(), verified, levels);
    // Read after Submit, so the table can already show the result just sent.
    const std::vector<BoardEntry> best = store.Leaderboard(0, kThanksBoard);

    std::string body = "<h1>Gatewarden results</h1>\n<p id=\"thanks\">Thank you, " + EscapeHtml(name) +
                       ": your total is " + std::to_string(result.totalTime) + " seconds, rank " +
                       std::to_string(outcome.rank) + " of " + std::to_string(outcome.names) + ".</p>\n";
    body += "<p id=\"verified\">";
    if (verified) {
        body += "Your total is verified: every level time was reproduced by replaying its run";
        // Fewer than ten verified levels means the rest were counted at 1000 each, and the
        // sentence says so.
        body += levels.size() < 10 ? ", and the other levels are untouched (1000 seconds each).</p>\n"
                                   : ".</p>\n";
    } else if (!upload) {
        body += "Your total is not verified: no runs came with it.</p>\n";
    } else if (upload->name != name || !upload->day.empty()) {
        body += "Your total is not verified: the runs sent with it are not this name's.</p>\n";
    } else {
        body += "Your total is not verified: its level times do not all match the verified runs.</p>\n";
    }
    // The same conditions as for verifying, so the runs of another name's upload are not shown. A
    // total that failed still lists its runs with their reasons.
    if (upload && upload->name == name && upload->day.empty() && !upload->runs.empty()) {
        body += "<table id=\"levels\"><tr><th>Level</th><th>Time</th><th>Run</th></tr>\n";
        for (const UploadedRun& run : upload->runs) {
            body += "<tr><td class=\"n\">" + std::to_string(run.level) + "</td><td class=\"n\">" +
                    (run.verified ? Seconds(run.levelTimeMs) : std::string()) + "</td><td>" +
                    (run.verified ? "verified: <a href=\"" + WatchLink(run.id) + "\">watch</a>"
                                  : "not verified: " + EscapeHtml(run.reason)) +
                    "</td></tr>\n";
        }
        body += "</table>\n";
    }
    body += "<h2>The best twenty</h2>\n" + BoardTable(best);
    body +=
        "\n<p><a href=\"/\">The whole leaderboard</a> &middot; <a "
        "href=\"/cgi-bin/screen.pl/games.shtml\">The game</a></p>";
    res.Set("Cache-Control", "no-store");
    SendPage(res, 200, "Gatewarden: your result", body);
}

void ResultsServer::Impl::Board(const Request& req, Answer& res) {
    std::int64_t page = 1;
    // The upper bound keeps the offset small: page 1,000,000 starts at 99,999,900.
    if (!QueryNumber(req, "page", 1, page) || page < 1 || page > 1'000'000) {
        SendProblem(res, 400, "Bad request", "The page must be a whole number from 1.");
        return;
    }
    // Only exactly "1" filters; any other value shows the full board.
    const bool verifiedOnly = req.Param("verified") == "1";
    // Page 1 starts at 0, page 3 at 200.
    const std::int64_t offset = (page - 1) * kBoardPage;
    const std::vector<BoardEntry> entries = store.Leaderboard(offset, kBoardPage, verifiedOnly);
    // Counted with the same filter as the entries, or the link to further totals would be wrong.
    const std::int64_t names = store.NameCount(verifiedOnly);
    // Ends in '&' so that "page=N" can follow directly; it keeps the filter while paging.
    const std::string view = verifiedOnly ? "verified=1&" : "";

    std::string body =
        verifiedOnly
            ? "<h1>Gatewarden leaderboard: verified totals</h1>\n<p>Each player's best verified total: "
              "every level time reproduced by replaying its run (or untouched, 1000). " +
                  std::to_string(names) + (names == 1 ? " name." : " names.") +
                  " <a href=\"/\">Every total</a></p>\n"
            : "<h1>Gatewarden leaderboard</h1>\n<p>Each player's best total of the ten best times, "
              "lowest first. " +
                  std::to_string(names) + (names == 1 ? " name." : " names.") +
                  " <a href=\"/?verified=1\">Verified totals only</a></p>\n";
    body += BoardTable(entries);
    body += "\n<p>";
    if (page > 1)
        body += "<a href=\"/?" + view + "page=" + std::to_string(page - 1) + "\">Better totals</a> ";
    // With 250 names, page 2 ends at 200 and links on; page 3 would end at 300 and does not.
    if (offset + kBoardPage < names)
        body += "<a href=\"/?" + view + "page=" + std::to_string(page + 1) + "\">Further totals</a> ";
    body += "<a href=\"/daily/" + gw::rules::DailyForTime(Now()).date +
            "\">Today's daily challenge</a> <a href=\"/cgi-bin/screen.pl/games.shtml\">The game</a></p>";
    res.Set("Cache-Control", "no-cache");
    SendPage(res, 200, "Gatewarden leaderboard", body);
}

void ResultsServer::Impl::BoardJson(const Request& req, Answer& res) {
    std::int64_t offset = 0;
    std::int64_t limit = kBoardPage;
    // QueryNumber has already refused negative values, so only the upper bounds are left to test.
    // A limit of 0 is let through.
    if (!QueryNumber(req, "offset", 0, offset) || !QueryNumber(req, "limit", kBoardPage, limit) ||
        limit > kJsonLimit || offset > 1'000'000'000) {
        res.status = 400;
        res.type = "application/json";
        res.body = "{\"error\":\"offset and limit must be whole numbers, limit at most 1000\"}\n";
        return;
    }
    const bool verifiedOnly = req.Param("verified") == "1";
    const std::vector<BoardEntry> entries = store.Leaderboard(offset, limit, verifiedOnly);
    const std::int64_t names = store.NameCount(verifiedOnly);
    std::string json =
        "{\"names\":" + std::to_string(names) + ",\"offset\":" + std::to_string(offset) + ",\"entries\":[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BoardEntry& e = entries[i];
        if (i) json += ',';
        json += "{\"rank\":" + std::to_string(e.rank) + ",\"name\":" + JsonString(e.name) +
                ",\"total\":" + std::to_string(e.total) + ",\"date\":\"" + DateOf(e.when) +
                "\",\"verified\":" + (e.verified ? "true" : "false");
        // The "levels" field is absent for an unverified total, not empty.
        if (e.verified) {
            json += ",\"levels\":[";
            for (std::size_t k = 0; k < e.levels.size(); ++k) {
                const LevelRun& run = e.levels[k];
                if (k) json += ',';
                json += "{\"level\":" + std::to_string(run.level) +
                        ",\"time_ms\":" + std::to_string(run.levelTimeMs) +
                        ",\"run\":" + std::to_string(run.runId) +
                        ",\"watch\":" + JsonString(WatchLink(run.runId)) + "}";
            }
            json += ']';
        }
        json += '}';
    }
    json += "]}\n";
    res.Set("Cache-Control", "no-cache");
    res.type = "application/json";
    res.body = std::move(json);
}

void ResultsServer::Impl::Games(const Request&, Answer& res) {
    std::string body =
        "<h1>Gatewarden</h1>\n"
        "<p>A puzzle game: atoms of two to four colours fly about a field divided into rooms by walls, and "
        "pass from room to room through one hole in every wall. Moving the mouse slides the holes of every "
        "wall at once. A room that holds all the atoms of one colour and no other closes for good; close "
        "as many rooms as there are colours to win the level. Ten levels; the game keeps your best time of "
        "each, and their total can be published here.</p>\n"
        "<ul><li><a href=\"/\">The leaderboard</a></li>";
    // The link appears only when the server has the game's files to serve.
    if (files.Available()) body += "<li><a href=\"/play/\">Play it in your browser</a></li>";
    body += "</ul>";
    SendPage(res, 200, "Gatewarden", body);
}

void ResultsServer::Impl::Play(const Request& req, Answer& res) {
    StaticFile file;
    // "/play/" itself asks for the empty name. The view points into the request's path, which
    // lives until the answer is made.
    switch (files.Find(std::string_view(req.path).substr(std::string_view("/play/").size()),
                       req.acceptEncoding, file)) {
        case StaticFiles::Found:
            if (!file.encoding.empty()) res.Set("Content-Encoding", file.encoding);
            if (!file.cacheControl.empty()) res.Set("Cache-Control", file.cacheControl);
            // Set whether or not this copy is compressed: a cache must not hand the copy made for
            // one client to another that accepts other encodings.
            res.Set("Vary", "Accept-Encoding");
            res.type = std::move(file.type);
            res.body = std::move(file.content);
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
    : impl_(std::make_unique<Impl>(store, std::move(options))) {}

// Run must have returned before this. The route pool is joined first because its routes wait for
// replays, so the replay threads must still be working until the last route is done. Both must end
// before impl_ goes, since their tasks use it.
ResultsServer::~ResultsServer() {
    impl_->workers.join();
    impl_->replayers.join();
}

// Returns the port really bound, or -1 on any failure. Must succeed before Run is called.
int ResultsServer::Bind(const std::string& host, int port) {
    beast::error_code ec;
    // A literal address is taken as it is; only another kind of name is looked up, and then the
    // first address found is used.
    asio::ip::address address = asio::ip::make_address(host, ec);
    if (ec) {
        tcp::resolver resolver(impl_->ioc);
        const auto found = resolver.resolve(host, "", ec);
        if (ec || found.empty()) return -1;
        address = found.begin()->endpoint().address();
    }
    tcp::acceptor& acceptor = impl_->acceptor;
    // Port 0 lets the system choose a free one, which the return value then tells.
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only while ec is clear, so the first failure is the one kept. The option must
    // be set before bind to have any effect: it lets a restarted server take its port while old
    // connections still fade out.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    // The longest queue the system allows, so a burst of new connections is not dropped.
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        beast::error_code ignored;
        // Leaves the acceptor closed, which is how Run knows that there is nothing to serve.
        acceptor.close(ignored);
        return -1;
    }
    return acceptor.local_endpoint().port();
}

// Blocks until Stop has wound everything down. Without a bound port it returns at once, with true
// only if a stop had already been asked for.
bool ResultsServer::Run() {
    Impl& impl = *impl_;
    if (!impl.acceptor.is_open()) return impl.stopping;
    // Posted before any thread enters run(), which would return at once if it found no work. The
    // test covers a Stop that came before Run.
    asio::post(impl.acceptStrand, [&impl] {
        if (!impl.stopping) impl.Accept();
    });
    std::vector<std::thread> extra;
    // Counts from 1 because the calling thread is one of them: ioThreads = 4 starts three more.
    for (int i = 1; i < std::max(1, impl.options.ioThreads); ++i)
        extra.emplace_back([&impl] { impl.ioc.run(); });
    // Returns once no accept, timer, session or route guard is left, which is the state DoStop
    // works towards.
    impl.ioc.run();
    for (auto& t : extra) t.join();
    return true;
}

// May be called from another thread than Run's and returns without waiting. The flag is set at
// once so running handlers see it; the rest is posted, because the acceptor and its timer may be
// touched only on their strand.
void ResultsServer::Stop() {
    Impl& impl = *impl_;
    impl.stopping = true;
    asio::post(impl.acceptStrand, [&impl] { impl.DoStop(); });
}

}  // namespace gw::server
