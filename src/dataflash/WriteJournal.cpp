#include "dataflash/WriteJournal.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <map>
#include <set>
#include <span>

#include "hex/Crc32.h"
#include "hex/HexDigits.h"
#include "link/ProgrammerError.h"
#include "store/AtomicFile.h"

namespace velto {

namespace {

constexpr const char* kFormat = "2";
constexpr std::size_t kLongestText = 256;
constexpr std::int32_t kLargestPage = 4096;
constexpr std::int32_t kMostPages = 1 << 20;

std::optional<JournalOperation> OperationNamed(const std::string& name) {
    for (JournalOperation op : {JournalOperation::New, JournalOperation::Replace,
                                JournalOperation::Delete, JournalOperation::LoadUnit}) {
        if (name == OperationName(op)) {
            return op;
        }
    }
    return std::nullopt;
}

std::string HexText(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        hexdigits::AppendHex(text, bytes[i], 2);
    }
    return text;
}

std::string PageText(std::int32_t page, const std::uint8_t* bytes, std::size_t count) {
    std::string text = std::to_string(page);
    text += ' ';
    text += HexText(bytes, count);
    return text;
}

std::string ChecksumText(std::string_view text) {
    std::string hex;
    hexdigits::AppendHex(
        hex, Crc32(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())), 8);
    return hex;
}

// Raised while reading a journal: what is wrong with it.
struct Damaged {
    std::string Problem;
};

std::int64_t Number(const std::string& key, std::string_view text, std::int64_t most) {
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.size() > 10 || error != std::errc() || at != end || value < 0 ||
        value > most) {
        throw Damaged{key + " is not a number from 0 to " + std::to_string(most)};
    }
    return value;
}

PageBytes Bytes(const std::string& key, std::string_view text, std::size_t size) {
    if (text.size() != size * 2 || !hexdigits::AllHex(text)) {
        throw Damaged{key + " does not hold " + std::to_string(size) + " bytes"};
    }
    PageBytes bytes;
    bytes.reserve(size);
    for (std::size_t at = 0; at < text.size(); at += 2) {
        bytes.push_back(hexdigits::ByteAt(text, at));
    }
    return bytes;
}

std::pair<std::int32_t, std::string_view> Split(const std::string& key, std::string_view value,
                                                std::int32_t pages) {
    const auto blank = value.find(' ');
    if (blank == std::string_view::npos) {
        throw Damaged{key + " has no page number"};
    }
    const auto page = Number(key, value.substr(0, blank), pages - 1);
    return {static_cast<std::int32_t>(page), value.substr(blank + 1)};
}

std::string Text(const std::string& key, const std::string& value) {
    if (value.size() > kLongestText) {
        throw Damaged{key + " is too long"};
    }
    for (char c : value) {
        if (static_cast<unsigned char>(c) < 0x20) {
            throw Damaged{key + " holds a control character"};
        }
    }
    return value;
}

// The journal's lines by key, each key once except Before; the checksum checked first.
std::multimap<std::string, std::string> Fields(const std::string& text) {
    const auto mark = text.rfind("Checksum=");
    if (mark == std::string::npos || (mark != 0 && text[mark - 1] != '\n')) {
        throw Damaged{"it has no checksum (it may have been cut short)"};
    }
    std::string written = text.substr(mark + 9);
    if (!written.empty() && written.back() == '\n') {
        written.pop_back();
    }
    if (written != ChecksumText(std::string_view(text).substr(0, mark))) {
        throw Damaged{"its checksum does not match its contents"};
    }
    std::multimap<std::string, std::string> fields;
    std::size_t at = 0;
    while (at < mark) {
        const auto end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            throw Damaged{"a line holds no field"};
        }
        std::string key = line.substr(0, equals);
        static const std::set<std::string> kKeys{
            "Format", "Operation", "Serial",   "Location", "Type",    "Firmware",
            "Tag",    "Time",      "PageSize", "Pages",    "Subject", "FallbackText",
            "Commit", "Old",       "Guard",    "Fallback", "Before",  "Target"};
        if (kKeys.count(key) == 0) {
            throw Damaged{"it holds a field the loader never writes (" + Text("A field", key) +
                          ")"};
        }
        if (key != "Before" && fields.count(key) != 0) {
            throw Damaged{key + " appears more than once"};
        }
        if (fields.size() > kMostJournalSlots + 20) {
            throw Damaged{"it lists more slots than a programmer holds"};
        }
        fields.emplace(std::move(key), line.substr(equals + 1));
    }
    return fields;
}

