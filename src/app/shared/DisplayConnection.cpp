#include "app/shared/DisplayConnection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <system_error>

namespace velto::shared {

namespace {

// A remote X server that does not answer must not hold the check up for long.
constexpr int kConnectTimeoutMs = 2000;

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// Connects a fresh socket to `address`, waiting at most kConnectTimeoutMs; 0 or the error.
int ConnectSocket(int family, int type, int protocol, const sockaddr* address, socklen_t length) {
    const int fd = ::socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    if (::connect(fd, address, length) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd waiting{fd, POLLOUT, 0};
            const int ready = ::poll(&waiting, 1, kConnectTimeoutMs);
            socklen_t size = sizeof error;
            if (ready == 0) {
                error = ETIMEDOUT;
            } else if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
                error = errno;
            }
        }
    }
    ::close(fd);
    return error;
}

// 0 when something listens on the Unix socket `path` (abstract: in the abstract namespace).
int ConnectUnix(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) {
        return ENAMETOOLONG;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    return ConnectSocket(AF_UNIX, SOCK_STREAM, 0, reinterpret_cast<const sockaddr*>(&address),
                         length);
}

int ConnectTcp(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        return EHOSTUNREACH;
    }
    int error = EHOSTUNREACH;
    for (const addrinfo* a = found; a != nullptr && error != 0; a = a->ai_next) {
        error =
            ConnectSocket(a->ai_family, a->ai_socktype, a->ai_protocol, a->ai_addr, a->ai_addrlen);
    }
    ::freeaddrinfo(found);
    return error;
}

std::optional<std::string> ConnectX11(const std::string& display,
                                      const std::filesystem::path& socketFolder) {
    const std::size_t colon = display.rfind(':');
    std::string host = colon == std::string::npos ? "" : display.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : display.substr(colon + 1);
    int number = -1;
    const auto [end, parsed] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (colon == std::string::npos || parsed != std::errc{} || number < 0 ||
        (end != rest.data() + rest.size() && *end != '.')) {
        return "DISPLAY=" + display + " names no X display";
    }
    if (host.empty() || host == "unix") {
        // Built by appending: GCC 12 at -O3 misreads "X" + std::to_string() as an overlapping copy.
        std::string socketName = "X";
        socketName += std::to_string(number);
        const std::string path = (socketFolder / socketName).string();
        const int error = ConnectUnix(path, false);
        if (error == 0 || ConnectUnix(path, true) == 0) {
            return std::nullopt;
        }
        return "no X server answers on DISPLAY=" + display + " (" + path + ": " + ErrorText(error) +
               ")";
    }
    const int port = 6000 + number;
    const int error = ConnectTcp(host, port);
    if (error == 0) {
        return std::nullopt;
    }
    return "no X server answers on DISPLAY=" + display + " (" + host + " port " +
           std::to_string(port) + ": " + ErrorText(error) + ")";
}

std::optional<std::string> ConnectWayland(const std::string& display,
                                          const EnvironmentLookup& environment) {
    std::filesystem::path socket = display;
    if (!socket.is_absolute()) {
        const std::optional<std::string> runtime = environment("XDG_RUNTIME_DIR");
        if (!runtime || runtime->empty()) {
            return "WAYLAND_DISPLAY=" + display + " needs XDG_RUNTIME_DIR, which is not set";
        }
        socket = std::filesystem::path(*runtime) / display;
    }
    const int error = ConnectUnix(socket.string(), false);
    if (error == 0) {
        return std::nullopt;
    }
    return "no Wayland compositor answers on WAYLAND_DISPLAY=" + display + " (" + socket.string() +
           ": " + ErrorText(error) + ")";
}

}  // namespace

std::optional<std::string> ConnectToDisplay(const std::string& platform, const std::string& display,
                                            const EnvironmentLookup& environment,
                                            const std::filesystem::path& x11SocketFolder) {
    if (platform == "wayland") {
        return ConnectWayland(display, environment);
    }
    return ConnectX11(display, x11SocketFolder);
}

}  // namespace velto::shared
