#pragma once

#include <string>

namespace velto {

// "progsetting.ini", section "AppSetting", as identification reads it. Defaults apply to keys
// (or a whole file) that are missing.
struct ProgSettings {
    std::string HandheldFirmwareFile = "FirmWare\\zrmpicusb.upd";
    std::string HandheldFirmwareVersion = "$C1";
    std::string PortableFirmwareFile = "FirmWare\\brennick.upd";
    std::string PortableFirmwareVersion = "$82";
    std::string HardwareVersion = "02";
    std::string PortableLoaderVersion = "5.0.0";
    std::string HandheldLoaderVersion = "5.0.0";
};

}  // namespace velto
