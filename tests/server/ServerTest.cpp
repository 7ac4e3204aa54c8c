// The results server on a port of its own: a good result is stored and ranked, every bad request is
// refused with nothing stored, names are escaped on every page, a locked store answers 503, and /play/
// serves only the browser build's own files.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "Server.h"
#include "Store.h"
#include "TestDatabases.h"
#include "resultcode/ResultCode.h"
#include "tests/support/TempFolder.h"

namespace {

using gw::resultcode::EncodeResult;
using gw::resultcode::ResultRecord;

// The encoded record is joined straight onto the script prefix, and callers add nothing, so what
// comes back is a complete path and query ready for Get or for a raw request line.
std::string ResultPath(int total, const std::string& name) {
    return std::string(gw::resultcode::kResultScript) + EncodeResult(ResultRecord(total, name));
}

// True when the server has closed the connection (end of stream or a reset) within `ms`.
bool ClosedWithin(int fd, int ms) {
    // Split into whole seconds and the rest in microseconds, since the second field must stay
    // below a million: 3000 ms gives {3, 0}, 1 ms gives {0, 1000}.
    timeval wait{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buffer[4096];
    // Bytes still waiting, such as the rest of an answer, are read and dropped until the end of
    // the stream shows. Each recv gets the full wait again, so `ms` bounds a silence, not the
    // whole call.
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) return true;
        // A wait that ran out means the connection is still open; any other error, such as a
        // reset, counts as closed.
        if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

// Runs a real server on a thread of the test process, over a store file in a fresh folder. A test
// that needs other settings calls StopServer, changes options_ and calls Start again; the folder,
// and so the stored results, outlast the restart.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = gwtest::FreshTempFolder("server");
        Start();
    }
    void TearDown() override { StopServer(); }

    // `lockTimeoutMs` goes to the store as its limit for waiting on a lock. Everything a restart
    // replaces is made here: store, server, port, thread and client.
    void Start(int lockTimeoutMs = 5000) {
        gw::server::StoreOptions storeOptions;
        storeOptions.lockTimeoutMs = lockTimeoutMs;
        store_ = gw::server::OpenStore((folder_ / "results.sqlite").string(), storeOptions);
        // Worked on as a copy: limits a test put in options_ are kept, while the web folder and
        // the thread count are set here whatever the test chose.
        gw::server::ServerOptions options = options_;
        options.webRoot = (folder_ / "web").string();
        options.threads = 4;
        // The server is built on *store_, so the store is opened before it and, in StopServer,
        // dropped after it.
        server_ = std::make_unique<gw::server::ResultsServer>(*store_, options);
        // Port 0 lets the system pick a free one, so tests can run side by side. Binding happens
        // before the thread starts, so port_ is known by the time the client is made.
        port_ = server_->Bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->Run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    }
    // The order matters: Stop lets Run return, join waits until the thread no longer uses server_,
    // and only then may the server and after it the store be destroyed.
    void StopServer() {
        // With no server up there is nothing to stop, and joining a thread that was never started
        // would throw.
        if (!server_) return;
        server_->Stop();
        thread_.join();
        server_.reset();
        store_.reset();
    }

    // The result is empty when no answer came at all, which is why tests assert on it before
    // reading a status or body through it.
    httplib::Result Get(const std::string& path) { return client_->Get(path.c_str()); }

