// Throughput of the hex file layer on an 8 MiB image: writing and reading Intel HEX, reading
// S-records. Files go to a fresh folder under the system's temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "hex/HexFile.h"
#include "hex/MemoryImage.h"

namespace {

using velto::HexFile;
using velto::HexFormat;
using velto::MemoryImage;

constexpr std::uint32_t kImageSize = 8u * 1024 * 1024;

// Mostly data with a few blank stretches, like a large firmware image.
MemoryImage MakeImage() {
    MemoryImage image(kImageSize);
    std::uint32_t state = 2463534242u;
    for (std::uint32_t a = 0; a < kImageSize; ++a) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        if ((a >> 12) % 16 != 7) {
            image.SetValue(a, static_cast<std::uint8_t>(state));
        }
    }
    return image;
}

class Workspace {
  public:
    Workspace() : image_(MakeImage()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velto-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        folder_ = pattern;
        if (HexFile::SaveToFile(IntelFile(), image_, HexFormat::IntelPlain) != 0 ||
            HexFile::SaveToFile(SRecordFile(), image_, HexFormat::SRec16) != 0) {
            throw std::runtime_error("cannot write the benchmark's files");
        }
    }
    ~Workspace() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const MemoryImage& Image() const { return image_; }
    std::filesystem::path IntelFile() const { return folder_ / "image.hex"; }
    std::filesystem::path SRecordFile() const { return folder_ / "image.s19"; }
    std::filesystem::path OutputFile() const { return folder_ / "out.hex"; }

  private:
    MemoryImage image_;
    std::filesystem::path folder_;
};

Workspace& Shared() {
    static Workspace workspace;
    return workspace;
}

void Count(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kImageSize);
}

void BM_WriteIntelHexFile(benchmark::State& state) {
    Workspace& w = Shared();
    for (auto _ : state) {
        if (HexFile::SaveToFile(w.OutputFile(), w.Image(), HexFormat::IntelPlain) != 0) {
            state.SkipWithError("SaveToFile failed");
        }
    }
    Count(state);
}

void BM_FormatIntelHexText(benchmark::State& state) {
    Workspace& w = Shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(velto::FormatHexText(w.Image(), HexFormat::IntelPlain));
    }
    Count(state);
}

void Read(benchmark::State& state, const std::filesystem::path& file) {
    MemoryImage image(kImageSize);
    for (auto _ : state) {
        if (HexFile::LoadFromFile(file, image, HexFormat::Unknown) != 0) {
            state.SkipWithError("LoadFromFile failed");
        }
    }
    Count(state);
}

void BM_ReadIntelHexFile(benchmark::State& state) {
    Read(state, Shared().IntelFile());
}
void BM_ReadSRecordFile(benchmark::State& state) {
    Read(state, Shared().SRecordFile());
}

BENCHMARK(BM_WriteIntelHexFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatIntelHexText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIntelHexFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSRecordFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
