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

// Makes sure, before long work whose result goes to `path`, that WriteFileAtomically could
// put a file there: a temporary file is created in its folder and removed again, and `path`
// must not be a folder. Throws std::runtime_error "Cannot write PATH: " + the system's reason
// ("No such file or directory", "Not a directory", "Permission denied"...) otherwise. Nothing
// is left behind, and an existing file of that name is not touched.
void RequireWritable(const std::filesystem::path& path);

}  // namespace velto
