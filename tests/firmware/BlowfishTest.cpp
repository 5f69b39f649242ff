#include "firmware/Blowfish.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "firmware/CipherTestBytes.h"

namespace velto::firmware {
namespace {

using testing::BlockFromHex;
using testing::FromHex;
using testing::Hex;

// Schneier's published ECB vectors and Eric Young's variable-key-length set (plain text
// FEDCBA9876543210); this library keys Blowfish with 4 bytes or more.
TEST(Blowfish, MatchesPublishedVectors) {
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"F0E1D2C3", "FEDCBA9876543210", "BE1E639408640F05"},
        {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F00", "FEDCBA9876543210", "03429E838CE2D14B"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210",
         "05044B62FA52D080"},
    };
    for (const Case& c : cases) {
        const Blowfish blowfish(FromHex(c.key));
        EXPECT_EQ(Hex(blowfish.EncryptBlock(BlockFromHex(c.plain))), c.cipher) << c.key;
        EXPECT_EQ(Hex(blowfish.DecryptBlock(BlockFromHex(c.cipher))), c.plain) << c.key;
    }
}

TEST(Blowfish, RefusesKeysItCannotUse) {
    EXPECT_THROW(Blowfish(Bytes(3, 0x11)), std::invalid_argument);
    EXPECT_THROW(Blowfish(Bytes(57, 0x11)), std::invalid_argument);
    EXPECT_NO_THROW(Blowfish(Bytes(32, 0x11)));
}

}  // namespace
}  // namespace velto::firmware
