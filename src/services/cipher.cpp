/*
 * Turns a stream into authenticated chunks and back, one chunk at a time. Both directions derive
 * the key from the pass phrase with the salt and costs in the preamble, then run libsodium's
 * secretstream over the chunks in order, since its state moves on with each one. The two loops
 * mirror each other: a change of layout or chunk size must be made in both, and texts enciphered
 * before it no longer open. Output is written as it is produced, so a false result can leave part
 * of a text behind.
 */
#include "services/cipher.h"

#include "platform/bytes.h"
#include "services/secret_key.h"

#include <array>
#include <stdexcept>
#include <string>

namespace quillet {
namespace {

// The enciphered form: a magic, the key's cost and salt, the stream's header, then chunks of at most `kChunkSize`
// bytes, each with its tag; the last is marked final, so that a cut text is found.
constexpr std::string_view kMagic = "QLC1";
constexpr size_t kChunkSize = 64 * 1024;
// The tag takes 17 bytes, so a full sealed chunk has 65536 + 17 = 65553. The reader takes pieces
// of this size, which is how it finds the chunk borders without stored lengths.
constexpr size_t kSealedChunkSize = kChunkSize + crypto_secretstream_xchacha20poly1305_ABYTES;
// 4 bytes of magic, two costs of 4 bytes each and 16 bytes of salt make 28.
constexpr size_t kPreambleSize = kMagic.size() + 2 * sizeof(uint32_t) + crypto_pwhash_SALTBYTES;
constexpr size_t kKiB = 1024;

// A received text may not make us spend more than this on its key.
constexpr uint64_t kMaxOperations = crypto_pwhash_OPSLIMIT_SENSITIVE;
// 256 MiB. The costs that `EncipherBody` writes must stay within both limits, or `DecipherBody`
// refuses our own texts.
constexpr uint64_t kMaxMemory = crypto_pwhash_MEMLIMIT_MODERATE;

using TKey = TSecretKey<crypto_secretstream_xchacha20poly1305_KEYBYTES>;

// Another salt or cost gives another key, so all three travel in the preamble. False when
// libsodium cannot finish, for example for lack of memory.
bool DeriveKey(TKey& key, std::string_view passPhrase, const unsigned char* salt, uint64_t operations, uint64_t memory)
{
    return crypto_pwhash(key.bytes.data(), key.bytes.size(), passPhrase.data(), passPhrase.size(), salt, operations,
                         memory, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

/// Reads up to `count` bytes; false when the stream failed rather than ended.
bool ReadSome(std::istream& input, std::string& bytes, size_t count)
{
    bytes.resize(count);
    input.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(input.gcount()));
    // A short read sets the end and fail bits, which is the ordinary end here, so just the bad bit
    // counts. With 10 bytes left, `bytes` ends up 10 long.
    return !input.bad();
}

bool Write(std::ostream& output, const unsigned char* bytes, size_t count)
{
    output.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    return static_cast<bool>(output);
}

// Looks ahead without taking the byte. A failing stream also answers true, so the callers check
// `bad()` as well.
bool AtEnd(std::istream& input)
{
    return std::istream::traits_type::eq_int_type(input.peek(), std::istream::traits_type::eof());
}

const unsigned char* Bytes(const std::string& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

} // namespace

bool EncipherBody(std::istream& input, std::ostream& output, int method, std::string_view passPhrase)
{
    if (method != kCipherMethod)
        return false;
    RequireSodium();
    const uint64_t operations = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const uint64_t memory = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    std::string preamble(kMagic);
    AppendLittle(preamble, static_cast<uint32_t>(operations));
    // Kept in KiB to fit 32 bits: 64 MiB is stored as 65536.
    AppendLittle(preamble, static_cast<uint32_t>(memory / kKiB));
    std::array<unsigned char, crypto_pwhash_SALTBYTES> salt{};
    randombytes_buf(salt.data(), salt.size());
    preamble.append(reinterpret_cast<const char*>(salt.data()), salt.size());

    TKey key;
    if (!DeriveKey(key, passPhrase, salt.data(), operations, memory))
        return false;
    crypto_secretstream_xchacha20poly1305_state state;
    std::array<unsigned char, crypto_secretstream_xchacha20poly1305_HEADERBYTES> header{};
    crypto_secretstream_xchacha20poly1305_init_push(&state, header.data(), key.bytes.data());
    if (!Write(output, Bytes(preamble), preamble.size()) || !Write(output, header.data(), header.size()))
        return false;

    std::string plain;
    std::string sealed(kSealedChunkSize, '\0');
    for (bool last = false; !last;) {
        if (!ReadSome(input, plain, kChunkSize))
            return false;
        // The tag must be chosen before the chunk is sealed. An input of exactly 65536 bytes gives
        // one final chunk, 65537 bytes give two, and an empty input still gives one final chunk of
        // 17 bytes.
        last = AtEnd(input);
        // Without this, a read error during the peek would pass for the end and seal a cut text as
        // complete.
        if (input.bad())
            return false;
        unsigned long long sealedSize = 0;
        crypto_secretstream_xchacha20poly1305_push(&state, reinterpret_cast<unsigned char*>(sealed.data()), &sealedSize,
                                                   Bytes(plain), plain.size(), nullptr, 0,
                                                   last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                        : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        if (!Write(output, Bytes(sealed), sealedSize))
            return false;
    }
    sodium_memzero(plain.data(), plain.size());
    return static_cast<bool>(output.flush());
}

bool DecipherBody(std::istream& input, std::ostream& output, int method, std::string_view passPhrase)
{
    if (method != kCipherMethod)
        return false;
    RequireSodium();
    std::string preamble;
    std::string header;
    if (!ReadSome(input, preamble, kPreambleSize) || preamble.size() != kPreambleSize ||
        !preamble.starts_with(kMagic) || !ReadSome(input, header, crypto_secretstream_xchacha20poly1305_HEADERBYTES) ||
        header.size() != crypto_secretstream_xchacha20poly1305_HEADERBYTES)
        return false;
    const uint64_t operations = LoadLittle<uint32_t>(preamble.data() + kMagic.size());
    // Widened before the multiplication, which could overflow in 32 bits.
    const uint64_t memory = uint64_t{LoadLittle<uint32_t>(preamble.data() + kMagic.size() + 4)} * kKiB;
    // Checked before the key is derived, because that is the step these numbers make expensive.
    if (operations < crypto_pwhash_OPSLIMIT_MIN || operations > kMaxOperations || memory < crypto_pwhash_MEMLIMIT_MIN ||
        memory > kMaxMemory)
        return false;

    TKey key;
    const auto* salt = Bytes(preamble) + kMagic.size() + 2 * sizeof(uint32_t);
    if (!DeriveKey(key, passPhrase, salt, operations, memory))
        return false;
    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, Bytes(header), key.bytes.data()) != 0)
        return false;

    std::string sealed;
    std::string plain(kChunkSize, '\0');
    for (;;) {
        // A text cut exactly between two chunks ends here: the next read gives 0 bytes before a
        // final tag was seen.
        if (!ReadSome(input, sealed, kSealedChunkSize) || sealed.size() < crypto_secretstream_xchacha20poly1305_ABYTES)
            return false;
        unsigned long long plainSize = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, reinterpret_cast<unsigned char*>(plain.data()),
                                                       &plainSize, &tag, Bytes(sealed), sealed.size(), nullptr, 0) != 0)
            return false;
        if (!Write(output, Bytes(plain), plainSize))
            return false;
        // Bytes added behind a short final chunk join its read and break the tag; behind a full
        // one they are left for the check below.
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL)
            break;
    }
    sodium_memzero(plain.data(), plain.size());
    // Bytes after the final chunk were not written by us.
    return AtEnd(input) && !input.bad() && static_cast<bool>(output.flush());
}

} // namespace quillet
