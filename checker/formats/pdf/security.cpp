#include "formats/pdf/security.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace belvarn_formats::pdf {

namespace {

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string digest(const EVP_MD* md, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!md || EVP_Digest(data.data(), data.size(), out, &size, md, nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(out), size);
}

// fetched once: an implicit fetch per call would cost a lookup per object key
const EVP_MD* fetched(const char* name) {
    struct Free {
        void operator()(EVP_MD* m) const { EVP_MD_free(m); }
    };
    static const std::unique_ptr<EVP_MD, Free> md5{EVP_MD_fetch(nullptr, "MD5", nullptr)};
    static const std::unique_ptr<EVP_MD, Free> s256{EVP_MD_fetch(nullptr, "SHA256", nullptr)};
    static const std::unique_ptr<EVP_MD, Free> s384{EVP_MD_fetch(nullptr, "SHA384", nullptr)};
    static const std::unique_ptr<EVP_MD, Free> s512{EVP_MD_fetch(nullptr, "SHA512", nullptr)};
    const std::string_view n = name;
    return n == "MD5" ? md5.get() : n == "SHA256" ? s256.get() : n == "SHA384" ? s384.get() : s512.get();
}

std::optional<std::string> aes_cbc(std::string_view key, std::string_view iv, std::string_view data, bool encrypt, bool padded) {
    if ((key.size() != 16 && key.size() != 32) || iv.size() != 16) return std::nullopt;
    if (data.size() % 16 != 0 || (padded && data.empty()) || data.size() > INT_MAX - 32) return std::nullopt;  // EVP counts in int
    struct Free {
        void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    };
    const std::unique_ptr<EVP_CIPHER_CTX, Free> ctx{EVP_CIPHER_CTX_new()};
    const EVP_CIPHER* cipher = key.size() == 16 ? EVP_aes_128_cbc() : EVP_aes_256_cbc();
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, bytes(key), bytes(iv), encrypt ? 1 : 0) != 1) return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), padded ? 1 : 0);
    std::string out(data.size() + 16, '\0');
    int n = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n, bytes(data), static_cast<int>(data.size())) != 1) return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1) return std::nullopt;  // bad padding
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

constexpr std::string_view padding{
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE"
    "\x64\x53\x69\x7A",
    32};

SecurityError malformed(std::string what) { return SecurityError{SecurityError::Kind::malformed, std::move(what)}; }

std::optional<std::int64_t> integer(const Dictionary& d, std::string_view key) {
    if (const auto* i = as<std::int64_t>(get(d, key))) return *i;
    return std::nullopt;
}

std::optional<std::string_view> string(const Dictionary& d, std::string_view key) {
    if (const auto* s = as<String>(get(d, key))) return std::string_view(s->bytes);
    return std::nullopt;
}

// ISO 32000-2, algorithm 2.B, with the empty password and no user key
std::string hash_2b(std::string_view salt) {
    std::string k = sha2(256, salt);
    std::string e;
    for (unsigned round = 0; round < 64 || static_cast<unsigned char>(e.back()) > round - 32; ++round) {
        std::string k1;
        k1.reserve(64 * k.size());
        for (int i = 0; i < 64; ++i) k1 += k;
        e = *aes_cbc_encrypt(std::string_view(k).substr(0, 16), std::string_view(k).substr(16, 16), k1);
        unsigned sum = 0;
        for (int i = 0; i < 16; ++i) sum += static_cast<unsigned char>(e[static_cast<std::size_t>(i)]);
        k = sha2(sum % 3 == 0 ? 256 : sum % 3 == 1 ? 384 : 512, e);
    }
    return k.substr(0, 32);
}

// R5 and R6: U holds the hash, a validation salt and a key salt; UE the wrapped file key
std::expected<std::string, SecurityError> aes256_key(const Dictionary& encrypt, std::int64_t revision) {
    const auto u = string(encrypt, "U");
    const auto ue = string(encrypt, "UE");
    if (!u || u->size() < 48) return std::unexpected(malformed("/U is shorter than 48 bytes"));
    if (!ue || ue->size() < 32) return std::unexpected(malformed("/UE is shorter than 32 bytes"));
    auto hash = [&](std::string_view salt) { return revision == 5 ? sha2(256, salt) : hash_2b(salt); };
    if (hash(u->substr(32, 8)) != u->substr(0, 32)) return std::unexpected(SecurityError{SecurityError::Kind::password, {}});
    const std::string wrapping = hash(u->substr(40, 8));
    auto key = aes_cbc_decrypt(wrapping, std::string(16, '\0'), ue->substr(0, 32), false);
    if (!key) return std::unexpected(malformed("/UE does not unwrap"));
    return std::move(*key);
}

