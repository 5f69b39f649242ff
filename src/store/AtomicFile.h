#pragma once

#include <filesystem>
#include <string_view>

namespace velto {

// Writes `content` to `path` so that the file only ever holds its old or its new contents:
// the bytes go to a temporary file in the same folder, which is flushed and then renamed over
// the target. A file that is replaced keeps its permissions, a new one gets those the umask
// gives; a symbolic link stays a link and its target is replaced. Throws std::runtime_error
// with a message naming the file when anything fails; the temporary file is removed and an
// earlier file of that name is left untouched.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace velto
