#include "firmware/FirmwareLineCipher.h"

#include <gtest/gtest.h>

#include <string>

#include "firmware/Blowfish.h"
#include "firmware/CipherTestBytes.h"

namespace velto::firmware {
namespace {

using testing::AsBytes;
using testing::BlockFromHex;
using testing::FromHex;
using testing::Hex;

// The RIPEMD-256 vectors of its authors' page.
TEST(Ripemd256, MatchesPublishedVectors) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "02BA4C4E5F8ECD1877FC52D64D30E37A2D9774FB1E5D026380AE0168E3C5522D"},
        {"a", "F9333E45D857F5D90A91BAB70A1EBA0CFB1BE4B0783C9ACFCD883A9134692925"},
        {"abc", "AFBD6E228B9D8CBBCEF5CA2D03E6DBA10AC0BC7DCBE4680E1E42D2E975459B65"},
        {"message digest", "87E971759A1CE47A514D5C914C392C9018C7C46BC14465554AFCDF54A5070C0E"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "3843045583AAC6C8C8D9128573E7A9809AFB2A0F34CCC36EA9E72F16F6368E3F"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "06FDCC7A409548AAF91368C06A6275B553E3F099BF0EA4EDFD6778DF89A890DD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(Ripemd256(AsBytes(c.message))), c.digest) << '"' << c.message << '"';
    }
}

TEST(Base64, MatchesRfc4648AndBreaksNoLines) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(AsBytes(plain)), encoded);
    }
    EXPECT_EQ(Base64Encode(Bytes(32, 0xAB)).size(), 44u);
    EXPECT_EQ(Base64Encode(Bytes(300, 0)).find('\n'), std::string::npos);
}

class CtsMode : public ::testing::Test {
  protected:
    Block Xor(const Block& a, const Block& b) {
        Block r{};
        for (std::size_t i = 0; i < 8; ++i) {
            r[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
        }
        return r;
    }

    const Bytes key_ = FromHex("00112233445566778899AABBCCDDEEFF0123456789ABCDEFFEDCBA9876543210");
    const FirmwareLineCipher cts_{key_};
    const Blowfish blowfish_{key_};
    const Block v_ = blowfish_.EncryptBlock(BlockFromHex("FFFFFFFFFFFFFFFF"));
};

TEST_F(CtsMode, InitialVectorIsTheEncryptedBlockOfOnes) {
    EXPECT_EQ(cts_.InitialVector(), v_);
}

TEST_F(CtsMode, ThreeBytesUseOnlyTheEncryptedInitialVector) {
    const Bytes cipher = FromHex("A1B2C3");
    const Block s = blowfish_.EncryptBlock(v_);
    const Bytes expected{static_cast<std::uint8_t>(0xA1 ^ s[0]),
                         static_cast<std::uint8_t>(0xB2 ^ s[1]),
                         static_cast<std::uint8_t>(0xC3 ^ s[2])};
    EXPECT_EQ(cts_.Decrypt(cipher), expected);
    EXPECT_EQ(cts_.Encrypt(expected), cipher);
}

TEST_F(CtsMode, EightBytesAreOneBlockChainedFromTheInitialVector) {
    const Block c = BlockFromHex("0102030405060708");
    const Block p = Xor(blowfish_.DecryptBlock(c), v_);
    EXPECT_EQ(cts_.Decrypt(c), Bytes(p.begin(), p.end()));
    EXPECT_EQ(cts_.Encrypt(p), Bytes(c.begin(), c.end()));
}

TEST_F(CtsMode, ElevenBytesAreABlockAndATailFromTheFedBackRegister) {
    const Bytes cipher = FromHex("0102030405060708A1B2C3");
    const Block c1 = BlockFromHex("0102030405060708");
    const Block p1 = Xor(blowfish_.DecryptBlock(c1), v_);
    const Block s = blowfish_.EncryptBlock(Xor(c1, v_));
    Bytes expected(p1.begin(), p1.end());
    expected.push_back(static_cast<std::uint8_t>(0xA1 ^ s[0]));
    expected.push_back(static_cast<std::uint8_t>(0xB2 ^ s[1]));
    expected.push_back(static_cast<std::uint8_t>(0xC3 ^ s[2]));
    EXPECT_EQ(cts_.Decrypt(cipher), expected);
    EXPECT_EQ(cts_.Encrypt(expected), cipher);
}

TEST_F(CtsMode, EveryLineStartsAfreshSoEqualLinesEncryptEqually) {
    const Bytes line = AsBytes(":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00");
    EXPECT_EQ(cts_.Encrypt(line), cts_.Encrypt(line));
    EXPECT_NE(cts_.Encrypt(line),
              cts_.Encrypt(AsBytes(":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF01")));
}

TEST_F(CtsMode, RoundTripsEveryLengthAroundBlocksAndPieces) {
    for (const std::size_t size :
         {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 4095u, 4096u, 4097u, 4103u, 4104u, 8192u, 8195u}) {
        Bytes plain(size);
        for (std::size_t i = 0; i < size; ++i) {
            plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        const Bytes cipher = cts_.Encrypt(plain);
        ASSERT_EQ(cipher.size(), size);
        EXPECT_EQ(cts_.Decrypt(cipher), plain) << size << " bytes";
    }
}

// Lines longer than a piece carry the register from piece to piece: a 4099-byte line is 512
// chained blocks and a 3-byte tail, exactly as if it were never cut.
TEST_F(CtsMode, LongLinesCarryTheRegisterAcrossPieces) {
    Bytes cipher(FirmwareLineCipher::kPieceSize + 3);
    for (std::size_t i = 0; i < cipher.size(); ++i) {
        cipher[i] = static_cast<std::uint8_t>(i * 13 + 5);
    }
    Bytes expected;
    Block f = v_;
    std::size_t offset = 0;
    for (; offset + 8 <= cipher.size(); offset += 8) {
        Block c{};
        std::copy_n(cipher.begin() + static_cast<std::ptrdiff_t>(offset), 8, c.begin());
        const Block p = Xor(blowfish_.DecryptBlock(c), f);
        expected.insert(expected.end(), p.begin(), p.end());
        f = Xor(c, f);
    }
    const Block s = blowfish_.EncryptBlock(f);
    for (std::size_t i = 0; offset + i < cipher.size(); ++i) {
        expected.push_back(static_cast<std::uint8_t>(cipher[offset + i] ^ s[i]));
    }
    EXPECT_EQ(cts_.Decrypt(cipher), expected);
}

}  // namespace
}  // namespace velto::firmware
