#include "firmware/FirmwareFile.h"

#include <gtest/gtest.h>

#include <functional>

#include "firmware/FirmwareChoice.h"
#include "firmware/FirmwareImage.h"
#include "hex/HexFile.h"
#include "link/ProgrammerLink.h"
#include "support/TempDir.h"

namespace velto::firmware {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

// Sixteen bytes 00..0F at address 0, then end of file.
const std::string kHex =
    ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
    ":00000001FF\r\n";

std::string Join(const std::vector<std::string>& lines, const char* end) {
    std::string text;
    for (const auto& line : lines) {
        text += line + end;
    }
    return text;
}

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ProgrammerError& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(FirmwareFile, PackedLinesDecryptToTheVersionAndTheRecords) {
    const std::vector<std::string> records = SplitTextLines(kHex);
    const std::vector<std::string> lines = PackFirmwareLines(records, 192);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), 44u);
    EXPECT_EQ(lines[0].back(), '=');
    EXPECT_EQ(lines[1].size(), 4u) << "two version digits, two cipher bytes";
    EXPECT_EQ(*DecryptFirmwareLine(lines[1]), "C0");

    const auto text = DecryptFirmwareLines(lines);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->version, "C0");
    EXPECT_EQ(text->hexLines, records);
}

TEST(FirmwareFile, CipherLinesAreUpperCaseHexAndAcceptedInEitherCase) {
    const std::string line = EncryptFirmwareLine(":00000001FF");
    EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF"), std::string::npos) << line;
    std::string lower = line;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(*DecryptFirmwareLine(lower), ":00000001FF");
    // A lone digit at the end is dropped; any other character spoils the line.
    EXPECT_EQ(*DecryptFirmwareLine(line + "7"), ":00000001FF");
    EXPECT_FALSE(DecryptFirmwareLine(line.substr(0, 4) + "G" + line.substr(5)).has_value());
    EXPECT_FALSE(DecryptFirmwareLine(line + " ").has_value());
}

class FirmwareFileOnDisk : public ::testing::Test {
  protected:
    std::filesystem::path Write(const std::string& text) {
        WriteTextFile(dir_ / "fw.upd", text);
        return dir_ / "fw.upd";
    }

    std::string Corrupted() const {
        return "Firmware file Corrupted\r" + (dir_ / "fw.upd").string() + "\rClosing...";
    }

    TempDir dir_;
    const std::vector<std::string> packed_ = PackFirmwareLines(SplitTextLines(kHex), 0xC0);
};

TEST_F(FirmwareFileOnDisk, AcceptsEveryKindOfLineEnd) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const DecryptedFirmware text = ReadFirmwareFile(Write(Join(packed_, end)), 0xC0);
        EXPECT_EQ(text.version, "C0");
        EXPECT_EQ(text.hexLines, SplitTextLines(kHex));
    }
    EXPECT_EQ(ReadFirmwareFile(Write(PackFirmware(kHex, 0xC0)), std::nullopt).hexLines.size(), 2u);
}

TEST_F(FirmwareFileOnDisk, ReportsEachFailureWithItsMessage) {
    struct Case {
        const char* what;
        std::function<std::string(std::vector<std::string>)> text;  // from the good lines
        std::uint8_t expectedVersion;
        bool corrupted;  // else the version message
    };
    const Case cases[] = {
        {"one character of the integrity line changed",
         [](std::vector<std::string> l) {
             l[0][5] = l[0][5] == 'A' ? 'B' : 'A';
             return Join(l, "\r\n");
         },
         0xC0, true},
        {"one digit of a record changed",
         [](std::vector<std::string> l) {
             l[2][0] = l[2][0] == '0' ? '1' : '0';
             return Join(l, "\r\n");
         },
         0xC0, true},
        {"a line that is no hex text, under a matching digest",
         [](std::vector<std::string> l) {
             l[2][3] = 'x';
             l[0] = IntegrityLine({l.begin() + 1, l.end()});
             return Join(l, "\r\n");
         },
         0xC0, true},
        {"an empty file", [](std::vector<std::string>) { return std::string(); }, 0xC0, true},
        {"a line removed",
         [](std::vector<std::string> l) {
             l.pop_back();
             return Join(l, "\r\n");
         },
         0xC0, true},
        {"a good file of another version",
         [](std::vector<std::string> l) { return Join(l, "\r\n"); }, 0xC1, false},
        {"no version line at all",
         [](std::vector<std::string>) { return IntegrityLine({}) + "\r\n"; }, 0xC0, false},
    };
    for (const Case& c : cases) {
        const auto file = Write(c.text(packed_));
        EXPECT_EQ(MessageOf([&] { ReadFirmwareFile(file, c.expectedVersion); }),
                  c.corrupted ? Corrupted() : std::string(kFirmwareVersionIncorrectMessage))
            << c.what;
    }
}

TEST_F(FirmwareFileOnDisk, MissingFileIsNotFoundWithItsPath) {
    const auto missing = dir_ / "FirmWare" / "none.upd";
    EXPECT_EQ(MessageOf([&] { ReadFirmwareFile(missing, 0xC0); }),
              "Firmware file not found\r" + missing.string() + "\rClosing...");
}

// A folder where the file belongs is named as one: "not found" sent users looking for a file
// that was there.
TEST_F(FirmwareFileOnDisk, AFolderIsToldAsAFolder) {
    EXPECT_EQ(MessageOf([&] { ReadFirmwareFile(dir_.Path(), 0xC0); }),
              "Firmware file is a folder\r" + dir_.Path().string() + "\rClosing...");
}

