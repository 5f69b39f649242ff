#include <ostream>

#include "app/cli/CliCommand.h"

namespace velto::cli {

int RunListCommand(CliContext& ctx, const Args&) {
    ctx.err << "velto: this command is not available in this build yet\n";
    return kExitUsage;
}

int RunCopyUnitCommand(CliContext& ctx, const Args&) {
    ctx.err << "velto: this command is not available in this build yet\n";
    return kExitUsage;
}

int RunLoadUnitCommand(CliContext& ctx, const Args&) {
    ctx.err << "velto: this command is not available in this build yet\n";
    return kExitUsage;
}

int RunEraseUnitCommand(CliContext& ctx, const Args&) {
    ctx.err << "velto: this command is not available in this build yet\n";
    return kExitUsage;
}

}  // namespace velto::cli
