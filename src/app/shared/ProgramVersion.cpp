#include "app/shared/ProgramVersion.h"

#include <cstdio>
#include <system_error>

#include "link/ProgSettings.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"

#ifndef VELTO_VERSION
#define VELTO_VERSION "unknown"
#endif

namespace velto::shared {

namespace {

constexpr const char* kProgSettingsFile = "progsetting.ini";
constexpr const char* kSection = "AppSetting";

std::string HexByte(std::int64_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value & 0xFF));
    return text;
}

std::string FolderText(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

}  // namespace

std::string_view LoaderVersion() {
    return VELTO_VERSION;
}

std::string VersionText(std::string_view program, const std::filesystem::path& programFolder) {
    const std::filesystem::path file = ResolveProgramFile(programFolder, kProgSettingsFile);
    const ProgSettings defaults;
    const IniFile settings(file);
    std::error_code error;
    const bool present = std::filesystem::is_regular_file(file, error);
    const auto expected = [&](const char* key, const std::string& builtIn) {
        const std::int64_t fallback = ParseIniInteger(builtIn).value_or(0);
        return HexByte(present ? settings.ReadInteger(kSection, key, fallback) : fallback);
    };
    std::string text(program);
    text += " ";
    text += LoaderVersion();
    text += "\nProgrammer firmware expected: ";
    text += expected("SVERZRM", defaults.HandheldFirmwareVersion);
    text += " (hand-held programmers, types 0-2), ";
    text += expected("SVERZRMSUPER", defaults.PortableFirmwareVersion);
    text += " (portable programmer, type 3)\n";
    text += present ? "as set by " + file.string()
                    : std::string("built in: no ") + kProgSettingsFile + " in " +
                          FolderText(programFolder);
    text += "\n";
    return text;
}

}  // namespace velto::shared