// A firmware file is small; one that never ends is refused at its bound, naming it.
TEST_F(FirmwareFileOnDisk, AnEndlessFileIsRefusedAtItsBound) {
    EXPECT_EQ(MessageOf([&] { ReadFirmwareFile("/dev/zero", 0xC0); }),
              "/dev/zero is larger than 8388608 bytes, the most a firmware file can hold"
              "\rClosing...");
}

class FirmwareForController : public ::testing::Test {
  protected:
    void Settings(const std::string& text) { WriteTextFile(dir_ / "progsetting.ini", text); }
    void Firmware(const std::string& name, std::uint8_t version, const std::string& hex = kHex) {
        std::filesystem::create_directories((dir_ / name).parent_path());
        WriteTextFile(dir_ / name, PackFirmware(hex, version));
    }
    FirmwareImage Load(const std::string& signature) {
        return LoadFirmwareForController(dir_.Path(), signature, ini_, "FirmWare\\asked.upd");
    }

    TempDir dir_;
    IniFile ini_{dir_ / "progsetting.ini"};
};

TEST_F(FirmwareForController, MissingKeysGiveTheTableDefaults) {
    struct Case {
        const char* signature;
        const char* file;
        std::uint8_t version;
        std::uint16_t page;
        std::uint32_t flash;
    };
    const Case cases[] = {
        {"1E9306", "FirmWare/zrmpicusb.upd", 192, 64, 8192},
        {"1E9702", "FirmWare/brennick.upd", 128, 256, 0x20000},
    };
    for (const Case& c : cases) {
        const auto selection = SelectFirmware(c.signature, dir_.Path(), ini_);
        ASSERT_TRUE(selection.has_value()) << c.signature;
        EXPECT_EQ(selection->file, dir_ / c.file);
        EXPECT_EQ(selection->expectedVersion, c.version);
        EXPECT_EQ(selection->ispPageSize, c.page);
        EXPECT_EQ(selection->ispFlashSize, c.flash);
    }
    EXPECT_FALSE(SelectFirmware("1E9999", dir_.Path(), ini_).has_value());
    EXPECT_FALSE(SelectFirmware("1e9702", dir_.Path(), ini_).has_value());
}

TEST_F(FirmwareForController, SettingsNameTheFileAndVersionWithoutRegardToCase) {
    Settings(
        "[appsetting]\nfirmwarezrmsuper=firmware\\Super.UPD\nSVERZRMSUPER=$82\nSVERZRM=junk\n");
    Firmware("FirmWare/super.upd", 0x82);
    const auto super = SelectFirmware("1E9702", dir_.Path(), ini_);
    EXPECT_EQ(super->file, dir_ / "FirmWare/super.upd");
    EXPECT_EQ(super->expectedVersion, 0x82);
    EXPECT_EQ(SelectFirmware("1E9306", dir_.Path(), ini_)->expectedVersion, 192);
}

TEST_F(FirmwareForController, BuildsTheImageOfTheControllersFlashSize) {
    Firmware("FirmWare/zrmpicusb.upd", 192);
    const FirmwareImage firmware = Load("1E9306");
    EXPECT_EQ(firmware.selection.ispPageSize, 64);
    ASSERT_EQ(firmware.image.Size(), 8192u);
    for (std::uint32_t a = 0; a < 16; ++a) {
        EXPECT_EQ(firmware.image.GetValue(a), a);
    }
    EXPECT_EQ(firmware.image.GetValue(16), 0xFF);
    EXPECT_EQ(firmware.image.GetValue(8191), 0xFF);
}

// Nothing reaches the controller's erase that could not be programmed whole.
TEST_F(FirmwareForController, RecordsThatCannotBeProgrammedAreRefused) {
    struct Case {
        const char* name;
        const char* hex;
        std::string message;
    };
    const std::filesystem::path file = dir_ / "FirmWare/zrmpicusb.upd";
    const Case cases[] = {
        {"beyond the 8 KiB flash", ":020000000102FB\r\n:02200000AABB79\r\n:00000001FF\r\n",
         FirmwareTooLargeMessage(file, 8192)},
        {"64 bytes at 0x3000", ":020000000102FB\r\n:023000000102CB\r\n:00000001FF\r\n",
         FirmwareTooLargeMessage(file, 8192)},
        {"not hex", "Hello, world\r\n", FirmwareNoRecordsMessage(file)},
        {"only the end record", ":00000001FF\r\n", FirmwareNoRecordsMessage(file)},
        {"a damaged checksum", ":020000000102FC\r\n:00000001FF\r\n",
         FirmwareCorruptedMessage(file)},
    };
    for (const Case& c : cases) {
        Firmware("FirmWare/zrmpicusb.upd", 192, c.hex);
        EXPECT_EQ(MessageOf([&] { Load("1E9306"); }), c.message) << c.name;
    }
    EXPECT_EQ(FirmwareTooLargeMessage(file, 8192),
              "Firmware file does not fit the controller's 8192 bytes of flash\r" + file.string() +
                  "\rClosing...");
}

TEST_F(FirmwareForController, FailuresComeWithTheUsersTexts) {
    Settings("[AppSetting]\nSVERZRM=$C1\n");
    Firmware("FirmWare/zrmpicusb.upd", 0xC0);
    EXPECT_EQ(MessageOf([&] { Load("1E9306"); }), kFirmwareVersionIncorrectMessage);
    EXPECT_EQ(
        MessageOf([&] { Load("1E9702"); }),
        "Firmware file not found\r" + (dir_ / "FirmWare/brennick.upd").string() + "\rClosing...");
    // A controller with no firmware names the file the caller offered.
    EXPECT_EQ(
        MessageOf([&] { Load("1E9501"); }),
        "Firmware file not found\r" + (dir_ / "FirmWare/asked.upd").string() + "\rClosing...");
}

}  // namespace
}  // namespace velto::firmware