const std::string& Required(const std::multimap<std::string, std::string>& fields,
                            const std::string& key) {
    const auto found = fields.find(key);
    if (found == fields.end()) {
        throw Damaged{key + " is missing"};
    }
    return found->second;
}

const std::string* Optional(const std::multimap<std::string, std::string>& fields,
                            const std::string& key) {
    const auto found = fields.find(key);
    return found == fields.end() ? nullptr : &found->second;
}

UnfinishedWrite Read(const std::string& text) {
    const auto fields = Fields(text);
    if (Required(fields, "Format") != kFormat) {
        throw Damaged{"it is of another format"};
    }
    UnfinishedWrite write;
    const auto operation = OperationNamed(Required(fields, "Operation"));
    if (!operation) {
        throw Damaged{"Operation is none the loader knows"};
    }
    write.Operation = *operation;
    write.WholeUnit = *operation == JournalOperation::LoadUnit;
    ProgrammerIdentity& programmer = write.Programmer;
    programmer.Serial = Text("Serial", Required(fields, "Serial"));
    programmer.Location = Text("Location", Required(fields, "Location"));
    programmer.ProgrammerType =
        static_cast<std::int32_t>(Number("Type", Required(fields, "Type"), 3));
    if (const auto* firmware = Optional(fields, "Firmware")) {
        programmer.FirmwareVersion = static_cast<std::uint8_t>(Number("Firmware", *firmware, 255));
    }
    if (const auto* tag = Optional(fields, "Tag")) {
        programmer.Tag = static_cast<std::uint16_t>(Number("Tag", *tag, 65535));
    }
    write.Time = Text("Time", Required(fields, "Time"));
    write.PageSize =
        static_cast<std::int32_t>(Number("PageSize", Required(fields, "PageSize"), kLargestPage));
    write.PageCount =
        static_cast<std::int32_t>(Number("Pages", Required(fields, "Pages"), kMostPages));
    if (write.PageSize < static_cast<std::int32_t>(kSlotHeaderSize) || write.PageCount == 0) {
        throw Damaged{"PageSize or Pages is too small"};
    }
    const auto size = static_cast<std::size_t>(write.PageSize);
    write.Subject = Text("Subject", Required(fields, "Subject"));
    write.FallbackText = Text("FallbackText", Required(fields, "FallbackText"));

    const auto [commitPage, commitHex] =
        Split("Commit", Required(fields, "Commit"), write.PageCount);
    write.Commit = {commitPage, Bytes("Commit", commitHex, size)};
    write.OldCommit = Bytes("Old", Required(fields, "Old"), size);
    if (const auto* guard = Optional(fields, "Guard")) {
        const auto [page, hex] = Split("Guard", *guard, write.PageCount);
        write.Guard = PageContent{page, Bytes("Guard", hex, size)};
        if (page != commitPage) {
            throw Damaged{"Guard is not at the commit page"};
        }
    }
    const auto [fallbackPage, fallbackHex] =
        Split("Fallback", Required(fields, "Fallback"), write.PageCount);
    if (fallbackPage != commitPage) {
        throw Damaged{"Fallback is not at the commit page"};
    }
    write.Fallback = {PageContent{fallbackPage, Bytes("Fallback", fallbackHex, size)}};

    const auto befores = fields.equal_range("Before");
    for (auto it = befores.first; it != befores.second; ++it) {
        const auto [page, hex] = Split("Before", it->second, write.PageCount);
        if (!write.Before.empty() && page <= write.Before.back().StartPage) {
            throw Damaged{"Before does not list the slots in page order"};
        }
        DirectorySlot slot{page, {}};
        const PageBytes header = Bytes("Before", hex, kSlotHeaderSize);
        std::copy(header.begin(), header.end(), slot.Header.begin());
        write.Before.push_back(slot);
    }
    if (write.Before.size() > kMostJournalSlots) {
        throw Damaged{"it lists more slots than a programmer holds"};
    }
    if (const auto* target = Optional(fields, "Target")) {
        write.Target = static_cast<std::size_t>(Number("Target", *target, kMostJournalSlots));
    }
    const bool overwrites =
        *operation == JournalOperation::Replace || *operation == JournalOperation::Delete;
    if (overwrites != write.Target.has_value()) {
        throw Damaged{overwrites ? "Target is missing" : "Target does not belong to the write"};
    }
    if (write.Target && (*write.Target >= write.Before.size() ||
                         write.Before[*write.Target].StartPage != commitPage)) {
        throw Damaged{"Target is not a slot the directory listed at the commit page"};
    }
    if (write.WholeUnit && commitPage != 0) {
        throw Damaged{"a unit load begins at page 0"};
    }
    if (*operation == JournalOperation::New) {
        for (const DirectorySlot& slot : write.Before) {
            if (slot.StartPage >= commitPage) {
                throw Damaged{"a new slot goes after every listed one"};
            }
        }
    }
    return write;
}

}  // namespace

