#include "firmware/FirmwareUpdateRun.h"

#include <exception>
#include <string>

#include "firmware/ControllerFlasher.h"
#include "firmware/FirmwareFile.h"
#include "store/ProgramFiles.h"

namespace velto {

FirmwareUpdateRun::FirmwareUpdateRun(Bridge& bridge, Clock& clock, Prompter& prompter,
                                     ProgressView& view)
    : bridge_(bridge), clock_(clock), prompter_(prompter), view_(view) {}

void FirmwareUpdateRun::OnProgress(std::int32_t position, std::int32_t max) {
    view_.SetProgress(position, max);
}

int FirmwareUpdateRun::Run() {
    ControllerFlasher update(bridge_, clock_, prompter_);
    update.ProgramFolder = ProgramFolder;
    update.SettingsFolder = SettingsFolder;
    update.FirmwareFileOverride = FirmwareFileOverride;
    update.ChosenProgrammer = ChosenProgrammer;
    update.SetProgressHandler(
        [this](std::int32_t position, std::int32_t max) { OnProgress(position, max); });
    update.ProgressMessageHandler = [this](const std::string& text) { view_.SetMessage(text); };
    update.OperationFinishedHandler = [this] { view_.SetOperationFinished(true); };

    view_.SetCaption(kCaption);
    view_.SetOperationFinished(false);
    view_.Show();

    const std::filesystem::path defaultFile = ResolveFirmwareFile(ProgramFolder, FirmwareFileName);
    const auto report = [&](bool updated, const std::string& message) {
        if (Report) {
            Report(FirmwareUpdateReport{
                updated, message, update.OpenedSerial,
                FirmwareFileOverride.empty() ? defaultFile : FirmwareFileOverride,
                updated ? std::optional<std::uint8_t>(update.Geometry.ExpectedFirmwareVersion)
                        : std::nullopt});
        }
    };
    int result = 0;
    try {
        update.UpdateFirmware(defaultFile);
        // The log says what was done, as it says why for a failure.
        std::string done = "Firmware updated to version ";
        done.append(firmware::FirmwareVersionText(update.Geometry.ExpectedFirmwareVersion));
        report(true, done);
    } catch (const std::exception& e) {
        // Not only the link's own failures: an update that ended early for any reason has not
        // given the programmer its firmware, and must not be reported as done.
        view_.ShowFailure(e.what());
        report(false, e.what());
        prompter_.ShowError(e.what());
        result = 1;
    } catch (...) {
        const std::string text = "Firmware Update failed - try again or contact Velto Support";
        view_.ShowFailure(text);
        report(false, text);
        prompter_.ShowError(text);
        result = 1;
    }
    view_.SetOperationFinished(true);
    // No link stays open; one that the update closed already is left alone.
    if (update.Connected) {
        update.DisconnectUsb();
    }
    return result;
}

}  // namespace velto
