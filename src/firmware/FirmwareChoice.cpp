#include "firmware/FirmwareChoice.h"

#include <array>
#include <string>

#include "store/ProgramFiles.h"

namespace velto::firmware {

namespace {

constexpr std::array kControllers{
    FirmwareTarget{"1E9702", "FirmwareZRMSuper", "FirmWare\\brennick.upd", "SVERZRMSUPER", 128, 256,
                   0x20000},
    FirmwareTarget{"1E9306", "FirmwareZRM", "FirmWare\\zrmpicusb.upd", "SVERZRM", 192, 64, 8192},
};

}  // namespace

const FirmwareTarget* FindFirmwareController(std::string_view signature) {
    for (const FirmwareTarget& controller : kControllers) {
        if (controller.signature == signature) {
            return &controller;
        }
    }
    return nullptr;
}

std::optional<FirmwareChoice> SelectFirmware(std::string_view signature,
                                             const std::filesystem::path& programFolder,
                                             const IniFile& progsetting) {
    const FirmwareTarget* controller = FindFirmwareController(signature);
    if (controller == nullptr) {
        return std::nullopt;
    }
    const std::string section(kProgSettingsSection);
    const std::string fileName = progsetting.ReadString(
        section, std::string(controller->fileNameKey), std::string(controller->defaultFileName));
    const std::int64_t version = progsetting.ReadInteger(
        section, std::string(controller->versionKey), controller->defaultVersion);
    FirmwareChoice selection;
    selection.file = ResolveFirmwareFile(programFolder, fileName);
    selection.expectedVersion = static_cast<std::uint8_t>(version & 0xFF);
    selection.ispPageSize = controller->ispPageSize;
    selection.ispFlashSize = controller->ispFlashSize;
    return selection;
}

}  // namespace velto::firmware
