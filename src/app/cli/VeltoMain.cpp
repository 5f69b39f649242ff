#include <unistd.h>

#include <exception>
#include <iostream>

#include "app/cli/CliCommand.h"

int main(int argc, char** argv) {
    velto::cli::CliContext ctx{argv[0],
                               std::cin,
                               std::cout,
                               std::cerr,
                               ::isatty(STDIN_FILENO) != 0,
                               ::isatty(STDERR_FILENO) != 0};
    try {
        return velto::cli::RunVelto(ctx, velto::cli::Args(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "velto: " << e.what() << "\n";
        return velto::cli::kExitFailure;
    }
}
