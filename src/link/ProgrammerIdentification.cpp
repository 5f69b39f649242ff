#include "link/ProgrammerIdentification.h"

#include <random>
#include <stdexcept>
#include <system_error>

#include "link/ByteFields.h"
#include "link/FirmwareUpdateNeeded.h"
#include "store/IniFile.h"
#include "store/ProgramFiles.h"

namespace velto {

namespace {

// Programmer commands and acknowledgements.
constexpr std::uint8_t kAck = '!';
constexpr std::uint8_t kReplyOk = '*';
constexpr std::uint8_t kReplyNeedsFirmware = '?';

constexpr int kIdentifyRetries = 3;

// Waits of the protocol, in milliseconds.
constexpr std::uint32_t kAfterConnectMs = 500;
constexpr std::uint32_t kAfterPowerUpMs = 500;

constexpr const char* kSettingsSection = "AppSetting";
constexpr const char* kSettingsFile = "progsetting.ini";

std::string FolderText(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

}  // namespace

std::optional<std::int64_t> ParseSettingsInteger(const std::string& text) {
    return ParseIniInteger(text);
}

bool IsUsableTag(std::uint16_t tag) {
    // 0 means "no tag yet" and would turn the next same-programmer check off; a byte of 0xFA
    // could never be read back (the framing skips it as the bridge's "unknown command" marker).
    return tag != 0 && LowByte(tag) != MpsseSpi::kUnknownCommandReply &&
           HighByte(tag) != MpsseSpi::kUnknownCommandReply;
}

ProgrammerIdentification::ProgrammerIdentification(MpsseSpi& spi, Clock& clock, Prompter& prompter)
    : spi_(spi), clock_(clock), prompter_(prompter) {}

// --- Tags and the forced update
// --------------------------------------------------------------------

std::uint16_t ProgrammerIdentification::DrawRandomTag() {
    if (!randomSeeded_) {
        std::random_device device;
        random_.seed(static_cast<std::mt19937::result_type>(clock_.NowMs() ^ device()));
        randomSeeded_ = true;
    }
    std::uniform_int_distribution<int> draw(1, 65534);
    for (;;) {
        const auto tag = static_cast<std::uint16_t>(draw(random_));
        if (IsUsableTag(tag)) {
            return tag;
        }
    }
}

void ProgrammerIdentification::SetProgrammerTag() {
    ProgrammerTag = TagSource ? TagSource() : DrawRandomTag();
    spi_.SendByte('n');
    spi_.SendByte(HighByte(ProgrammerTag));
    spi_.SendByte(LowByte(ProgrammerTag));
    spi_.ReceiveByte();
}

std::uint16_t ProgrammerIdentification::ReadHeldTag() {
    spi_.SendByte('N');
    spi_.ReceiveByte();
    const std::uint8_t high = spi_.ReceiveByte();
    const std::uint8_t low = spi_.ReceiveByte();
    spi_.ReceiveByte();
    HeldTag = static_cast<std::uint16_t>((high << 8) | low);
    return *HeldTag;
}

bool ProgrammerIdentification::CheckSameProgrammer() {
    if (ProgrammerTag == 0) {
        SetProgrammerTag();
        return true;
    }
    if (ReadHeldTag() == ProgrammerTag) {
        return true;
    }
    SetProgrammerTag();
    return false;
}

void ProgrammerIdentification::ToggleForceUpdate() {
    ForceUpdate = !ForceUpdate;
}

const char* ProgrammerIdentification::ForceUpdateCaption() const {
    return ForceUpdate ? "Force Update On" : "Force Update Off";
}

// --- The settings file
// -----------------------------------------------------------------------------

ProgrammerError ProgrammerIdentification::SettingsFileError() const {
    return ProgrammerError("Error Opening Settings File\r" + FolderText(ProgramFolder) +
                           kSettingsFile);
}

void ProgrammerIdentification::ReadProgSettingsFile() {
    const std::filesystem::path path = ResolveProgramFile(ProgramFolder, kSettingsFile);
    ProgSettings settings;
    std::optional<std::int64_t> expected;
    try {
        IniFile ini(path);
        // Only a settings file that is not there at all is left to the defaults; one that is
        // there but cannot be read is an error like any other in it.
        std::error_code statError;
        const bool present = std::filesystem::exists(path, statError);
        if (statError) {
            throw std::runtime_error(statError.message());
        }
        if (!present) {
            prompter_.Inform("Cannot find settings files in\r" + FolderText(ProgramFolder) + "\r" +
                             "Installer gives location of setting files folder on first page" +
                             "\r" +
                             "Please move the settings files there or contact Velto support");
        } else {
            ini.Load();
            const auto read = [&ini](const char* key, std::string& value) {
                value = ini.ReadString(kSettingsSection, key, value);
            };
            read("FirmwareZRM", settings.HandheldFirmwareFile);
            read("SVERZRM", settings.HandheldFirmwareVersion);
            read("FirmwareZRMSuper", settings.PortableFirmwareFile);
            read("SVERZRMSUPER", settings.PortableFirmwareVersion);
            read("HVERZRM", settings.HardwareVersion);
            read("PCSUPER", settings.PortableLoaderVersion);
            read("PCZRM", settings.HandheldLoaderVersion);
        }
        expected = ParseSettingsInteger(settings.HandheldFirmwareVersion);
    } catch (const std::exception&) {
        expected.reset();
    }
    // The portable programmer's version is converted only once a portable programmer answers,
    // so a handheld one is not refused for a setting it never uses.
    if (!expected) {
        throw SettingsFileError();
    }
    Geometry.Settings = settings;
    Geometry.FirmwareFileName = settings.HandheldFirmwareFile;
    Geometry.SoftwareVersionText = settings.HandheldFirmwareVersion;
    Geometry.ExpectedFirmwareVersion = static_cast<std::uint8_t>(*expected & 0xFF);
}

// --- Identification
// --------------------------------------------------------------------------------

void ProgrammerIdentification::SetGeometry(const ProgrammerTypeInfo& row) {
    Geometry.DataFlashSize = row.DataFlashSize;
    Geometry.SlotBlockSize = row.SlotBlockSize;
    Geometry.PageSize = row.PageSize;
}

void ProgrammerIdentification::ClassifyProgrammer() {
    const std::uint8_t manufacturer = spi_.ReceiveByte();
    const std::uint8_t device = spi_.ReceiveByte();
    spi_.ReceiveByte();
    const std::optional<std::uint8_t> type = ProgrammerTypeForIdentity(manufacturer, device);
    if (!type) {
        throw ProgrammerError(
            "Programmer Not Recognised. Please unplug USB dongle, power down programmer and try "
            "again ");
    }
    const ProgrammerTypeInfo& row = *ProgrammerTypeRow(*type);
    SetGeometry(row);
    switch (*type) {
        case 2: {
            spi_.SendByte('S');
            spi_.SendByte(0x00);
            const std::uint8_t status = spi_.ReceiveByte();
            spi_.ReceiveByte();
            // Bit 0 set: the DataFlash already runs with power-of-two pages.
            if ((status & 0x01) == 0) {
                spi_.SendByte('B');
                if (spi_.ReceiveByte() != kAck) {
                    throw ProgrammerError("Unable to change to Binary Mode");
                }
                Geometry.PowerCycleNeeded = true;
                prompter_.Inform("Cycle Programmer power to Set Binary Mode");
            }
            break;
        }
        case 3:
            spi_.SendByte('S');
            spi_.SendByte(0x00);
            spi_.ReceiveByte();
            spi_.ReceiveByte();
            Geometry.ProgramLimitVisible = false;
            break;
        default:
            Geometry.ProgramLimitVisible = true;
            break;
    }
    Geometry.ProgrammerType = *type;
    Geometry.MaxSlots = Geometry.DataFlashSize / Geometry.SlotBlockSize;

    const ProgSettings& settings = Geometry.Settings;
    if (*type == 3) {
        const std::optional<std::int64_t> expected =
            ParseSettingsInteger(settings.PortableFirmwareVersion);
        if (!expected) {
            throw SettingsFileError();
        }
        Geometry.SoftwareVersionText = settings.PortableFirmwareVersion;
        Geometry.ExpectedFirmwareVersion = static_cast<std::uint8_t>(*expected & 0xFF);
        Geometry.FirmwareFileName = settings.PortableFirmwareFile;
        Geometry.Caption = row.CaptionPrefix + settings.PortableLoaderVersion;
    } else {
        Geometry.Caption = row.CaptionPrefix + settings.HandheldLoaderVersion;
    }
}

void ProgrammerIdentification::IdentifyProgrammer() {
    if (spi_.Connected) {
        spi_.DisconnectUsb();
    }
    spi_.ConnectUsb();
    Wait(kAfterConnectMs);

    try {
        spi_.EnterIspMode();
    } catch (const std::exception&) {
        throw ProgrammerError("Programmer not Detected");
    }

    spi_.PowerUpProgrammer();
    Wait(kAfterPowerUpMs);

    ReadProgSettingsFile();
    Geometry.ReportedFirmwareVersion.reset();
    Geometry.ReportedHardwareVersion.reset();
    Geometry.PowerCycleNeeded = false;

    if (ForceUpdate) {
        ToggleForceUpdate();
        throw FirmwareUpdateNeeded("Programmer Firmware update Requested");
    }

    try {
        spi_.SendByte('D');
        std::uint8_t reply = spi_.ReceiveByte();
        if (reply == kReplyNeedsFirmware) {
            throw FirmwareUpdateNeeded("Programmer Needs Firmware update");
        }
        if (reply != kReplyOk) {
            spi_.ReceiveByte();
            spi_.ReceiveByte();
            spi_.ReceiveByte();
            for (int attempt = 0; attempt < kIdentifyRetries && reply != kReplyOk; ++attempt) {
                if (spi_.Connected) {
                    spi_.DisconnectUsb();
                }
                spi_.ConnectUsb();
                spi_.PowerUpProgrammer();
                Wait(kAfterPowerUpMs);
                spi_.SendByte('D');
                reply = spi_.ReceiveByte();
                if (reply == kReplyNeedsFirmware) {
                    throw FirmwareUpdateNeeded("Programmer Needs Firmware update");
                }
            }
            if (reply != kReplyOk) {
                Geometry.FirmwareFileName = "firmware\\zrmpicusb.upd";
                throw FirmwareUpdateNeeded("Programmer Needs Firmware update or Flat battery");
            }
        }

        ClassifyProgrammer();

        spi_.SendByte('V');
        if (spi_.ReceiveByte() != kReplyOk) {
            throw ProgrammerError("Cannot read software version");
        }
        const std::uint8_t version = spi_.ReceiveByte();
        Geometry.ReportedFirmwareVersion = version;
        Geometry.ReportedHardwareVersion = spi_.ReceiveByte();
        if (version != Geometry.ExpectedFirmwareVersion) {
            if (version == 0xFF) {
                throw ProgrammerError("Programmer Not Responding. ");
            }
            throw FirmwareUpdateNeeded("Programmer Needs Firmware update\rPress OK to Update");
        }
    } catch (const ProgrammerError&) {
        throw;
    } catch (const FirmwareUpdateNeeded&) {
        throw;
    } catch (const std::exception& e) {
        // Returning here would pass a failure off as an identified programmer, with the link
        // open and the geometry half set; the caller shows the message once, as for any other.
        const std::string text = std::string("Unhandled Error ") + e.what();
        try {
            spi_.DisconnectUsb();
        } catch (const std::exception&) {
        }
        throw ProgrammerError(text);
    }
}

}  // namespace velto
