// Copy Unit of a full portable programmer (31 slots of 258 pages) on the simulator with the
// virtual clock: the real time it takes, and the protocol time it would take on the wire.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>

#include "dataflash/DataFlashOperations.h"
#include "link/Clock.h"
#include "link/ProgrammerLink.h"
#include "ports/ProgressView.h"
#include "ports/Prompter.h"
#include "sim/SimBridge.h"

namespace {

using namespace velto;

constexpr int kType = 3;
constexpr int kSlots = 31;
constexpr std::uint32_t kPagesPerSlot = 258;
constexpr std::uint32_t kPageSize = 1024;
// Each page read waits 50 ms after its command and 10 ms before its data.
constexpr double kSpecifiedReadWaitMs = 60.0;

class SilentPrompter final : public Prompter {
  public:
    MsgResult Ask(MsgKind, const std::string&, const std::string&, MsgButtons,
                  MsgResult defaultButton) override {
        return defaultButton;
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

// Every slot full: a valid header chained to the next slot, then pages of data.
sim::SimState FullUnit() {
    sim::SimState state = sim::MakeState(kType, 0x82);
    for (std::uint32_t k = 0; k < kSlots; ++k) {
        std::uint8_t* slot = state.dataFlash.data() + k * kPagesPerSlot * kPageSize;
        for (std::uint32_t i = 0; i < kPagesPerSlot * kPageSize; ++i) {
            slot[i] = static_cast<std::uint8_t>(i * 7 + k);
        }
        const std::uint32_t next = (k + 1) * kPagesPerSlot;
        slot[0] = static_cast<std::uint8_t>(next & 0xFF);
        slot[1] = static_cast<std::uint8_t>(next >> 8);
        slot[2] = 0x00;
        slot[3] = static_cast<std::uint8_t>(kPagesPerSlot & 0xFF);
        slot[4] = static_cast<std::uint8_t>(kPagesPerSlot >> 8);
    }
    return state;
}

void BM_CopyUnitFullType3(benchmark::State& bench) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velto-bench-copy-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::FILE* settings = std::fopen((folder / "progsetting.ini").c_str(), "w");
        std::fputs("[AppSetting]\r\nSVERZRMSUPER=$82\r\n", settings);
        std::fclose(settings);
    }
    const sim::SimState unit = FullUnit();
    double virtualMs = 0;
    double identifyMs = 0;
    std::uintmax_t fileBytes = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        sim::SimBridge bridge(unit);
        VirtualClock clock;
        SilentPrompter prompter;
        ProgrammerLink link(bridge, clock, prompter);
        link.ProgramFolder = folder / "";
        link.SettingsFolder = folder / "";
        NullProgressView view;
        DataFlashOperations form(link, view);
        bench.ResumeTiming();

        if (!form.CopyUnitToFile(folder / "full.prg", kSlots)) {
            bench.SkipWithError("copy failed");
            break;
        }

        bench.PauseTiming();
        virtualMs = static_cast<double>(clock.NowMs());
        // Identification is everything before the first page read's 50 ms command wait that
        // is followed by its 10 ms data wait.
        const auto& waits = clock.Waits();
        std::size_t first = 0;
        while (first + 1 < waits.size() && !(waits[first] == 50 && waits[first + 1] == 10)) {
            ++first;
        }
        identifyMs = std::accumulate(waits.begin(), waits.begin() + first, 0.0);
        fileBytes = std::filesystem::file_size(folder / "full.prg");
        bench.ResumeTiming();
    }
    const double pages = kSlots * kPagesPerSlot;
    bench.counters["virtual_s"] = virtualMs / 1000.0;
    bench.counters["specified_s"] = (identifyMs + pages * kSpecifiedReadWaitMs) / 1000.0;
    bench.counters["identify_s"] = identifyMs / 1000.0;
    bench.counters["pages"] = pages;
    bench.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_CopyUnitFullType3)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