    // A connection from 127.0.0.1 (or `from`, another loopback address); -1 when refused.
    int Connect(std::uint32_t from = INADDR_LOOPBACK) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Binding to `from` sets the source address the server sees. The port in `address` is
        // still 0 here, so the system picks the source port; the same struct is then filled again
        // with the server's own address, so this block has to come first.
        if (from != INADDR_LOOPBACK) {
            address.sin_addr.s_addr = htonl(from);
            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // Sends raw bytes and returns the status code of the answer (0 when none came).
    int Raw(const std::string& request, std::string* whole = nullptr) {
        const int fd = Connect();
        if (fd < 0) return 0;
        std::size_t sent = 0;
        // send may take only part of a long request, so the rest is sent from where it stopped.
        while (sent < request.size()) {
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            // A server may refuse an outsized request and close before all of it is sent. That
            // ends the sending only; the answer is still looked for below.
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        // The answer's status line is all that is wanted; a server that keeps the connection open is
        // not waited for long.
        timeval wait{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string answer;
        char buffer[4096];
        ssize_t n;
        // Without `whole`, reading stops once the 12 characters of "HTTP/1.1 200" are there. With
        // it, reading goes on to the end of the stream or the two-second wait, so such a request
        // should ask for Connection: close.
        while ((whole || answer.size() < 12) && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        if (whole) *whole = answer;
        // "HTTP/1.1 " takes characters 0 to 8, so the status code is the three characters from 9.
        if (answer.size() < 12 || !answer.starts_with("HTTP/1.1 ")) return 0;
        return std::stoi(answer.substr(9, 3));
    }

    // Read only by Start, so a change takes effect with the next Start and not on a running
    // server.
    gw::server::ServerOptions options_;
    std::filesystem::path folder_;
    std::unique_ptr<gw::server::Store> store_;
    std::unique_ptr<gw::server::ResultsServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServerTest, GoodResultIsStoredRankedAndListed) {
    auto first = Get(ResultPath(900, "Ann"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_NE(first->body.find("Thank you, Ann: your total is 900 seconds, rank 1 of 1"), std::string::npos);

    auto second = Get(ResultPath(700, "Bo"));
    ASSERT_TRUE(second);
    // The lower total ranks better: 700 goes ahead of 900, and Bo takes rank 1 from Ann.
    EXPECT_NE(second->body.find("Thank you, Bo: your total is 700 seconds, rank 1 of 2"), std::string::npos);
    // The best twenty under the thanks: Bo before Ann.
    EXPECT_LT(second->body.find("<td>Bo</td>"), second->body.find("<td>Ann</td>"));

    // A reload within the minute shows the page again and stores nothing more.
    auto reload = Get(ResultPath(700, "Bo"));
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->status, 200);
    // Counted in the store itself, since the page shown for a reload looks like that of a stored
    // result.
    EXPECT_EQ(store_->ResultCount(), 2);

    auto board = Get("/");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200);
    EXPECT_LT(board->body.find("<td>Bo</td>"), board->body.find("<td>Ann</td>"));

    auto json = Get("/api/leaderboard.json");
    ASSERT_TRUE(json);
    EXPECT_EQ(json->get_header_value("Content-Type"), "application/json");
    EXPECT_NE(
        json->body.find("{\"names\":2,\"offset\":0,\"entries\":[{\"rank\":1,\"name\":\"Bo\",\"total\":700,"),
        std::string::npos);
    // Offset 1 skips Bo, yet Ann keeps rank 2: ranks count from the top of the whole board, not
    // from the top of the page asked for.
    auto page2 = Get("/api/leaderboard.json?offset=1&limit=1");
    ASSERT_TRUE(page2);
    EXPECT_NE(page2->body.find("\"rank\":2,\"name\":\"Ann\""), std::string::npos);
    EXPECT_EQ(page2->body.find("Bo"), std::string::npos);

    // The games page that More opens, with its query; no browser build here, so no link to play.
    auto games = Get("/cgi-bin/screen.pl/games.shtml?r=gw&c=b");
    ASSERT_TRUE(games);
    EXPECT_EQ(games->status, 200);
    EXPECT_NE(games->body.find("href=\"/\""), std::string::npos);
    EXPECT_EQ(games->body.find("/play/"), std::string::npos);
}

TEST_F(ServerTest, BadRequestsAreRefusedAndNothingIsStored) {
    const std::string good = EncodeResult(ResultRecord(812, "Ann"));
    std::string wrongGroup = good;
    // The digits come in groups of three, one per byte. Replacing characters 6 to 8 puts 256, one
    // more than a byte holds, in the third group and leaves the length alone, so the digit count
    // cannot be the reason for the refusal.
    wrongGroup.replace(6, 3, "256");
    struct Case {
        const char* what;
        std::string path;
        int status;
    };
    // Most entries spoil a valid request in a single way, so a failure points at one check. The
    // text records show the valid shape, five fields parted by tabs, by dropping or changing one
    // of them.
    const Case cases[] = {
        {"no e", "/cgi-bin/gameres.pl", 400},
        {"empty e", "/cgi-bin/gameres.pl?e=", 400},
        {"two e", "/cgi-bin/gameres.pl?e=" + good + "&e=" + EncodeResult(ResultRecord(813, "Ann")), 400},
        {"non-digits", "/cgi-bin/gameres.pl?e=" + good.substr(0, 6) + "abc", 400},
        {"digit count", "/cgi-bin/gameres.pl?e=" + good + "1", 400},
        {"group above 255", "/cgi-bin/gameres.pl?e=" + wrongGroup, 400},
        {"wrong sums", "/cgi-bin/gameres.pl?e=" + EncodeResult(ResultRecord(812, "Ann"), 0x11, 0x22), 400},
        {"field count", "/cgi-bin/gameres.pl?e=" + EncodeResult("812\t0\tAnn\tgtw"), 400},
        {"fixed field", "/cgi-bin/gameres.pl?e=" + EncodeResult("812\t7\tAnn\tgtw\texe"), 400},
        {"game code", "/cgi-bin/gameres.pl?e=" + EncodeResult("812\t0\tAnn\tabc\texe"), 400},
        {"total above 10000", "/cgi-bin/gameres.pl?e=" + EncodeResult(ResultRecord(10001, "Ann")), 400},
        {"negative total", "/cgi-bin/gameres.pl?e=" + EncodeResult(ResultRecord(-5, "Ann")), 400},
        {"control character in the name", ResultPath(812, "A\nn"), 400},
        {"address over 64 KiB", "/cgi-bin/gameres.pl?e=" + std::string(65 * 1024, '1'), 414},
        {"path outside the routes", "/cgi-bin/other.pl?e=" + good, 404},
        {"script path with a suffix", "/cgi-bin/gameres.pl/x?e=" + good, 404},
        {"leaderboard page not a number", "/?page=x", 400},
        {"leaderboard page zero", "/?page=0", 400},
        {"JSON limit too large", "/api/leaderboard.json?limit=100000", 400},
    };
    for (const Case& c : cases) {
        auto res = Get(c.path);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        // The JSON address is left out, as its errors need not be an HTML page; the others must
        // show a heading even when refused.
        if (c.path.find("json") == std::string::npos) {
            EXPECT_NE(res->body.find("<h1>"), std::string::npos) << c.what << ": no page";
        }
    }
    // Bodies have no place here, whatever the method.
    const std::string path = "/cgi-bin/gameres.pl?e=" + good;
    // Sent as raw bytes, to control exactly which length, encoding and body go out with each
    // method.
    EXPECT_EQ(Raw("GET " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"), 400);
    EXPECT_EQ(Raw("GET " + path +
                  " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
              400);
    // The body is judged before the route: the same POST gets 400 with five bytes of body and 404
    // with none.
    EXPECT_EQ(Raw("POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"), 400);
    EXPECT_EQ(Raw("POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"), 404);
    EXPECT_EQ(Raw("DELETE / HTTP/1.1\r\nHost: x\r\n\r\n"), 404);
    EXPECT_EQ(Raw("GARBAGE\r\n\r\n"), 400);
    EXPECT_EQ(store_->ResultCount(), 0);

    // Still serving.
    auto res = Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The very path that was refused with a body is stored without one, so it was the body that
    // caused those refusals.
    EXPECT_EQ(store_->ResultCount(), 1);
}

TEST_F(ServerTest, NamesAreEscapedOnEveryPage) {
    // Windows-1252 from the game: e with diaeresis (0xEB) and the euro sign (0x80) arrive as UTF-8.
    const std::string name = "<script>alert(1)</script> & \"Zo\xEB\" \x80";
    const std::string shown = "&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Zoë&quot; €";
    auto result = Get(ResultPath(321, name));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    // The empty path stands for the thanks page already fetched above; the other two are asked for
    // here.
    for (const char* path : {"", "/", "/?page=1"}) {
        const std::string body = *path ? Get(path)->body : result->body;
        EXPECT_EQ(body.find("<script"), std::string::npos) << path;
        EXPECT_NE(body.find(shown), std::string::npos) << path;
    }
    const std::string json = Get("/api/leaderboard.json")->body;
    EXPECT_EQ(json.find("<script"), std::string::npos);
    EXPECT_NE(json.find("\"\\u003cscript\\u003ealert(1)\\u003c/script\\u003e \\u0026 \\\"Zoë\\\" €\""),
              std::string::npos)
        << json;
}

TEST_F(ServerTest, LockedStoreAnswers503AndStoresNothing) {
    StopServer();
    // A short lock wait of 200 ms, so the refused write below answers soon instead of after the
    // default five seconds.
    Start(200);
    Get(ResultPath(900, "Ann"));
    {
        // The lock is taken on the same file from outside the server and lasts as long as `held`,
        // to the end of this block.
        const auto held = gwtest::MakeSqliteDatabase(folder_ / "results.sqlite")->Lock("best");
        auto res = Get(ResultPath(800, "Bo"));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 503);
        EXPECT_NE(res->body.find("<h1>Try again later</h1>"), std::string::npos);
        // Readers go on while a writer holds the file.
        EXPECT_EQ(Get("/")->status, 200);
    }
    EXPECT_EQ(store_->ResultCount(), 1);
    // The same request that got 503 is now stored as new: the failed try left no trace that would
    // make this one count as a reload.
    EXPECT_EQ(Get(ResultPath(800, "Bo"))->status, 200);
    EXPECT_EQ(store_->ResultCount(), 2);
}

TEST_F(ServerTest, PlayServesOnlyTheBrowserBuildsFiles) {
    const auto web = folder_ / "web";
    std::filesystem::create_directories(web / "assets");
    gwtest::WriteAll(web / "index.html", "<p>play</p>");
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end.
    gwtest::WriteAll(web / "assets" / "game.wasm", std::string("\0asm", 4));
    gwtest::WriteAll(folder_ / "secret.txt", "secret");
    // Three links try the folder's edge: out.txt leads to a file outside, in.html to one inside,
    // and `up` to the parent folder. Only in.html may be served.
    std::filesystem::create_symlink(folder_ / "secret.txt", web / "out.txt");
    std::filesystem::create_symlink(web / "index.html", web / "in.html");
    std::filesystem::create_directory_symlink(folder_, web / "up");
    // The folder was made after the server started: it is looked for on every request.

    auto games = Get("/cgi-bin/screen.pl/games.shtml?r=gw&c=b");
    ASSERT_TRUE(games);
    EXPECT_NE(games->body.find("href=\"/play/\""), std::string::npos);

    struct Case {
        const char* path;
        int status;
    };
    const Case cases[] = {
        {"/play/", 200},
        {"/play/index.html", 200},
        {"/play/assets/game.wasm", 200},
        {"/play/in.html", 200},
        {"/play", 302},
        {"/play/missing.js", 404},
        {"/play/assets", 404},
        {"/play/../secret.txt", 400},
        {"/play/%2e%2e/secret.txt", 400},
        {"/play/assets/%2E%2E/%2E%2E/secret.txt", 400},
        {"/play/..%2fsecret.txt", 400},
        {"/play/a//b", 400},
        {"/play/./index.html", 400},
        {"/play/..%5csecret.txt", 400},
        {"/play/index.html%00.js", 400},
        {"/play/out.txt", 400},
        {"/play/up/secret.txt", 400},
    };
    for (const Case& c : cases) {
        auto res = Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        // Several of these paths hold the word themselves, so this also fails if an error page
        // repeats the address it was asked for, not only if the file's content gets out.
        EXPECT_EQ(res->body.find("secret"), std::string::npos) << c.path;
    }
    EXPECT_EQ(Get("/play/")->body, "<p>play</p>");
    EXPECT_EQ(Get("/play/assets/game.wasm")->get_header_value("Content-Type"), "application/wasm");
}

TEST_F(ServerTest, OutsizedAndHeadRequestsAreRefusedAndStoreNothing) {
    // Exactly 100 lines: with a Host line before them the request has 101 and is refused, without
    // it 100 and is served, which pins the limit from both sides.
    const std::string many = [] {
        std::string lines;
        for (int i = 0; i < 100; ++i) lines += "X-Line-" + std::to_string(i) + ": 1\r\n";
        return lines;
    }();
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"request line over 64 KiB",
         "GET /cgi-bin/gameres.pl?e=" + std::string(66'000, '1') + " HTTP/1.1\r\n\r\n", 414},
        {"a line with no end", "GET /" + std::string(200'000, 'a'), 414},
        {"101 header lines", "GET / HTTP/1.1\r\nHost: x\r\n" + many + "\r\n", 431},
        {"100 header lines", "GET / HTTP/1.1\r\n" + many + "\r\n", 200},
        {"header lines over 64 KiB",
         "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(70'000, 'b') + "\r\n\r\n", 431},
        {"HEAD of the results script", "HEAD " + ResultPath(900, "Ann") + " HTTP/1.1\r\nHost: x\r\n\r\n",
         405},
    };
    for (const Case& c : cases) EXPECT_EQ(Raw(c.request), c.status) << c.what;
    EXPECT_EQ(store_->ResultCount(), 0);

    // HEAD of a page: the header GET gives, no body.
    std::string answer;
    // Connection: close ends the stream after the answer, so Raw need not sit out its two-second
    // wait.
    EXPECT_EQ(Raw("HEAD / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", &answer), 200);
    // GET and HEAD can be compared because nothing is stored in between, so the page stays the
    // same.
    EXPECT_NE(answer.find("Content-Length: " + std::to_string(Get("/")->body.size())), std::string::npos)
        << answer;
    EXPECT_EQ(answer.find("<h1>"), std::string::npos) << answer;

    // The longest name the game's result window takes goes through.
    auto longest = Get(ResultPath(10000, std::string(gw::resultcode::kMaxPublishedName, 'n')));
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->status, 200);
    EXPECT_EQ(store_->ResultCount(), 1);
}

TEST_F(ServerTest, IdleAndSlowConnectionsAreClosedAfterTheTimeout) {
    StopServer();
    // Set between StopServer and Start, as Start is what reads it.
    options_.timeoutMs = 300;
    Start();
    const int idle = Connect();
    const int slow = Connect();
    const int kept = Connect();
    ASSERT_GE(idle, 0);
    ASSERT_GE(slow, 0);
    ASSERT_GE(kept, 0);
    // A keep-alive connection that has had its answer and sends nothing more.
    const std::string request = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_EQ(::send(kept, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    char buffer[16];
    // One successful read proves the answer has begun; whatever is left of it is drained later by
    // ClosedWithin.
    ASSERT_GT(::recv(kept, buffer, sizeof buffer, 0), 0);
    // Slowloris: a header byte every 50 ms, which would take 10 s to finish.
    const std::string header = "GET / HTTP/1.1\r\n" + std::string(200, 'X');
    bool slowClosed = false;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < header.size() && !slowClosed; ++i) {
        if (::send(slow, &header[i], 1, MSG_NOSIGNAL) != 1) slowClosed = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A first send after the server has closed can still succeed, so the close is looked for
        // by reading as well.
        if (!slowClosed && ClosedWithin(slow, 1)) slowClosed = true;
    }
    EXPECT_TRUE(slowClosed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(ClosedWithin(idle, 3000));
    EXPECT_TRUE(ClosedWithin(kept, 3000));
    for (const int fd : {idle, slow, kept}) ::close(fd);
    EXPECT_EQ(Get("/")->status, 200);
}

TEST_F(ServerTest, OneAddressHoldsAtMostItsShare) {
    StopServer();
    options_.maxPerAddress = 4;
    Start();
    std::vector<int> held;
    // These four fill the address's share. The test's own client has made no request since Start
    // and so holds no connection yet.
    for (int i = 0; i < 4; ++i) held.push_back(Connect());
    // The fifth from the same address is closed at once; another address is served.
    const int fifth = Connect();
    // Connecting succeeds even past the share, as the system completes it before the server sees
    // it; the refusal shows as a close right after.
    ASSERT_GE(fifth, 0);
    EXPECT_TRUE(ClosedWithin(fifth, 3000));
    ::close(fifth);
    const int other = Connect(INADDR_LOOPBACK + 1);  // 127.0.0.2
    ASSERT_GE(other, 0);
    const std::string request = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ASSERT_EQ(::send(other, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    char buffer[12];
    // MSG_WAITALL keeps the read from coming back with only part of the status line.
    ASSERT_EQ(::recv(other, buffer, sizeof buffer, MSG_WAITALL), 12);
    EXPECT_EQ(std::string(buffer, 12), "HTTP/1.1 200");
    ::close(other);
    // The server notices these closes in its own time, so the loop below asks again every 20 ms,
    // up to 50 times, about a second in all.
    for (const int fd : held) ::close(fd);
    // Their places are free again once they have gone.
    for (int i = 0; i < 50 && !Get("/"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Get("/")->status, 200);
}

TEST_F(ServerTest, DeletedStoreFileAnswers503) {
    ASSERT_EQ(Get(ResultPath(900, "Ann"))->status, 200);
    // On Unix a removed file lives on for whoever has it open, so writes could seem to work and
    // then vanish with the last handle. The server has to notice that the name is gone.
    std::filesystem::remove(folder_ / "results.sqlite");
    // A write, a read and another write: the answer must stay 503 and not recover with a new,
    // empty store.
    for (const std::string path : {ResultPath(800, "Bo"), std::string("/"), ResultPath(700, "Cy")}) {
        auto res = Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 503) << path;
        EXPECT_NE(res->body.find("<h1>Try again later</h1>"), std::string::npos);
    }
}

// The build's packed copies go out when the browser accepts them, with the type of the file they
// stand for; hashed names are cached for a year, the rest asked for again.
TEST_F(ServerTest, PlayServesPackedCopiesAndCachesHashedNames) {
    const auto web = folder_ / "web";
    std::filesystem::create_directories(web / "fonts");
    gwtest::WriteAll(web / "index.html", "<p>play</p>");
    // The packed copies hold plain marker text unlike the originals, so the body alone tells which
    // file was sent.
    gwtest::WriteAll(web / "index.html.gz", "GZ-index");
    gwtest::WriteAll(web / "game.0123456789.wasm", "wasm");
    gwtest::WriteAll(web / "game.0123456789.wasm.br", "BR-wasm");
    gwtest::WriteAll(web / "game.0123456789.wasm.gz", "GZ-wasm");
    gwtest::WriteAll(web / "fonts" / "Face.abcdef0123.woff2", "woff2");
    gwtest::WriteAll(web / "manifest.0123456789.webmanifest", "{}");
    gwtest::WriteAll(web / "page.0123456789.js", "js");
    gwtest::WriteAll(web / "page.0123456789.js.br", "BR-js");
    gwtest::WriteAll(folder_ / "secret.txt", "secret");
    // A packed copy that is a link out of the folder is never followed.
    std::filesystem::create_symlink(folder_ / "secret.txt", web / "page.0123456789.js.gz");
    std::filesystem::create_symlink(folder_ / "secret.txt", web / "fonts" / "Face.abcdef0123.woff2.br");

    httplib::Client raw("127.0.0.1", port_);
    // The client must not unpack the answers: the markers are no real gzip or Brotli data, and the
    // test compares the bytes as sent.
    raw.set_decompress(false);
    struct Case {
        const char* path;
        const char* accept;
        const char* body;
        const char* encoding;
        const char* type;
        const char* cache;
    };
    // 31536000 seconds are 365 days of 86400.
    const char* year = "public, max-age=31536000, immutable";
    // Brotli goes before gzip when both are accepted and present; q=0 rules a coding out, and a
    // star stands for those not named. The index has only a .gz, so "br, gzip" gets gzip. The
    // linked .gz of page.js is passed over for the plain file.
    const Case cases[] = {
        {"/play/game.0123456789.wasm", "gzip, deflate, br", "BR-wasm", "br", "application/wasm", year},
        {"/play/game.0123456789.wasm", "gzip", "GZ-wasm", "gzip", "application/wasm", year},
        {"/play/game.0123456789.wasm", "br;q=0, gzip;q=0.5", "GZ-wasm", "gzip", "application/wasm", year},
        {"/play/game.0123456789.wasm", "*", "BR-wasm", "br", "application/wasm", year},
        {"/play/game.0123456789.wasm", "*;q=0, identity", "wasm", "", "application/wasm", year},
        {"/play/game.0123456789.wasm", "", "wasm", "", "application/wasm", year},
        {"/play/game.0123456789.wasm", "BR", "BR-wasm", "br", "application/wasm", year},
        {"/play/", "br, gzip", "GZ-index", "gzip", "text/html; charset=utf-8", "no-cache"},
        {"/play/index.html", "deflate", "<p>play</p>", "", "text/html; charset=utf-8", "no-cache"},
        {"/play/page.0123456789.js", "gzip", "js", "", "text/javascript; charset=utf-8", year},
        {"/play/page.0123456789.js", "br", "BR-js", "br", "text/javascript; charset=utf-8", year},
        {"/play/fonts/Face.abcdef0123.woff2", "br", "woff2", "", "font/woff2", year},
        {"/play/manifest.0123456789.webmanifest", "", "{}", "", "application/manifest+json", year},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " / " + c.accept);
        httplib::Headers headers;
        if (*c.accept != '\0') headers.emplace("Accept-Encoding", c.accept);
        auto res = raw.Get(c.path, headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, c.body);
        // A missing header reads as an empty string, so the "" entries assert that no
        // Content-Encoding was sent.
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.encoding);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(res->get_header_value("Cache-Control"), c.cache);
        // Expected on plain answers too, so that a shared cache does not hand one browser's coding
        // to another that cannot read it.
        EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
    }
    // A packed copy is only ever a stand-in: asked for by its own name it is just a file.
    EXPECT_EQ(raw.Get("/play/missing.js", {{"Accept-Encoding", "br"}})->status, 404);
}

}  // namespace
