// Where the journals of the programmers lie in the settings folder, and what becomes of one
// that must not be acted on.

#include <algorithm>
#include <fstream>
#include <system_error>

#include "dataflash/WriteJournal.h"
#include "link/ProgrammerFileName.h"

namespace velto {

namespace {

constexpr std::string_view kPrefix = "unfinished-write";
constexpr std::string_view kSuffix = ".txt";
// A journal holds a few pages and the directory's headers: far less than this.
constexpr std::uintmax_t kLargestJournal = 1024 * 1024;
constexpr std::size_t kMostJournals = 256;

bool LooksLikeJournal(const std::string& name) {
    return name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

}  // namespace

std::filesystem::path UnfinishedWritePath(const std::filesystem::path& settingsFolder,
                                          const ProgrammerIdentity& programmer) {
    std::string name(kPrefix);
    name += '-';
    name += ProgrammerFileName(programmer.Serial, programmer.Location);
    name += kSuffix;
    return settingsFolder / name;
}

std::vector<JournalFile> FindJournals(const std::filesystem::path& settingsFolder) {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(settingsFolder, ec)) {
        if (paths.size() >= kMostJournals) {
            break;
        }
        std::error_code kind;
        if (LooksLikeJournal(entry.path().filename().string()) && entry.is_regular_file(kind)) {
            paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<JournalFile> found;
    for (const auto& path : paths) {
        JournalFile file{path, {}};
        std::error_code sizeError;
        const auto size = std::filesystem::file_size(path, sizeError);
        if (sizeError || size > kLargestJournal) {
            file.Reading.Problem = "it is too large to be a journal";
        } else {
            std::ifstream in(path, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            file.Reading =
                in.bad() ? JournalReading{std::nullopt, "it cannot be read"} : ParseJournal(text);
        }
        found.push_back(std::move(file));
    }
    return found;
}

std::filesystem::path SetJournalAside(const std::filesystem::path& journal) {
    for (int n = 1; n < 100; ++n) {
        std::filesystem::path aside = journal;
        aside += n == 1 ? std::string(".set-aside") : ".set-aside-" + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::exists(aside, ec)) {
            continue;
        }
        std::filesystem::rename(journal, aside, ec);
        return ec ? journal : aside;
    }
    return journal;
}

void RemoveLeftoverJournalTemporaries(const std::filesystem::path& settingsFolder,
                                      const ProgrammerIdentity& programmer) {
    // The atomic write's temporary is ".NAME.xxxxxx" beside NAME.
    std::string prefix = ".";
    prefix += UnfinishedWritePath({}, programmer).filename().string();
    prefix += '.';
    std::vector<std::filesystem::path> leftovers;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(settingsFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) {
            leftovers.push_back(entry.path());
        }
    }
    for (const auto& path : leftovers) {
        std::filesystem::remove(path, ec);
    }
}

}  // namespace velto
