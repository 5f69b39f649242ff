#include "window/LoaderState.h"

#include "store/ProgramFiles.h"

namespace velto {

FolderRule FoldersForExecutable(std::filesystem::path executable) {
    return [executable = std::move(executable)] {
        return LoaderFolders{UserSettingsFolder(), ProgramFolderFor(executable)};
    };
}

}  // namespace velto
