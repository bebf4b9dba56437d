/*
 * Seals secrets with XChaCha20-Poly1305 under one random key kept in a file. The sealed text is
 * the magic, the nonce, then the ciphertext with its tag, and unsealing cuts it at the same
 * offsets. `ProtectSecret` makes a key when none can be loaded, while `UnprotectSecret` only loads
 * one.
 */
#include "services/secret_store.h"

#include "platform/data_file.h"
#include "services/config.h"
#include "services/secret_key.h"

#include <sys/stat.h>

#include <array>
#include <stdexcept>

namespace quillet {
namespace {

constexpr std::string_view kKeyFileName = "secret.key";
constexpr std::string_view kKeyMagic = "QLK1";
/// Tells a protected secret, and binds the text to its use.
constexpr std::string_view kSecretMagic = "QLS1";
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

using TKey = TSecretKey<crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

/// A key file that others may read is taken back for its owner.
void KeepPrivate(const Path& path)
{
    struct stat status = {};
    // A missing file makes `stat` fail, and then nothing is done. Any permission bit for group or
    // others resets the mode to 0600.
    if (stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        chmod(path.c_str(), kOwnerOnly);
}

/// The key of the data directory, when it has one; a damaged key file is set aside.
bool LoadKey(TKey& key)
{
    const Path path = GetSecretKeyFileName();
    KeepPrivate(path);
    const LoadResult result = LoadDataFile(path, [&](std::string_view bytes) {
        // The size must match exactly: 4 bytes of magic and 32 of key make 36. Throwing is how the
        // callback rejects the contents.
        if (bytes.size() != kKeyMagic.size() + key.bytes.size() || !bytes.starts_with(kKeyMagic))
            throw std::runtime_error("It does not hold a key.");
        bytes.remove_prefix(kKeyMagic.size());
        bytes.copy(reinterpret_cast<char*>(key.bytes.data()), key.bytes.size());
    });
    return result == LoadResult::Loaded;
}

bool MakeKey(TKey& key)
{
    randombytes_buf(key.bytes.data(), key.bytes.size());
    std::string contents(kKeyMagic);
    contents.append(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size());
    const bool saved = SaveDataFile(GetSecretKeyFileName(), contents);
    // This buffer holds the key in plain form, so it is wiped before the string releases its
    // memory, whether or not the save succeeded.
    sodium_memzero(contents.data(), contents.size());
    return saved;
}

const unsigned char* Bytes(std::string_view bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

} // namespace

Path GetSecretKeyFileName()
{
    return BuildDataFilePath(kKeyFileName);
}

std::optional<std::string> ProtectSecret(std::string_view secret)
{
    RequireSodium();
    TKey key;
    if (!LoadKey(key) && !MakeKey(key))
        return std::nullopt;
    std::string sealed(kSecretMagic);
    // A 10-byte secret needs 4 + 24 + 10 + 16 = 54 bytes. The buffer gets its full size before
    // `nonce` is taken, since a later resize could move it.
    sealed.resize(kSecretMagic.size() + kNonceSize + secret.size() + kTagSize);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data()) + kSecretMagic.size();
    // A fresh nonce for each call makes the same secret seal differently every time; a nonce must
    // not repeat under one key.
    randombytes_buf(nonce, kNonceSize);
    unsigned long long sealedSize = 0;
    // The magic goes in as additional data: it is not encrypted, but the tag covers it, so
    // decryption must pass the same bytes.
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceSize, &sealedSize, Bytes(secret), secret.size(),
                                               Bytes(kSecretMagic), kSecretMagic.size(), nullptr, nonce,
                                               key.bytes.data());
    return sealed;
}

std::optional<std::string> UnprotectSecret(std::string_view protectedSecret)
{
    RequireSodium();
    // The minimum of 44 bytes keeps the cuts and the subtraction below in range. Exactly 44 bytes
    // stand for an empty secret.
    if (!protectedSecret.starts_with(kSecretMagic) ||
        protectedSecret.size() < kSecretMagic.size() + kNonceSize + kTagSize)
        return std::nullopt;
    TKey key;
    if (!LoadKey(key))
        return std::nullopt;
    const std::string_view nonce = protectedSecret.substr(kSecretMagic.size(), kNonceSize);
    const std::string_view sealed = protectedSecret.substr(kSecretMagic.size() + kNonceSize);
    std::string secret(sealed.size() - kTagSize, '\0');
    unsigned long long secretSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(secret.data()), &secretSize,
                                                   nullptr, Bytes(sealed), sealed.size(), Bytes(kSecretMagic),
                                                   kSecretMagic.size(), Bytes(nonce), key.bytes.data()) != 0)
        return std::nullopt;
    return secret;
}

} // namespace quillet
