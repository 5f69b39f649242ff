// Building a portable programmer's slot (type 3, 1024-byte pages) from a PIC18 HEX file with
// 128 KiB of code, configuration, user ID and data EEPROM: conversion into the code and data
// EEPROM images, the header and the slot image, as New does before it writes. Target: under
// 50 ms.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "hex/HexFile.h"
#include "ports/Prompter.h"
#include "slot/SlotBuild.h"
#include "slot/UploadDevice.h"
#include "store/AtomicFile.h"

namespace {

using namespace velto;

constexpr std::uint32_t kCodeSize = 128 * 1024;

class YesPrompter final : public Prompter {
  public:
    MsgResult Ask(MsgKind, const std::string&, const std::string&, MsgButtons, MsgResult) override {
        return MsgResult::Yes;
    }
    std::optional<std::string> OpenFile(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFile(const std::string&, const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
};

// Code in every byte, then the configuration, user-ID and data-EEPROM segments.
std::string Pic18HexText() {
    MemoryImage code(kCodeSize);
    for (std::uint32_t a = 0; a < kCodeSize; ++a) {
        code.SetValue(a, static_cast<std::uint8_t>((a * 7 + 3) & 0xFF));
    }
    std::string text = FormatHexText(code, HexFormat::IntelPlain);
    text.resize(text.size() - std::string(":00000001FF\r\n").size());
    text +=
        ":020000040020DA\r\n:08000000112233445566778894\r\n"
        ":020000040030CA\r\n:0E000000240E3E1E008181000FC00FE00F4055\r\n"
        ":0200000400F00A\r\n:040000005AA50102FA\r\n:00000001FF\r\n";
    return text;
}

void BM_BuildPic18Slot(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velto-slot-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "program");
    WriteFileAtomically(dir / "program" / "DEVICES.INI",
                        "[PIC18F8722]\r\nFuses=FFFFFFFFFFFFFFFF\r\nLockbits=FFFFFFFFFFFF\r\n"
                        "DeviceID=1420\r\nEEPROMSIZE=1024\r\nFlashSize=131072\r\n"
                        "BufferSize=64\r\nType=B\r\n");
    WriteFileAtomically(dir / "user.hex", Pic18HexText());

    SlotBuildRecord data;
    data.Family = PicFamily::Pic18F;
    data.DeviceName = "PIC18F8722";
    data.HexFileName = (dir / "user.hex").string();
    if (const auto fault = ReadDeviceForUpload(dir / "program", data.DeviceName, data)) {
        state.SkipWithError(fault->c_str());
        return;
    }
    SlotGeometry geometry{
        .ProgrammerType = 3, .DataFlashSize = 8388608, .SlotBlockSize = 264192, .PageSize = 1024};
    SlotDirectory entries;
    YesPrompter prompter;
    const SlotBuildContext context{data, geometry, entries, prompter, [] { return SlotOptions{}; },
                                   {},   {}};
    for (auto _ : state) {
        SlotBuildResult built = BuildSlot(context, SlotRequest{UploadMode::New, "Bench", 0});
        if (built.Outcome != CommandOutcome::Done) {
            state.SkipWithError("slot not built");
            break;
        }
        benchmark::DoNotOptimize(built.SlotImage.DataPointer(0));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BuildPic18Slot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
