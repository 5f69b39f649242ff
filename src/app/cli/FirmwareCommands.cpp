#include <ostream>

#include "app/cli/CliCommand.h"

namespace velto::cli {

int RunFirmwareCommand(CliContext& ctx, const Args&) {
    ctx.err << "velto: this command is not available in this build yet\n";
    return kExitUsage;
}

}  // namespace velto::cli