// R2 to R4: algorithm 2 derives the key, algorithms 4 and 5 check it against /U
std::expected<std::string, SecurityError> rc4_era_key(const Dictionary& encrypt, std::int64_t revision, std::size_t length,
                                                      bool encrypt_metadata, std::string_view id) {
    const auto o = string(encrypt, "O");
    const auto u = string(encrypt, "U");
    const auto p = integer(encrypt, "P");
    if (!o || o->size() < 32) return std::unexpected(malformed("/O is shorter than 32 bytes"));
    if (!u || u->size() < (revision == 2 ? 32u : 16u)) return std::unexpected(malformed("/U is too short"));
    if (!p) return std::unexpected(malformed("/P is no integer"));
    const auto perms = static_cast<std::uint32_t>(*p);
    std::string input(padding);
    input += o->substr(0, 32);
    for (int shift = 0; shift < 32; shift += 8) input += static_cast<char>(perms >> shift);
    input += id;
    if (revision >= 4 && !encrypt_metadata) input += "\xFF\xFF\xFF\xFF";
    auto h = md5(input);
    std::string key(reinterpret_cast<const char*>(h.data()), length);
    if (revision >= 3) {
        for (int i = 0; i < 50; ++i) {
            h = md5(key);
            key.assign(reinterpret_cast<const char*>(h.data()), length);
        }
    }
    bool opens = false;
    if (revision == 2) {
        opens = rc4(key, padding) == u->substr(0, 32);
    } else {
        const auto seed = md5(std::string(padding) + std::string(id));
        std::string x = rc4(key, std::string_view(reinterpret_cast<const char*>(seed.data()), seed.size()));
        std::string k = key;
        for (int i = 1; i <= 19; ++i) {
            for (std::size_t j = 0; j < key.size(); ++j) k[j] = static_cast<char>(key[j] ^ i);
            x = rc4(k, x);
        }
        opens = x == u->substr(0, 16);
    }
    if (!opens) return std::unexpected(SecurityError{SecurityError::Kind::password, {}});
    return key;
}

std::expected<CryptMethod, SecurityError> method_of(const Dictionary& cf_entry, std::int64_t version) {
    const auto cfm = name_of(cf_entry, "CFM");
    if (!cfm || *cfm == "None") return CryptMethod::identity;
    if (*cfm == "V2") return CryptMethod::rc4;
    if (*cfm == "AESV2") return CryptMethod::aes128;
    if (*cfm == "AESV3" && version == 5) return CryptMethod::aes256;
    return std::unexpected(malformed("a crypt filter has the method /" + std::string(*cfm)));
}

}  // namespace

std::array<unsigned char, 16> md5(std::string_view data) {
    std::array<unsigned char, 16> out{};
    const std::string d = digest(fetched("MD5"), data);
    std::copy_n(d.begin(), std::min<std::size_t>(d.size(), 16), out.begin());
    return out;
}

std::string sha2(unsigned bits, std::string_view data) {
    return digest(fetched(bits == 256 ? "SHA256" : bits == 384 ? "SHA384" : "SHA512"), data);
}

std::string rc4(std::string_view key, std::string_view data) {
    std::array<unsigned char, 256> s;
    for (std::size_t i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    if (!key.empty()) {
        for (std::size_t i = 0, j = 0; i < 256; ++i) {
            j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 255;
            std::swap(s[i], s[j]);
        }
    }
    std::string out(data);
    for (std::size_t n = 0, i = 0, j = 0; n < out.size(); ++n) {
        i = (i + 1) & 255;
        j = (j + s[i]) & 255;
        std::swap(s[i], s[j]);
        out[n] = static_cast<char>(out[n] ^ s[(s[i] + s[j]) & 255]);
    }
    return out;
}

std::optional<std::string> aes_cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data, bool padded) {
    return aes_cbc(key, iv, data, false, padded);
}

std::optional<std::string> aes_cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data) {
    return aes_cbc(key, iv, data, true, false);
}

std::string to_string(const SecurityError& e) {
    using enum SecurityError::Kind;
    switch (e.kind) {  // no default: a missing message fails the build
    case password: return "the document is encrypted and opens only with a password";
    case handler: return "the document is encrypted by the security handler /" + e.what + ", which is not supported";
    case malformed: return "the document is encrypted, but its /Encrypt dictionary is unusable: " + e.what;
    }
    std::unreachable();
}

