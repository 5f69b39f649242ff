#include "dataflash/WriteJournal.h"

#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "hex/HexDigits.h"
#include "link/ProgrammerLink.h"
#include "store/AtomicFile.h"

namespace velto {

namespace {

constexpr const char* kJournalName = "unfinished-write.txt";

std::string HexText(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        hexdigits::AppendHex(text, bytes[i], 2);
    }
    return text;
}

std::optional<PageBytes> BytesOf(std::string_view text) {
    if (text.size() % 2 != 0 || !hexdigits::AllHex(text)) {
        return std::nullopt;
    }
    PageBytes bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t at = 0; at < text.size(); at += 2) {
        bytes.push_back(hexdigits::ByteAt(text, at));
    }
    return bytes;
}

std::optional<SlotHeaderBytes> HeaderOf(std::string_view text) {
    const auto bytes = BytesOf(text);
    if (!bytes || bytes->size() != kSlotHeaderSize) {
        return std::nullopt;
    }
    SlotHeaderBytes header{};
    std::copy(bytes->begin(), bytes->end(), header.begin());
    return header;
}

// "page hex" as one value.
std::string PageText(std::int32_t page, const std::uint8_t* bytes, std::size_t count) {
    return std::to_string(page) + " " + HexText(bytes, count);
}

std::optional<std::pair<std::int32_t, std::string>> SplitPage(const std::string& value) {
    const auto blank = value.find(' ');
    if (blank == std::string::npos || blank == 0) {
        return std::nullopt;
    }
    try {
        std::size_t used = 0;
        const int page = std::stoi(value.substr(0, blank), &used);
        if (used != blank || page < 0) {
            return std::nullopt;
        }
        return std::make_pair(static_cast<std::int32_t>(page), value.substr(blank + 1));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<PageContent> PageOf(const std::string& value) {
    const auto split = SplitPage(value);
    if (!split) {
        return std::nullopt;
    }
    auto bytes = BytesOf(split->second);
    if (!bytes || bytes->empty()) {
        return std::nullopt;
    }
    return PageContent{split->first, std::move(*bytes)};
}

}  // namespace

std::filesystem::path UnfinishedWritePath(const std::filesystem::path& settingsFolder) {
    return settingsFolder / kJournalName;
}

void SaveUnfinishedWrite(const std::filesystem::path& settingsFolder,
                         const UnfinishedWrite& write) {
    std::ostringstream text;
    text << "# A DataFlash write that has not finished. The loader repairs it at the next Read\n"
            "# of this programmer and then removes this file.\n";
    text << "Type=" << write.ProgrammerType << "\n";
    text << "WholeUnit=" << (write.WholeUnit ? 1 : 0) << "\n";
    text << "Subject=" << write.Subject << "\n";
    text << "Commit="
         << PageText(write.Commit.Page, write.Commit.Bytes.data(), write.Commit.Bytes.size())
         << "\n";
    if (write.Guard) {
        text << "Guard=" << HexText(write.Guard->data(), write.Guard->size()) << "\n";
    }
    for (const PageContent& page : write.Fallback) {
        text << "Fallback=" << PageText(page.Page, page.Bytes.data(), page.Bytes.size()) << "\n";
    }
    text << "FallbackText=" << write.FallbackText << "\n";
    for (const DirectorySlot& slot : write.Before) {
        text << "Before=" << PageText(slot.StartPage, slot.Header.data(), slot.Header.size())
             << "\n";
    }
    if (write.Target) {
        text << "Target=" << *write.Target << "\n";
    }
    try {
        std::error_code ignored;  // a folder that cannot be made shows in the write below
        std::filesystem::create_directories(settingsFolder, ignored);
        WriteFileAtomically(UnfinishedWritePath(settingsFolder), text.str());
    } catch (const std::exception& e) {
        throw ProgrammerError(
            std::string("Nothing was written: the loader cannot record the write in progress\r") +
            e.what());
    }
}

std::optional<UnfinishedWrite> LoadUnfinishedWrite(const std::filesystem::path& settingsFolder) {
    std::ifstream in(UnfinishedWritePath(settingsFolder), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    UnfinishedWrite write;
    bool hasType = false;
    bool hasCommit = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            return std::nullopt;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "Type") {
            if (value.size() != 1 || value[0] < '0' || value[0] > '3') {
                return std::nullopt;
            }
            write.ProgrammerType = value[0] - '0';
            hasType = true;
        } else if (key == "WholeUnit") {
            write.WholeUnit = value == "1";
        } else if (key == "Subject") {
            write.Subject = value;
        } else if (key == "FallbackText") {
            write.FallbackText = value;
        } else if (key == "Commit" || key == "Fallback") {
            auto page = PageOf(value);
            if (!page) {
                return std::nullopt;
            }
            if (key == "Commit") {
                write.Commit = std::move(*page);
                hasCommit = true;
            } else {
                write.Fallback.push_back(std::move(*page));
            }
        } else if (key == "Guard") {
            write.Guard = HeaderOf(value);
            if (!write.Guard) {
                return std::nullopt;
            }
        } else if (key == "Before") {
            const auto split = SplitPage(value);
            const auto header = split ? HeaderOf(split->second) : std::nullopt;
            if (!header) {
                return std::nullopt;
            }
            write.Before.push_back({split->first, *header});
        } else if (key == "Target") {
            try {
                write.Target = static_cast<std::size_t>(std::stoul(value));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    }
    if (!hasType || !hasCommit || (write.Target && *write.Target >= write.Before.size())) {
        return std::nullopt;
    }
    return write;
}

void ClearUnfinishedWrite(const std::filesystem::path& settingsFolder) {
    std::error_code ignored;
    std::filesystem::remove(UnfinishedWritePath(settingsFolder), ignored);
}

}  // namespace velto
