#include "app/cli/ProgrammerSession.h"

#include <exception>
#include <ostream>
#include <vector>

#include "link/ConnectedProgrammers.h"
#include "link/UsbTransport.h"
#include "store/ProgramFiles.h"

namespace velto::cli {

namespace {

// Which programmer the command is meant for, told before it starts: kExitOk when it is clear
// (or nothing is connected, which the command reports in its own words).
int CheckProgrammerChoice(CliContext& ctx, shared::LinkSelection& selection,
                          ProgrammerPresence presence) {
    TerminalPrompter quiet(ctx.in, ctx.err, false, false);
    UsbTransport usb(selection.GetBridge(), quiet);
    usb.UsbErrorReporting = false;
    usb.CountDevices();
    std::vector<ListedProgrammer> listed;
    try {
        listed = ListProgrammers(usb);
    } catch (const ProgrammerError& e) {
        if (presence == ProgrammerPresence::BeforeQuestions) {
            ctx.err << "velto: " << TerminalText(e.what()) << "\n";
            return kExitFailure;
        }
        return kExitOk;  // the command's own connection says what is wrong with the list
    }
    if (presence == ProgrammerPresence::BeforeQuestions && listed.empty()) {
        // The link's own words, as the command would have said them after its question.
        ctx.err << "velto: "
                << (usb.UsbDeviceCount == 0 ? "No USB devices found!" : "No USB Dongle available")
                << "\n";
        return kExitFailure;
    }
    try {
        if (selection.Programmer().empty()) {
            if (listed.size() > 1) {
                throw ProgrammerChoiceNeeded(SeveralProgrammersText(listed));
            }
        } else {
            FindChosenProgrammer(listed, selection.Programmer());
        }
    } catch (const ProgrammerChoiceNeeded& e) {
        ctx.err << "velto: " << TerminalText(e.what()) << "\n"
                << "Choose with --programmer SERIAL (or its USB location) or VELTO_PROGRAMMER; "
                   "'velto programmers' lists them.\n";
        return kExitUsage;
    } catch (const ProgrammerError& e) {
        ctx.err << "velto: " << TerminalText(e.what()) << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

std::unique_ptr<shared::LinkSelection> SelectLink(CliContext& ctx,
                                                  shared::LinkSelection::AbsentSimulator absent) {
    std::unique_ptr<shared::LinkSelection> selection;
    try {
        selection = shared::LinkSelection::FromEnvironment(
            shared::ProcessEnvironment, absent, ctx.linkClock ? ctx.linkClock() : nullptr);
    } catch (const std::exception& e) {
        ctx.err << "velto: " << e.what() << "\n";
        return nullptr;
    }
    if (!ctx.programmer.empty()) {
        selection->ChooseProgrammer(ctx.programmer);
    }
    if (ctx.verbose) {
        selection->TraceCallsTo(ctx.err);
    }
    if (selection->TraceWarning()) {
        ctx.err << "velto: warning: " << *selection->TraceWarning() << "\n";
    }
    return selection;
}

std::unique_ptr<shared::LinkSelection> OpenLinkSelection(CliContext& ctx, int& failure,
                                                         ProgrammerPresence presence) {
    failure = kExitFailure;
    std::unique_ptr<shared::LinkSelection> selection = SelectLink(ctx);
    if (!selection) {
        return nullptr;
    }
    if (const int status = CheckProgrammerChoice(ctx, *selection, presence); status != kExitOk) {
        failure = status;
        return nullptr;
    }
    return selection;
}

ProgrammerSession::ProgrammerSession(CliContext& ctx, shared::LinkSelection& selection,
                                     bool assumeYes)
    : prompter(ctx.in, ctx.err, ctx.interactive, assumeYes),
      prog(selection.GetBridge(), selection.GetClock(), prompter) {
    prog.ProgramFolder = ProgramFolderFor(ctx.executable);
    prog.SettingsFolder = UserSettingsFolder();
    prog.ChosenProgrammer = selection.Programmer();
}

}  // namespace velto::cli
