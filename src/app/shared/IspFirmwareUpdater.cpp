#include "app/shared/IspFirmwareUpdater.h"

#include "firmware/ControllerFlasher.h"
#include "firmware/FirmwareFile.h"
#include "firmware/FirmwareUpdateRun.h"
#include "store/ProgramFiles.h"
#include "window/WriteLog.h"

namespace velto::shared {

void LogFirmwareUpdate(const std::filesystem::path& settingsFolder,
                       const FirmwareUpdateReport& report, Prompter& prompter) {
    if (settingsFolder.empty()) {
        return;
    }
    WriteLogRecord record;
    record.Command = "firmware-update";
    record.Serial = report.Serial;
    if (report.FirmwareVersion) {
        record.FirmwareVersion = firmware::FirmwareVersionText(*report.FirmwareVersion);
    }
    DescribeFile(record, report.FirmwareFile);
    record.Outcome = report.Updated ? WriteOutcome::Done : WriteOutcome::Failed;
    // The update reads the whole flash back; its failure text begins so when that differed.
    record.Verify = report.Updated                                           ? VerifyResult::Passed
                    : report.Message.rfind("Firmware Update failed", 0) == 0 ? VerifyResult::Failed
                                                                             : VerifyResult::NotRun;
    record.Message = report.Message;
    AppendToWriteLog(settingsFolder, std::move(record), prompter, SystemSeconds());
}

std::filesystem::path IspFirmwareUpdater::FirmwareFileFor(const FirmwareUpdateRequest& request) {
    // Identification may not know which controller it met (one that answers '?' could be
    // either); the controller's signature does.
    ControllerFlasher update(bridge_, clock_, prompter_);
    update.ProgramFolder = request.ProgramFolder;
    update.SettingsFolder = request.SettingsFolder;
    update.ChosenProgrammer = request.Programmer;
    return update.FirmwareFileFor(
        ResolveFirmwareFile(request.ProgramFolder, request.FirmwareFileName));
}

bool IspFirmwareUpdater::UpdateFirmware(const FirmwareUpdateRequest& request, ProgressView& view) {
    FirmwareUpdateRun window(bridge_, clock_, prompter_, view);
    window.ProgramFolder = request.ProgramFolder;
    window.SettingsFolder = request.SettingsFolder;
    window.FirmwareFileName = request.FirmwareFileName;
    window.FirmwareFileOverride = request.FirmwareFile;
    window.ChosenProgrammer = request.Programmer;
    window.Report = [this, &request](const FirmwareUpdateReport& report) {
        LogFirmwareUpdate(request.SettingsFolder, report, prompter_);
    };
    return window.Run() == 0;
}

}  // namespace velto::shared
