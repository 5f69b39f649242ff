#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <system_error>

#include "app/cli/CliCommand.h"

namespace {

// The program files sit beside the executable (or in ../share/velto-loader); started through
// PATH, argv[0] names no folder. Without /proc (a chroot, some containers) the executable is
// the first of that name on PATH, as the shell found it.
std::filesystem::path ExecutablePath(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        return self;
    }
    const std::string name = argv0;
    const char* path = std::getenv("PATH");
    if (name.find('/') != std::string::npos || path == nullptr) {
        return name;
    }
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? "." : folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return name;
}

// Set by SIGINT or SIGTERM. A write asks for it between pages, so that it can finish the page
// in flight and repair what it started instead of dying with a half-written slot listed.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    stopSignal = signal;
}

// The handler is reset once it has run, so a second signal ends the process at once (the next
// Read repairs what is left). System calls are not resumed after it: a command waiting for a
// pipe, a device or an answer on the terminal ends instead of ignoring the signal.
void CatchStopSignal(int signal) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    CatchStopSignal(SIGINT);
    CatchStopSignal(SIGTERM);
    velto::cli::CliContext ctx{ExecutablePath(argv[0]),
                               std::cin,
                               std::cout,
                               std::cerr,
                               ::isatty(STDIN_FILENO) != 0,
                               ::isatty(STDERR_FILENO) != 0,
                               [] { return stopSignal != 0; }};
    int status = velto::cli::kExitFailure;
    try {
        status = velto::cli::RunVelto(ctx, velto::cli::Args(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // The library's own text ("std::bad_alloc") tells a user nothing.
        std::cerr << "velto: not enough memory for this command\n";
    } catch (const std::exception& e) {
        std::cerr << "velto: " << e.what() << "\n";
    }
    if (stopSignal != 0) {
        std::cerr << "velto: stopped\n";
        return velto::cli::kExitInterrupted;
    }
    return status;
}
