#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/cli/CliCommand.h"

namespace {

// The program files sit beside the executable; started through PATH, argv[0] names no folder.
std::filesystem::path ExecutablePath(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path(argv0) : self;
}

}  // namespace

int main(int argc, char** argv) {
    velto::cli::CliContext ctx{
        ExecutablePath(argv[0]),     std::cin, std::cout, std::cerr, ::isatty(STDIN_FILENO) != 0,
        ::isatty(STDERR_FILENO) != 0};
    try {
        return velto::cli::RunVelto(ctx, velto::cli::Args(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "velto: " << e.what() << "\n";
        return velto::cli::kExitFailure;
    }
}
