// The results server as a child process of a load program: started on a port the system picks, its
// address read from the line it prints, and stopped by a signal.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace gw::results {

struct ServerChild {
    pid_t pid = -1;
    int port = 0;
};

// Starts `program` listening on 127.0.0.1 at a free port, on the database `db`, serving no page
// folder (`work`/no-web), with `extra` arguments after those; ends the load program when the server
// does not say where it listens.
inline ServerChild StartServer(const std::string& program, const std::string& db, const std::string& work,
                               const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{program, "--listen", "127.0.0.1:0", "--db", db, "--web", work + "/no-web"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char ch;
    while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
    close(out[0]);  // the server writes nothing more to standard output
    const auto colon = line.rfind(':');
    if (line.rfind("listening on http://", 0) != 0 || colon == std::string::npos) {
        std::fprintf(stderr, "gwresults did not start: '%s'\n", line.c_str());
        std::exit(1);
    }
    return {pid, std::stoi(line.substr(colon + 1))};
}

// Sends `signal` and waits for the server to end.
inline void StopServer(ServerChild& child, int signal) {
    if (child.pid <= 0) return;
    kill(child.pid, signal);
    waitpid(child.pid, nullptr, 0);
    child.pid = -1;
}

}  // namespace gw::results
