#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/shared/DeviceNodeAccess.h"

namespace velto::shared {
namespace {

constexpr uid_t kOwner = 0;
constexpr gid_t kNodeGroup = 46;
constexpr uid_t kUser = 1000;
constexpr gid_t kUserGroup = 1000;

using Acl = std::vector<AclEntry>;

// The ACL udev's uaccess leaves on a 0660 root:plugdev node: the seat's user named, the mask
// limiting named entries.
Acl SeatAcl(std::uint16_t userPermissions, std::uint16_t mask) {
    return {{AclEntry::UserObject, 6, 0},
            {AclEntry::User, userPermissions, kUser},
            {AclEntry::GroupObject, 6, 0},
            {AclEntry::Mask, mask, 0},
            {AclEntry::Other, 0, 0}};
}

TEST(DeviceNodeAccess, GrantsReadWriteByTheKernelsRules) {
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;
        Acl acl;
        UserIdentity user;
        bool granted;
    };
    const UserIdentity user{kUser, kUserGroup, {}};
    const UserIdentity member{kUser, kUserGroup, {kNodeGroup}};
    const Case cases[] = {
        {"others may", 0666, kOwner, {}, user, true},
        {"others read only", 0664, kOwner, {}, user, false},
        {"group member", 0660, kOwner, {}, member, true},
        // The first class that matches decides, even when a later one would grant more.
        {"group member, group read only", 0646, kOwner, {}, member, false},
        {"not a member", 0660, kOwner, {}, user, false},
        {"the owner", 0600, kUser, {}, user, true},
        {"the owner, owner read only", 0466, kUser, {}, user, false},
        {"the superuser always", 0000, kOwner, {}, {0, 0, {}}, true},
        {"uaccess entry", 0660, kOwner, SeatAcl(6, 6), user, true},
        {"uaccess entry masked to read", 0660, kOwner, SeatAcl(6, 4), user, false},
        {"another user's entry", 0660, kOwner, SeatAcl(6, 6), {kUser + 1, kUserGroup, {}}, false},
        {"named group entry",
         0660,
         kOwner,
         {{AclEntry::UserObject, 6, 0},
          {AclEntry::GroupObject, 0, 0},
          {AclEntry::Group, 6, kUserGroup},
          {AclEntry::Mask, 6, 0},
          {AclEntry::Other, 0, 0}},
         user,
         true},
    };
    for (const Case& c : cases) {
        const NodeAccess node{c.mode, c.owner, kNodeGroup, c.acl};
        EXPECT_EQ(GrantsReadWrite(node, c.user), c.granted) << c.what;
    }
}

TEST(DeviceNodeAccess, ReadsTheKernelsAclValue) {
    const std::vector<std::uint8_t> value = {
        0x02, 0x00, 0x00, 0x00,                          // version 2
        0x01, 0x00, 0x06, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // owner rw
        0x02, 0x00, 0x06, 0x00, 0xE8, 0x03, 0x00, 0x00,  // user 1000 rw
        0x10, 0x00, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // mask r
    };
    const std::vector<AclEntry> entries = ParseAccessAcl(value);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].tag, AclEntry::User);
    EXPECT_EQ(entries[1].permissions, 6);
    EXPECT_EQ(entries[1].id, 1000u);
    EXPECT_EQ(entries[2].tag, AclEntry::Mask);
    EXPECT_EQ(entries[2].permissions, 4);

    // Another version, or a length that is no whole number of entries, is no ACL.
    std::vector<std::uint8_t> otherVersion = value;
    otherVersion[0] = 1;
    EXPECT_TRUE(ParseAccessAcl(otherVersion).empty());
    EXPECT_TRUE(ParseAccessAcl(std::span(value).first(value.size() - 1)).empty());
}

}  // namespace
}  // namespace velto::shared
