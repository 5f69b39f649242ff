#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "ports/Prompter.h"

namespace velto::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// One folder per fuzzing process; the readers under test take file names.
inline const std::filesystem::path& WorkFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velto-fuzz-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline std::filesystem::path WriteInput(const std::string& name, std::string_view text) {
    const std::filesystem::path path = WorkFolder() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return path;
}

// Every question answered Yes, so the fuzzer reaches the code behind it.
class YesPrompter : public Prompter {
  public:
    MsgResult Ask(MsgKind, const std::string&, const std::string&, MsgButtons buttons,
                  MsgResult defaultButton) override {
        switch (buttons) {
            case MsgButtons::YesNo:
                return MsgResult::Yes;
            case MsgButtons::Ok:
            case MsgButtons::OkCancel:
                return MsgResult::Ok;
            default:
                return defaultButton;
        }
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

}  // namespace velto::fuzz
