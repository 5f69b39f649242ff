#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/shared/LinkSelection.h"

namespace velto::shared {

// Opens a connection to a display server and closes it again, so that a display that is named
// but not there (an X server that ended, a stale DISPLAY in a script) is told apart from one
// the window can use. "xcb": DISPLAY's X server, through its Unix socket in `x11SocketFolder`
// (or the abstract one of that name) for ":N" and "unix:N", over TCP port 6000 + N for
// "host:N" (as ssh -X sets it). "wayland": the compositor's socket, WAYLAND_DISPLAY inside
// XDG_RUNTIME_DIR unless it is an absolute path. Why it failed, or no value when the server
// accepted the connection.
std::optional<std::string> ConnectToDisplay(
    const std::string& platform, const std::string& display, const EnvironmentLookup& environment,
    const std::filesystem::path& x11SocketFolder = "/tmp/.X11-unix");

}  // namespace velto::shared
