// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Running the built program as a subprocess and collecting what it printed.
#include "tests/cli/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace {

void Child(const std::vector<std::string>& args, const ProgramSetup& setup, int input, int out,
           int err) {
    if (input < 0) {
        input = open("/dev/null", O_RDONLY);
    }
    dup2(input, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!setup.standardOutput.empty()) {
        const int file = open(setup.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, 1);
    } else if (setup.standardOutputReaderGone) {
        int ends[2];
        if (pipe(ends) == 0) {
            close(ends[0]);
            dup2(ends[1], 1);
        }
    }
    if (!setup.workingDir.empty() && chdir(setup.workingDir.c_str()) != 0) {
        _exit(127);
    }
    for (const auto& [name, value] : setup.env) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    if (setup.fileSizeLimit >= 0) {
        // A write past the limit then fails with EFBIG instead of ending the program, unless
        // the test wants to see that the program itself sees to that.
        signal(SIGXFSZ, setup.fileSizeSignalIgnored ? SIG_IGN : SIG_DFL);
        rlimit limit{rlim_t(setup.fileSizeLimit), rlim_t(setup.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (setup.addressSpaceLimit >= 0) {
        rlimit limit{rlim_t(setup.addressSpaceLimit), rlim_t(setup.addressSpaceLimit)};
        setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> argv;
    std::string program = ExSonyPath();
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// Reads both pipes to their ends, so that neither side waits on a full pipe.
void Collect(int out, int err, ProgramRun& run) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

std::string ExSonyPath() {
    return std::string(EXSONY_BINARY_DIR) + "/ex-sony";
}

ProgramRun RunExSony(const std::vector<std::string>& args, const ProgramSetup& setup) {
    int out[2], err[2], in[2] = {-1, -1};
    if (pipe(out) != 0 || pipe(err) != 0 || (!setup.standardInput.empty() && pipe(in) != 0)) {
        throw std::runtime_error("cannot make pipes");
    }
    pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("cannot fork");
    }
    if (child == 0) {
        close(out[0]);
        close(err[0]);
        if (in[1] >= 0) {
            close(in[1]);
        }
        Child(args, setup, in[0], out[1], err[1]);
    }
    close(out[1]);
    close(err[1]);
    if (in[1] >= 0) {
        // The program reads all of its input before it writes much, so the whole text goes
        // in before the output is collected; a program that stops reading early is no fault
        // of the writer here.
        close(in[0]);
        void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
        for (size_t at = 0; at < setup.standardInput.size();) {
            const ssize_t n =
                write(in[1], setup.standardInput.data() + at, setup.standardInput.size() - at);
            if (n <= 0) {
                break;
            }
            at += size_t(n);
        }
        close(in[1]);
        signal(SIGPIPE, previous);
    }
    ProgramRun run;
    Collect(out[0], err[0], run);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
