#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "app/cli/CliCommand.h"
#include "hex/HexFile.h"
#include "hex/MemoryImage.h"
#include "link/ProgrammerLink.h"
#include "sim/SimBridge.h"
#include "support/TempDir.h"
#include "usb/UsbBusDouble.h"

namespace velto::testing {

// The tool with the shipped device database in its program folder, talking to a simulated
// programmer kept in a temporary folder.
class SlotTool : public ::testing::Test {
  protected:
    SlotTool() {
        namespace fs = std::filesystem;
        fs::create_directories(Program());
        WriteTextFile(Program() / "velto", "");
        const fs::path shipped = fs::path(VELTO_TEST_DATA) / ".." / ".." / "data";
        fs::copy_file(shipped / "DEVICES.INI", Program() / "DEVICES.INI");
        fs::copy_file(shipped / "progsetting.ini", Program() / "progsetting.ini");
    }

    std::filesystem::path Program() const { return dir_ / "program"; }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Fixture(const std::string& name) {
        return (std::filesystem::path(VELTO_TEST_DATA) / "slot" / name).string();
    }
    static std::string Blink18() { return Fixture("pic18f4550_blink.hex"); }
    static std::string Blink16() { return Fixture("pic16f877a_blink.hex"); }

    CliResult Run(const cli::Args& args, const std::string& input = "", bool interactive = false) {
        if (!bus_) {
            return RunCli(Program() / "velto", args, input, interactive);
        }
        return RunCli(Program() / "velto", args, input, interactive,
                      [] { return std::make_unique<VirtualClock>(); });
    }
    // From now on the tool reaches the simulated programmer as it reaches a real one
    // (VELTO_LINK=ftdi): FtdiBridge over the stand-in for libftdi1, on a USB bus whose
    // programmer keeps its state in the simulator folder.
    void PlugIntoUsb() {
        usbProgrammer_ = sim::OpenPersistentSim(dir_ / "sim");
        bus_ = std::make_unique<UsbBusDouble>();
        bus_->PlugProgrammer(usbProgrammer_->Chip());
        ::setenv("VELTO_LINK", "ftdi", 1);
    }
    void InitSim(int type) {
        ASSERT_EQ(Run({"sim", "init", "--type", std::to_string(type)}).status, cli::kExitOk);
    }
    // A new slot that must be written; extra arguments (such as --yes) follow.
    void New(const std::string& hex, const std::string& device, const std::string& description,
             const cli::Args& extra = {}) {
        cli::Args args{"new", hex, "--device", device, "--description", description};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliResult r = Run(args);
        ASSERT_EQ(r.status, cli::kExitOk) << r.err;
    }

    sim::SimState Sim() const { return sim::LoadSimState(dir_ / "sim"); }
    std::vector<std::uint8_t> Flash() const { return Sim().dataFlash; }
    static const ProgrammerTypeInfo& Row(int type) {
        return *ProgrammerTypeRow(static_cast<std::uint8_t>(type));
    }
    // `count` bytes of the simulated DataFlash from page `page` on.
    std::vector<std::uint8_t> FlashBytes(int type, std::int32_t page, std::size_t count) const {
        const std::vector<std::uint8_t> flash = Flash();
        const auto at = static_cast<std::ptrdiff_t>(page) * Row(type).PageSize;
        return {flash.begin() + at, flash.begin() + at + static_cast<std::ptrdiff_t>(count)};
    }
    // A slot file's bytes, slot offset 0 first.
    static std::vector<std::uint8_t> SlotFileBytes(const std::string& file, int type) {
        const auto size = static_cast<std::uint32_t>(Row(type).SlotBlockSize);
        MemoryImage image(size);
        EXPECT_EQ(HexFile::LoadFromFile(file, image, HexFormat::Unknown), 0) << file;
        return {image.DataPointer(0), image.DataPointer(0) + size};
    }

    // The slot list's rows as `list --tsv` gives them, title row first.
    std::vector<std::vector<std::string>> Rows() {
        const CliResult r = Run({"list", "--tsv"});
        EXPECT_EQ(r.status, cli::kExitOk) << r.err;
        std::vector<std::vector<std::string>> rows;
        std::string line;
        for (char c : r.out + "\n") {
            if (c == '\n' || c == '\r') {
                if (!line.empty()) {
                    std::vector<std::string> cells{""};
                    for (char d : line) {
                        if (d == '\t') {
                            cells.emplace_back();
                        } else {
                            cells.back() += d;
                        }
                    }
                    rows.push_back(cells);
                }
                line.clear();
            } else {
                line += c;
            }
        }
        return rows;
    }

    TempDir dir_;
    SimulatedToolEnvironment environment_{dir_ / "sim", dir_ / "data", dir_ / "program"};
    std::unique_ptr<sim::SimBridge> usbProgrammer_;
    std::unique_ptr<UsbBusDouble> bus_;
};

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One Intel HEX data record.
inline std::string HexRecord(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::vector<std::uint8_t> record{static_cast<std::uint8_t>(bytes.size()),
                                     static_cast<std::uint8_t>(address >> 8),
                                     static_cast<std::uint8_t>(address & 0xFF), 0x00};
    record.insert(record.end(), bytes.begin(), bytes.end());
    std::uint8_t sum = 0;
    for (std::uint8_t b : record) {
        sum = static_cast<std::uint8_t>(sum + b);
    }
    record.push_back(static_cast<std::uint8_t>(0x100 - sum));
    std::string text = ":";
    for (std::uint8_t b : record) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text + "\n";
}

}  // namespace velto::testing
