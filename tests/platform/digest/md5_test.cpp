/*
 * Hashes short inputs with md5_digest and compares the 16 bytes, written as lower-case hex, with
 * known digests.
 */
#include "platform/digest/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zyn::platform {

namespace {

std::string to_hex(const uint8_t digest[16])
{
    std::string hex;
    // Two hex digits and the terminating zero that snprintf writes.
    char pair[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

TEST(Md5, MatchesTheReferenceDigests)
{
    struct Case {
        // A string and not a C string, because one input contains a zero byte that must be hashed
        // as data.
        std::string input;
        const char* expected;
    };
    // The inputs run from nothing at all to 80 digits, which is more than one 64-byte MD5 block
    // and so carries the state from one block to the next.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const Case& c : cases) {
        uint8_t digest[16] = {};
        ASSERT_TRUE(platform::md5_digest(c.input.data(), c.input.size(), digest)) << c.expected;
        EXPECT_EQ(to_hex(digest), c.expected);
    }
}

}  // namespace

}  // namespace zyn::platform
