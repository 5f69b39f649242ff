#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace velto {

// "-" in place of a file name: standard output for a file a command writes, standard input for
// one it reads.
bool NamesStandardStream(const std::filesystem::path& path);

// The descriptor a path stands for when it names one this process already has open: "-" and
// /dev/stdout are 1, /dev/stderr 2, /dev/fd/N and /proc/self/fd/N are N. Such a name is written
// through the open descriptor, never opened anew: a new opening would start at offset 0 of a
// file the shell opened for appending.
std::optional<int> OpenDescriptorNamed(const std::filesystem::path& path);

// Writes `content` to `path` so that the file only ever holds its old or its new contents:
// the bytes go to a temporary file in the same folder, which is flushed and then renamed over
// the target. A file that is replaced keeps its permissions, a new one gets those the umask
// gives; a symbolic link stays a link and its target is replaced. Throws std::runtime_error
// with a message naming the file when anything fails; the temporary file is removed and an
// earlier file of that name is left untouched.
//
// A target that is not a regular file (a pipe, a FIFO, a terminal, a character device such as
// /dev/null) and a name of an open descriptor (see OpenDescriptorNamed) get the bytes written
// into them directly: renaming over them would put a file in their place, and nothing would
// reach the reader. Those writes cannot be atomic; a reader sees what arrived.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

// Makes sure, before long work whose result goes to `path`, that WriteFileAtomically could
// put a file there: a temporary file is created in its folder and removed again, and `path`
// must not be a folder. Throws std::runtime_error "Cannot write PATH: " + the system's reason
// ("No such file or directory", "Not a directory", "Permission denied"...) otherwise. Nothing
// is left behind, and an existing file of that name is not touched. A target written directly
// (see WriteFileAtomically) must be open for writing or writable; a FIFO is not opened, so no
// reader is needed yet.
void RequireWritable(const std::filesystem::path& path);

}  // namespace velto
