#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velto::shared {

// Who asks for access: the user's ids and supplementary groups.
struct UserIdentity {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

// The identity of this process (effective ids).
UserIdentity CurrentUser();

// One entry of a POSIX access ACL as the kernel stores it (system.posix_acl_access).
struct AclEntry {
    enum Tag : std::uint16_t {
        UserObject = 0x01,
        User = 0x02,
        GroupObject = 0x04,
        Group = 0x08,
        Mask = 0x10,
        Other = 0x20,
    };
    std::uint16_t tag = 0;
    std::uint16_t permissions = 0;  // 4 read, 2 write, 1 execute
    std::uint32_t id = 0;
};

// The owner, group, mode bits and ACL of a file. udev's "uaccess" tag grants the user at the
// seat access through an ACL entry, which the mode bits alone do not show.
struct NodeAccess {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::vector<AclEntry> acl;
};

// The entries of a system.posix_acl_access value; empty when it is not one (version 2).
std::vector<AclEntry> ParseAccessAcl(std::span<const std::uint8_t> value);

// Permission bits as ACL entries and the mode hold them.
inline constexpr std::uint16_t AccessRead = 4;
inline constexpr std::uint16_t AccessWrite = 2;
inline constexpr std::uint16_t AccessSearch = 1;

// True when `user` has every permission of `wanted` on a file with `node`'s access, by the
// kernel's rules (the superuser always has).
bool Grants(const NodeAccess& node, const UserIdentity& user, std::uint16_t wanted);

// True when `user` may open a file with `node`'s access for reading and writing.
inline bool GrantsReadWrite(const NodeAccess& node, const UserIdentity& user) {
    return Grants(node, user, AccessRead | AccessWrite);
}

// The permission bits as four octal digits ("0660").
std::string ModeText(mode_t mode);

// The access of the file at `path` (following links); no value when it cannot be examined.
std::optional<NodeAccess> ReadNodeAccess(const std::filesystem::path& path);

}  // namespace velto::shared
