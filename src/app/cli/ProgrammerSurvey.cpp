#include "app/cli/ProgrammerSurvey.h"

#include <exception>

#include "app/cli/ProgrammerSession.h"
#include "link/FirmwareUpdateNeeded.h"

namespace velto::cli {

namespace {

void Identify(CliContext& ctx, shared::LinkSelection& selection,
              const std::vector<ListedProgrammer>& listed, SurveyedProgrammer& surveyed) {
    const std::string naming = ChoiceNaming(listed, surveyed.Listed);
    if (naming.empty()) {
        surveyed.Problem =
            "Cannot be told apart from another programmer with the same serial number";
        return;
    }
    ProgrammerSession session(ctx, selection, false);
    ProgrammerLink& link = session.prog;
    link.ChosenProgrammer = naming;
    try {
        link.IdentifyProgrammer();
        surveyed.Identified = true;
        surveyed.Type = link.Geometry.ProgrammerType;
        surveyed.ExpectedFirmwareVersion = link.Geometry.ExpectedFirmwareVersion;
    } catch (const FirmwareUpdateNeeded& e) {
        surveyed.Problem = e.what();
    } catch (const std::exception& e) {
        surveyed.Problem = e.what();
    }
    surveyed.FirmwareVersion = link.Geometry.ReportedFirmwareVersion;
    surveyed.HardwareVersion = link.Geometry.ReportedHardwareVersion;
    link.DisconnectUsb();
}

}  // namespace

std::vector<SurveyedProgrammer> SurveyProgrammers(CliContext& ctx,
                                                  shared::LinkSelection& selection) {
    std::vector<ListedProgrammer> listed;
    {
        ProgrammerSession lister(ctx, selection, false);
        listed = lister.prog.ListConnectedProgrammers();
        if (lister.prog.Usb().UsbDeviceCount == 0) {
            throw ProgrammerError("No USB devices found!");
        }
    }
    if (listed.empty()) {
        throw ProgrammerError("No USB Dongle available");
    }
    std::vector<SurveyedProgrammer> surveyed;
    for (const ListedProgrammer& programmer : listed) {
        SurveyedProgrammer entry;
        entry.Listed = programmer;
        Identify(ctx, selection, listed, entry);
        surveyed.push_back(std::move(entry));
    }
    return surveyed;
}

}  // namespace velto::cli