std::expected<Security, SecurityError> open_security(const Dictionary& encrypt, std::string_view id) {
    const auto filter = name_of(encrypt, "Filter");
    if (!filter) return std::unexpected(malformed("it has no /Filter"));
    if (*filter != "Standard") return std::unexpected(SecurityError{SecurityError::Kind::handler, std::string(*filter)});
    const auto version = integer(encrypt, "V").value_or(0);
    const auto revision = integer(encrypt, "R");
    if (version < 1 || version == 3 || version > 5)
        return std::unexpected(malformed("/V " + std::to_string(version) + " is not 1, 2, 4 or 5"));
    if (!revision || *revision < 2 || *revision > 6 || (version == 5) != (*revision >= 5))
        return std::unexpected(malformed("/R does not fit /V " + std::to_string(version)));
    Security s;
    if (const auto* m = as<bool>(get(encrypt, "EncryptMetadata"))) s.encrypt_metadata = *m;
    if (version >= 4) {
        if (const auto* cf = as<Dictionary>(get(encrypt, "CF"))) {
            for (const Entry& e : cf->entries) {
                const auto* entry = as<Dictionary>(&e.value);
                if (!entry) continue;
                auto m = method_of(*entry, version);
                if (!m) return std::unexpected(m.error());
                s.filters.emplace_back(e.key, *m);
            }
        }
        auto pick = [&](std::string_view key, std::string_view fallback) -> std::expected<CryptMethod, SecurityError> {
            const std::string_view name = name_of(encrypt, key).value_or(fallback);
            if (auto m = crypt_filter(s, name)) return *m;
            return std::unexpected(malformed("/" + std::string(key) + " names no crypt filter of /CF"));
        };
        auto strings = pick("StrF", "Identity");
        if (!strings) return std::unexpected(strings.error());
        auto streams = pick("StmF", "Identity");
        if (!streams) return std::unexpected(streams.error());
        s.strings = *strings;
        s.streams = *streams;
        auto files = pick("EFF", name_of(encrypt, "StmF").value_or("Identity"));
        if (!files) return std::unexpected(files.error());
        s.files = *files;
    } else {
        s.strings = s.streams = s.files = CryptMethod::rc4;
    }
    if (version == 5) {
        auto key = aes256_key(encrypt, *revision);
        if (!key) return std::unexpected(key.error());
        s.key = std::move(*key);
        return s;
    }
    std::size_t length = version == 1 ? 5 : version == 4 ? 16 : 5;
    if (version != 1) {
        if (const auto bits = integer(encrypt, "Length")) {
            if (*bits < 40 || *bits > 128 || *bits % 8 != 0)
                return std::unexpected(malformed("/Length " + std::to_string(*bits) + " is not 40 to 128 bits in whole bytes"));
            length = static_cast<std::size_t>(*bits / 8);
        }
    }
    if (*revision == 2) length = 5;
    auto key = rc4_era_key(encrypt, *revision, length, s.encrypt_metadata, id);
    if (!key) return std::unexpected(key.error());
    s.key = std::move(*key);
    return s;
}

std::optional<CryptMethod> crypt_filter(const Security& s, std::string_view name) {
    if (name == "Identity") return CryptMethod::identity;
    for (const auto& [n, m] : s.filters)
        if (n == name) return m;
    return std::nullopt;
}

std::expected<std::string, std::string> decrypt(const Security& s, CryptMethod method, Id id, std::string_view data) {
    if (method == CryptMethod::identity) return std::string(data);
    std::string key = s.key;
    if (method != CryptMethod::aes256) {
        // algorithm 1: the file key salted with the object's number and generation
        for (int shift = 0; shift < 24; shift += 8) key += static_cast<char>(id.number >> shift);
        key += static_cast<char>(id.generation);
        key += static_cast<char>(id.generation >> 8);
        if (method == CryptMethod::aes128) key += "sAlT";
        const auto h = md5(key);
        key.assign(reinterpret_cast<const char*>(h.data()), std::min<std::size_t>(s.key.size() + 5, 16));
    }
    if (method == CryptMethod::rc4) return rc4(key, data);
    if (data.empty()) return std::string();  // writers leave empty strings as they are
    if (data.size() < 32 || data.size() % 16 != 0)
        return std::unexpected("AES data of " + std::to_string(data.size()) + " bytes is not an IV and whole blocks");
    auto plain = aes_cbc_decrypt(key, data.substr(0, 16), data.substr(16), true);
    if (!plain) return std::unexpected(std::string("AES data ends in a wrong padding"));
    return std::move(*plain);
}

}  // namespace belvarn_formats::pdf
