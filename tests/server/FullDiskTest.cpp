// gwresults on a disk that fills up: the program runs with a limit on the size of the files it writes,
// so the store's writes fail as on a full disk. Answers turn to 503, every answered result stays, and
// nothing half-written shows.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "resultcode/ResultCode.h"
#include "tests/support/TempFolder.h"

namespace {

// Runs gwresults under the file-size limit and fills its store. `ignoredBeforeStart`: SIGXFSZ is
// ignored by the starter too; otherwise the program must ignore it itself.
void FillTheStore(bool ignoredBeforeStart) {
    const auto folder = gwtest::FreshTempFolder("fulldisk");
    const std::string db = (folder / "results.sqlite").string();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Writes past the limit fail with EFBIG instead of ending the process (SIGXFSZ ignored), as
        // writes to a full disk fail with ENOSPC.
        const rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, ignoredBeforeStart ? SIG_IGN : SIG_DFL);
        dup2(out[1], 1);
        close(out[0]);
        execl(GW_RESULTS_PROGRAM, GW_RESULTS_PROGRAM, "--listen", "127.0.0.1:0", "--db", db.c_str(), "--web",
              (folder / "web").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char ch;
    while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
    close(out[0]);
    ASSERT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
    httplib::Client client("127.0.0.1", std::stoi(line.substr(line.rfind(':') + 1)));

    // Long names fill the file quickly.
    int answered = 0, unavailable = 0;
    for (int i = 0; i < 300 && unavailable < 5; ++i) {
        const std::string name = std::to_string(i) + std::string(1500, 'x');
        auto res = client.Get(std::string(gw::resultcode::kResultScript) +
                              gw::resultcode::EncodeResult(gw::resultcode::ResultRecord(100 + i, name)));
        ASSERT_TRUE(res);
        if (res->status == 200) {
            ++answered;
        } else {
            ASSERT_EQ(res->status, 503);
            EXPECT_NE(res->body.find("Try again later"), std::string::npos);
            ++unavailable;
        }
    }
    EXPECT_GT(answered, 0);
    EXPECT_EQ(unavailable, 5) << "the file limit was never reached";
    // Still serving what is stored, and the board holds exactly the answered results.
    auto board = client.Get("/api/leaderboard.json?limit=1000");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200);
    EXPECT_EQ(board->body.rfind("{\"names\":" + std::to_string(answered) + ",", 0), 0u)
        << board->body.substr(0, 40);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(FullDisk, AnswersTurnTo503AndEveryAnsweredResultStays) { FillTheStore(true); }

// The signal a write past the limit raises would end the process in the middle of a request.
TEST(FullDisk, AFileSizeLimitIsAFullDiskNotAnEnd) { FillTheStore(false); }

}  // namespace
