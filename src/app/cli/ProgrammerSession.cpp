#include "app/cli/ProgrammerSession.h"

#include <exception>
#include <ostream>

#include "store/ProgramFiles.h"

namespace velto::cli {

std::unique_ptr<shared::LinkSelection> OpenLinkSelection(CliContext& ctx) {
    try {
        return shared::LinkSelection::FromEnvironment(
            shared::ProcessEnvironment, shared::LinkSelection::AbsentSimulator::Refuse,
            ctx.linkClock ? ctx.linkClock() : nullptr);
    } catch (const std::exception& e) {
        ctx.err << "velto: " << e.what() << "\n";
        return nullptr;
    }
}

ProgrammerSession::ProgrammerSession(CliContext& ctx, shared::LinkSelection& selection,
                                     bool assumeYes)
    : prompter(ctx.in, ctx.err, ctx.interactive, assumeYes),
      prog(selection.GetBridge(), selection.GetClock(), prompter) {
    prog.ProgramFolder = ProgramFolderFor(ctx.executable);
    prog.SettingsFolder = UserSettingsFolder();
}

}  // namespace velto::cli
