/*
 * Sends text through EncipherBody and DecipherBody by way of string streams and checks what comes
 * back. Encipher returns the sealed bytes, and the tests then hand these to Decipher whole, cut,
 * lengthened or with one byte changed. A text that does not open gives std::nullopt, so a failure
 * can be told from an empty text.
 */
#include "services/cipher.h"

#include <gmock/gmock.h>

#include <sstream>

namespace quillet {
namespace {

std::string Encipher(std::string_view plain, std::string_view passPhrase)
{
    std::istringstream in{std::string(plain)};
    std::ostringstream out;
    // An EXPECT, since the ASSERT macros return without a value and do not compile in a function
    // that returns a string.
    EXPECT_TRUE(EncipherBody(in, out, kCipherMethod, passPhrase));
    return out.str();
}

std::optional<std::string> Decipher(std::string_view sealed, std::string_view passPhrase)
{
    std::istringstream in{std::string(sealed)};
    std::ostringstream out;
    // Whatever reached out before the failure is dropped here.
    if (!DecipherBody(in, out, kCipherMethod, passPhrase))
        return std::nullopt;
    return out.str();
}

const std::string kMime = "Content-Type: text/plain; charset=utf-8\r\n\r\nMeet me at n\xC3\xBC"
                          "mber 9.\r\n";

TEST(CipherTest, TheRightPassPhraseGivesBackTheText)
{
    // Empty, short, and across the stream's chunks, ending on a chunk's edge and inside one.
    for (const std::string& plain : {std::string(), kMime, std::string(64 * 1024, 'x'), std::string(150'000, 'y')}) {
        // A chunk is 65536 bytes: the third text fills one exactly, and the fourth is two chunks
        // and 18928 bytes.
        const std::string sealed = Encipher(plain, "pass phrase");
        EXPECT_EQ(Decipher(sealed, "pass phrase"), plain) << plain.size();
        // An empty text is left out because find("") matches at 0 in any string.
        if (!plain.empty()) {
            EXPECT_EQ(sealed.find(plain.substr(0, 16)), std::string::npos);
        }
    }
}

TEST(CipherTest, EachTextHasASaltOfItsOwn)
{
    EXPECT_NE(Encipher(kMime, "same"), Encipher(kMime, "same"));
}

TEST(CipherTest, AnotherPassPhraseOrAChangedTextFails)
{
    const std::string sealed = Encipher(kMime, "right");
    EXPECT_EQ(Decipher(sealed, "wrong"), std::nullopt);
    EXPECT_EQ(Decipher(sealed, ""), std::nullopt);
    // Bytes 0, 6, 20 and 50 lie in the magic (0-3), the cost (4-11), the salt (12-27) and the
    // stream header (28-51); the last byte belongs to the enciphered chunk.
    for (const size_t at : {size_t{0}, size_t{6}, size_t{20}, size_t{50}, sealed.size() - 1}) {
        std::string tampered = sealed;
        tampered[at] = static_cast<char>(tampered[at] ^ 0x01);
        EXPECT_EQ(Decipher(tampered, "right"), std::nullopt) << "byte " << at;
    }
    EXPECT_EQ(Decipher(sealed.substr(0, sealed.size() - 1), "right"), std::nullopt) << "cut";
    EXPECT_EQ(Decipher(sealed + "x", "right"), std::nullopt) << "lengthened";
    EXPECT_EQ(Decipher("", "right"), std::nullopt);
    EXPECT_EQ(Decipher(kMime, "right"), std::nullopt) << "never enciphered";
}

TEST(CipherTest, ACutAtAChunkEdgeIsFound)
{
    const std::string sealed = Encipher(std::string(200'000, 'z'), "k");
    // The magic, the cost, the salt and the stream header come first; then chunks of 64 KiB and their tags.
    const size_t firstChunkEnd = 4 + 8 + 16 + 24 + 64 * 1024 + 17;
    // The cut falls at 52 + 65536 + 17 = 65605, so the first chunk is whole and its tag is right.
    // What gives the cut away is that no final chunk follows.
    EXPECT_EQ(Decipher(sealed.substr(0, firstChunkEnd), "k"), std::nullopt);
}

TEST(CipherTest, AnUnknownMethodIsRefused)
{
    std::istringstream in(kMime);
    std::ostringstream out;
    EXPECT_FALSE(EncipherBody(in, out, 2, "k"));
    EXPECT_FALSE(DecipherBody(in, out, 0, "k"));
    // Both calls share out, so this one check shows that neither wrote anything before refusing.
    EXPECT_EQ(out.str(), "");
}

TEST(CipherTest, AReceivedTextCannotAskForAnExpensiveKey)
{
    std::string sealed = Encipher(kMime, "k");
    // The memory cost, in KiB, stands after the magic and the operations.
    sealed[8 + 3] = '\x7F';
    EXPECT_EQ(Decipher(sealed, "k"), std::nullopt);
}

} // namespace
} // namespace quillet