const char* OperationName(JournalOperation operation) {
    switch (operation) {
        case JournalOperation::New:
            return "new";
        case JournalOperation::Replace:
            return "replace";
        case JournalOperation::Delete:
            return "delete";
        case JournalOperation::LoadUnit:
            return "load-unit";
    }
    return "";
}

std::string JournalTimeNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

std::string ProgrammerIdentity::Text() const {
    std::string text = Serial.empty() ? std::string("(no serial number)") : Serial;
    if (!Location.empty()) {
        text += " at ";
        text += Location;
    }
    return text;
}

std::string JournalText(const UnfinishedWrite& write) {
    const ProgrammerIdentity& programmer = write.Programmer;
    std::string text =
        "# A DataFlash write that has not finished. The loader repairs it at the next Read\n"
        "# of this programmer and then removes this file.\n";
    const auto line = [&text](const char* key, const std::string& value) {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    };
    line("Format", kFormat);
    line("Operation", OperationName(write.Operation));
    line("Serial", programmer.Serial);
    line("Location", programmer.Location);
    line("Type", std::to_string(programmer.ProgrammerType));
    if (programmer.FirmwareVersion) {
        line("Firmware", std::to_string(*programmer.FirmwareVersion));
    }
    if (programmer.Tag) {
        line("Tag", std::to_string(*programmer.Tag));
    }
    line("Time", write.Time);
    line("PageSize", std::to_string(write.PageSize));
    line("Pages", std::to_string(write.PageCount));
    line("Subject", write.Subject);
    line("FallbackText", write.FallbackText);
    line("Commit",
         PageText(write.Commit.Page, write.Commit.Bytes.data(), write.Commit.Bytes.size()));
    line("Old", HexText(write.OldCommit.data(), write.OldCommit.size()));
    if (write.Guard) {
        line("Guard",
             PageText(write.Guard->Page, write.Guard->Bytes.data(), write.Guard->Bytes.size()));
    }
    for (const PageContent& page : write.Fallback) {
        line("Fallback", PageText(page.Page, page.Bytes.data(), page.Bytes.size()));
    }
    for (const DirectorySlot& slot : write.Before) {
        line("Before", PageText(slot.StartPage, slot.Header.data(), slot.Header.size()));
    }
    if (write.Target) {
        line("Target", std::to_string(*write.Target));
    }
    line("Checksum", ChecksumText(text));
    return text;
}

JournalReading ParseJournal(const std::string& text) {
    try {
        return {Read(text), {}};
    } catch (const Damaged& damaged) {
        return {std::nullopt, damaged.Problem};
    }
}

void SaveUnfinishedWrite(const std::filesystem::path& settingsFolder,
                         const UnfinishedWrite& write) {
    try {
        std::error_code ignored;  // a folder that cannot be made shows in the write below
        std::filesystem::create_directories(settingsFolder, ignored);
        WriteFileAtomically(UnfinishedWritePath(settingsFolder, write.Programmer),
                            JournalText(write));
    } catch (const std::exception& e) {
        throw ProgrammerError(
            std::string("Nothing was written: the loader cannot record the write in progress\r") +
            e.what());
    }
}

void ClearUnfinishedWrite(const std::filesystem::path& settingsFolder,
                          const ProgrammerIdentity& programmer) {
    std::error_code ignored;
    std::filesystem::remove(UnfinishedWritePath(settingsFolder, programmer), ignored);
}

}  // namespace velto
