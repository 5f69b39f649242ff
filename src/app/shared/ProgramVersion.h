#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velto::shared {

// The version of this build of the loader ("0.1.0").
std::string_view LoaderVersion();

// What --version prints for `program` ("velto", "velto-loader"): the program and its version,
// then the firmware versions identification expects, as progsetting.ini in `programFolder`
// sets them (or the built-in ones, said so, when it is not there).
std::string VersionText(std::string_view program, const std::filesystem::path& programFolder);

}  // namespace velto::shared
