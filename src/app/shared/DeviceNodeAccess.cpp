#include "app/shared/DeviceNodeAccess.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace velto::shared {

namespace {

constexpr std::uint32_t kAclVersion = 2;
constexpr std::size_t kAclHeaderSize = 4;
constexpr std::size_t kAclEntrySize = 8;

std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The mode bits as the three ACL classes they stand for when a file has no extended ACL.
std::vector<AclEntry> MinimalAcl(mode_t mode) {
    return {{AclEntry::UserObject, static_cast<std::uint16_t>((mode >> 6) & 7), 0},
            {AclEntry::GroupObject, static_cast<std::uint16_t>((mode >> 3) & 7), 0},
            {AclEntry::Other, static_cast<std::uint16_t>(mode & 7), 0}};
}

bool InGroup(const UserIdentity& user, gid_t group) {
    return user.gid == group ||
           std::find(user.groups.begin(), user.groups.end(), group) != user.groups.end();
}

}  // namespace

UserIdentity CurrentUser() {
    UserIdentity user{::geteuid(), ::getegid(), {}};
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        user.groups.resize(static_cast<std::size_t>(count));
        const int read = ::getgroups(count, user.groups.data());
        user.groups.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    }
    return user;
}

std::vector<AclEntry> ParseAccessAcl(std::span<const std::uint8_t> value) {
    if (value.size() < kAclHeaderSize || (value.size() - kAclHeaderSize) % kAclEntrySize != 0 ||
        LittleEndian(value.first(kAclHeaderSize)) != kAclVersion) {
        return {};
    }
    std::vector<AclEntry> entries;
    for (std::size_t at = kAclHeaderSize; at < value.size(); at += kAclEntrySize) {
        const auto entry = value.subspan(at, kAclEntrySize);
        entries.push_back({static_cast<std::uint16_t>(LittleEndian(entry.first(2))),
                           static_cast<std::uint16_t>(LittleEndian(entry.subspan(2, 2))),
                           LittleEndian(entry.subspan(4, 4))});
    }
    return entries;
}

std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

bool Grants(const NodeAccess& node, const UserIdentity& user, std::uint16_t wanted) {
    if (user.uid == 0) {
        return true;
    }
    const auto HasWanted = [wanted](std::uint16_t permissions) {
        return (permissions & wanted) == wanted;
    };
    const std::vector<AclEntry> acl = node.acl.empty() ? MinimalAcl(node.mode) : node.acl;
    const auto find = [&acl](std::uint16_t tag) {
        return std::find_if(acl.begin(), acl.end(),
                            [tag](const AclEntry& e) { return e.tag == tag; });
    };
    // Named entries and the owning group are limited by the mask, when there is one.
    const auto mask = find(AclEntry::Mask);
    const auto masked = [&mask, &acl](std::uint16_t permissions) {
        return mask == acl.end() ? permissions
                                 : static_cast<std::uint16_t>(permissions & mask->permissions);
    };

    if (user.uid == node.owner) {
        const auto owner = find(AclEntry::UserObject);
        return owner != acl.end() && HasWanted(owner->permissions);
    }
    for (const AclEntry& entry : acl) {
        if (entry.tag == AclEntry::User && entry.id == user.uid) {
            return HasWanted(masked(entry.permissions));
        }
    }
    bool groupMatched = false;
    for (const AclEntry& entry : acl) {
        const bool matches = (entry.tag == AclEntry::GroupObject && InGroup(user, node.group)) ||
                             (entry.tag == AclEntry::Group && InGroup(user, entry.id));
        if (matches) {
            groupMatched = true;
            if (HasWanted(masked(entry.permissions))) {
                return true;
            }
        }
    }
    if (groupMatched) {
        return false;
    }
    const auto other = find(AclEntry::Other);
    return other != acl.end() && HasWanted(other->permissions);
}

std::optional<NodeAccess> ReadNodeAccess(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    NodeAccess node{status.st_mode, status.st_uid, status.st_gid, {}};
    std::vector<std::uint8_t> value(kAclHeaderSize + 32 * kAclEntrySize);
    const ssize_t size =
        ::getxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size());
    if (size > 0) {
        value.resize(static_cast<std::size_t>(size));
        node.acl = ParseAccessAcl(value);
    }
    return node;
}

}  // namespace velto::shared
