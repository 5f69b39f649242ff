#include "window/WriteLog.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/sha.h>

#include "store/WriteLogFile.h"
#include "window/SlotDetails.h"
#include "window/SlotRows.h"

namespace velto {

namespace {

constexpr const char* kLogFileName = "write-log.jsonl";

std::string HexByte(std::uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// The slot's own text, without the number the list puts in front of it.
std::string DescriptionText(const std::string& listed) {
    std::string text = TrimSpaces(listed);
    if (text.size() >= 4 && std::isdigit(static_cast<unsigned char>(text[0])) &&
        std::isdigit(static_cast<unsigned char>(text[1])) &&
        std::isdigit(static_cast<unsigned char>(text[2])) && text[3] == ' ') {
        text = TrimSpaces(text.substr(4));
    }
    return text;
}

}  // namespace

std::int64_t SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void AppendToWriteLog(const std::filesystem::path& settingsFolder, WriteLogRecord record,
                      Prompter& prompts, std::int64_t now) {
    record.Time = IsoUtcTime(now);
    try {
        // Bytes that are not UTF-8 in a file name or text are replaced: the record is kept.
        WriteLogFile(WriteLogPath(settingsFolder))
            .Append(WriteLogJson(record).dump(-1, ' ', false,
                                              nlohmann::json::error_handler_t::replace));
    } catch (const std::exception& e) {
        // The programming has happened; only its record is missing, and the user must know.
        prompts.Ask(MsgKind::Warning, "",
                    std::string("The write log could not be written\r") + e.what(), MsgButtons::Ok,
                    MsgResult::Ok);
    }
}

std::filesystem::path WriteLogPath(const std::filesystem::path& settingsFolder) {
    return settingsFolder / kLogFileName;
}

WriteLog::WriteLog(ProgrammerLink& link, Prompter& prompts)
    : Now(SystemSeconds), link_(link), prompts_(prompts) {}

bool WriteLog::ProgrammerReached() const {
    return !link_.OpenedSerial.empty() && !link_.SettingsFolder.empty();
}

WriteLogRecord WriteLog::Begin(const std::string& command) const {
    WriteLogRecord record;
    record.Command = command;
    return record;
}

void WriteLog::Append(WriteLogRecord record) {
    if (!ProgrammerReached()) {
        return;
    }
    // Taken at the end: a command that connects on its own knows its programmer only then.
    record.Serial = link_.OpenedSerial;
    const ProgrammerGeometry& g = link_.Geometry;
    record.ProgrammerType = g.ProgrammerType;
    if (g.ReportedFirmwareVersion) {
        record.FirmwareVersion = HexByte(*g.ReportedFirmwareVersion);
    }
    AppendToWriteLog(link_.SettingsFolder, std::move(record), prompts_, Now());
}

void WriteLog::Finish(WriteLogRecord& record, WriteOutcome outcome, const std::string& message) {
    record.Outcome = outcome;
    record.Message = message;
    Append(record);
}

void WriteLog::Append(const std::string& command, const WriteReport& report) {
    WriteLogRecord record = Begin(command);
    TakeReport(record, report);
    Append(std::move(record));
}

void DescribeFile(WriteLogRecord& record, const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    record.File = (error ? file : absolute).string();
    // A pipe or a device has no contents to describe, and reading one (/dev/zero, a FIFO
    // without a writer) would never end: only a regular file gets its size and hash.
    if (!std::filesystem::is_regular_file(file, error)) {
        return;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return;
    }
    CryptoPP::SHA256 hash;
    std::array<char, 65536> buffer{};
    std::uintmax_t size = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        hash.Update(reinterpret_cast<const CryptoPP::byte*>(buffer.data()), got);
        size += got;
    }
    if (in.bad()) {
        return;
    }
    std::array<CryptoPP::byte, CryptoPP::SHA256::DIGESTSIZE> digest{};
    hash.Final(digest.data());
    std::string text;
    CryptoPP::ArraySource(digest.data(), digest.size(), true,
                          new CryptoPP::HexEncoder(new CryptoPP::StringSink(text), false));
    record.FileSize = size;
    record.FileSha256 = text;
}

void DescribeSlot(WriteLogRecord& record, const SlotEntry& entry, const SlotDirectory& entries,
                  std::uint8_t programmerType) {
    std::int32_t number = entries.EntryCount() + 1;
    for (std::int32_t i = 0; i < entries.EntryCount(); ++i) {
        if (entries.Get(i).StartPage() == entry.StartPage()) {
            number = i + 1;
        }
    }
    record.Slot = programmerType < 2 ? 1 : number;
    record.FirstPage = entry.StartPage();
    record.PageCount = entry.PageCount();
    record.Description = DescriptionText(entry.Description());
    record.Device = TrimSpaces(entry.Device());
}

}  // namespace velto
