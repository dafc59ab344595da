#pragma once
// The standard security handler (ISO 32000-2, 7.6.4) for documents that open with the
// empty user password, and the ciphers it needs. MD5, SHA-2 and AES come from
// libcrypto's default provider; RC4 is our own: OpenSSL 3 keeps it in the legacy
// provider, a module that a static program cannot load beside its own libcrypto.

#include "formats/pdf/pdf.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belvarn_formats::pdf {

// ---- ciphers

std::array<unsigned char, 16> md5(std::string_view data);
// bits: 256, 384 or 512
std::string sha2(unsigned bits, std::string_view data);
std::string rc4(std::string_view key, std::string_view data);
// CBC with a 16- or 32-byte key. Decrypting checks the PKCS#7 padding when `padded`;
// without padding the data must be whole blocks.
std::optional<std::string> aes_cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data, bool padded);
std::optional<std::string> aes_cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data);

// ---- the handler

enum class CryptMethod : std::uint8_t { identity, rc4, aes128, aes256 };

struct Security {
    std::string key;  // the file key
    CryptMethod strings = CryptMethod::identity;  // /StrF
    CryptMethod streams = CryptMethod::identity;  // /StmF
    CryptMethod files = CryptMethod::identity;    // /EFF: embedded file streams
    std::vector<std::pair<std::string, CryptMethod>> filters;  // /CF by name, for /Crypt stream filters
    bool encrypt_metadata = true;
};

// Why the handler does not open a document: the message is the load error's text.
struct SecurityError {
    enum class Kind : std::uint8_t {
        password,   // the empty user password does not open it
        handler,    // another security handler than /Standard
        malformed,  // the /Encrypt dictionary is unusable
    };
    Kind kind = Kind::malformed;
    std::string what;  // the handler's name, or what is wrong
};
std::string to_string(const SecurityError& e);

// The handler of an /Encrypt dictionary (its references already resolved by the
// caller where needed) and the first string of the trailer's /ID.
std::expected<Security, SecurityError> open_security(const Dictionary& encrypt, std::string_view id);

// The crypt filter of /CF under a name; /Identity is the identity, an unknown name none.
std::optional<CryptMethod> crypt_filter(const Security& s, std::string_view name);

// Data of the object `id` decrypted by a method; an error text when AES data is not
// whole blocks after its IV or its padding is wrong.
std::expected<std::string, std::string> decrypt(const Security& s, CryptMethod method, Id id, std::string_view data);

}  // namespace belvarn_formats::pdf
