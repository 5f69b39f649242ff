#include "app/shared/DisplayConnection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "support/TempDir.h"

namespace velto::shared {
namespace {

using testing::TempDir;

// A socket that listens (and never accepts: a connection only needs the backlog).
class Listener {
  public:
    explicit Listener(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
    }
    // On the loopback interface, at a port the system chooses.
    Listener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int Port() const { return port_; }

  private:
    int fd_;
    int port_ = 0;
};

EnvironmentLookup Environment(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    };
}

TEST(DisplayConnection, ReachesAnXServerByItsSocketOrOverTcp) {
    TempDir sockets;
    const Listener server(sockets / "X5");
    const EnvironmentLookup none = Environment({});
    EXPECT_EQ(ConnectToDisplay("xcb", ":5", none, sockets.Path()), std::nullopt);
    EXPECT_EQ(ConnectToDisplay("xcb", ":5.0", none, sockets.Path()), std::nullopt);
    EXPECT_EQ(ConnectToDisplay("xcb", "unix:5", none, sockets.Path()), std::nullopt);
    EXPECT_EQ(ConnectToDisplay("xcb", ":6", none, sockets.Path()),
              "no X server answers on DISPLAY=:6 (" + (sockets / "X6").string() +
                  ": No such file or directory)");
    EXPECT_EQ(ConnectToDisplay("xcb", "nonsense", none, sockets.Path()),
              "DISPLAY=nonsense names no X display");

    // As ssh -X sets it: a TCP port 6000 + N.
    const Listener forwarded;
    ASSERT_GT(forwarded.Port(), 6000);
    const std::string display = "127.0.0.1:" + std::to_string(forwarded.Port() - 6000);
    EXPECT_EQ(ConnectToDisplay("xcb", display, none, sockets.Path()), std::nullopt);
}

TEST(DisplayConnection, ReachesAWaylandCompositorInTheRuntimeFolder) {
    TempDir runtime;
    const Listener compositor(runtime / "wayland-7");
    const EnvironmentLookup session = Environment({{"XDG_RUNTIME_DIR", runtime.Path().string()}});
    EXPECT_EQ(ConnectToDisplay("wayland", "wayland-7", session), std::nullopt);
    EXPECT_EQ(ConnectToDisplay("wayland", (runtime / "wayland-7").string(), Environment({})),
              std::nullopt);
    EXPECT_EQ(ConnectToDisplay("wayland", "wayland-8", session),
              "no Wayland compositor answers on WAYLAND_DISPLAY=wayland-8 (" +
                  (runtime / "wayland-8").string() + ": No such file or directory)");
    EXPECT_EQ(ConnectToDisplay("wayland", "wayland-7", Environment({})),
              "WAYLAND_DISPLAY=wayland-7 needs XDG_RUNTIME_DIR, which is not set");
}

}  // namespace
}  // namespace velto::shared
