#include "formats/pdf/security.hpp"

#include "formats/pdf/filter.hpp"
#include "formats/pdf/pdf.hpp"
#include "formats/pdf/pdf_testing.hpp"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace belvarn_formats::pdf {
namespace {

namespace fs = std::filesystem;
using testing::Builder;
using testing::hex;
using testing::outcome;
using testing::shell_quoted;
using testing::slurp;

std::string unhex(std::string_view h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
    return out;
}

TEST(PdfSecurityCiphers, KnownAnswers) {
    const auto m = md5("abc");
    EXPECT_EQ(hex(std::string_view(reinterpret_cast<const char*>(m.data()), m.size())), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex(sha2(256, "abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(sha2(384, "abc")),
              "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
    EXPECT_EQ(hex(sha2(512, "abc")),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    // NIST SP 800-38A, F.2.1 and F.2.5: the first block of CBC
    const std::string iv = unhex("000102030405060708090a0b0c0d0e0f");
    const std::string plain = unhex("6bc1bee22e409f96e93d7e117393172a");
    struct Case {
        const char* key;
        const char* cipher;
    };
    for (const Case c : {Case{"2b7e151628aed2a6abf7158809cf4f3c", "7649abac8119b246cee98e9b12e9197d"},
                         Case{"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
                              "f58c4c04d6e5f1ba779eabfb5f7bfbd6"}}) {
        SCOPED_TRACE(c.key);
        const auto enc = aes_cbc_encrypt(unhex(c.key), iv, plain);
        ASSERT_TRUE(enc.has_value());
        EXPECT_EQ(hex(*enc), c.cipher);
        EXPECT_EQ(aes_cbc_decrypt(unhex(c.key), iv, unhex(c.cipher), false), plain);
    }
    // RFC 6229: the key stream at offset 0 for a 40-bit and a 128-bit key
    EXPECT_EQ(hex(rc4(unhex("0102030405"), std::string(16, '\0'))), "b2396305f03dc027ccc3524a0a1118a8");
    EXPECT_EQ(hex(rc4(unhex("0102030405060708090a0b0c0d0e0f10"), std::string(16, '\0'))),
              "9ac7cc9a609d1ef7b2932899cde41b97");
}

// Our RC4 against OpenSSL's, from the legacy provider in a library context of its own,
// when this system has that provider.
TEST(PdfSecurityCiphers, Rc4AgreesWithTheLegacyProvider) {
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(ctx, "legacy");
    EVP_CIPHER* cipher = legacy ? EVP_CIPHER_fetch(ctx, "RC4", nullptr) : nullptr;
    if (!cipher) {
        if (legacy) OSSL_PROVIDER_unload(legacy);
        OSSL_LIB_CTX_free(ctx);
        GTEST_SKIP() << "OpenSSL's legacy provider is not installed";
    }
    std::string data;
    for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 7 + i / 13);
    for (const std::size_t length : {5u, 7u, 16u}) {
        SCOPED_TRACE(length);
        const std::string key = data.substr(length, length);
        EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
        ASSERT_EQ(EVP_DecryptInit_ex2(c, cipher, nullptr, nullptr, nullptr), 1);
        EVP_CIPHER_CTX_set_key_length(c, static_cast<int>(length));
        ASSERT_EQ(EVP_DecryptInit_ex2(c, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr, nullptr), 1);
        std::string theirs(data.size(), '\0');
        int n = 0;
        EVP_DecryptUpdate(c, reinterpret_cast<unsigned char*>(theirs.data()), &n, reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size()));
        EVP_CIPHER_CTX_free(c);
        EXPECT_EQ(rc4(key, data), theirs);
    }
    EVP_CIPHER_free(cipher);
    OSSL_PROVIDER_unload(legacy);
    OSSL_LIB_CTX_free(ctx);
}

TEST(PdfSecurityCiphers, AesChecksIvBlocksAndPadding) {
    const Security s{.key = std::string(32, 'k'), .strings = CryptMethod::aes256};
    const std::string iv(16, 'i');
    const std::string good = iv + *aes_cbc_encrypt(s.key, iv, std::string("hello") + std::string(11, '\x0B'));
    EXPECT_EQ(decrypt(s, CryptMethod::aes256, {1, 0}, good), "hello");
    EXPECT_EQ(decrypt(s, CryptMethod::aes256, {1, 0}, ""), "");
    struct Case {
        const char* name;
        std::string data;
        const char* message;
    };
    const Case cases[] = {
        {"an IV alone", iv, "AES data of 16 bytes is not an IV and whole blocks"},
        {"a broken block", good.substr(0, 31), "AES data of 31 bytes is not an IV and whole blocks"},
        {"wrong padding", iv + *aes_cbc_encrypt(s.key, iv, std::string("hello") + std::string(11, '\x0C')),
         "AES data ends in a wrong padding"},
        {"padding of zero", iv + *aes_cbc_encrypt(s.key, iv, std::string(16, '\0')), "AES data ends in a wrong padding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = decrypt(s, CryptMethod::aes256, {1, 0}, c.data);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), c.message);
    }
}

// ---- whole documents, encrypted by qpdf at test time

bool have_qpdf() { return std::system("qpdf --version >/dev/null 2>&1") == 0; }

struct Form {
    const char* name;
    const char* options;  // after the two passwords
};
// the seven forms of the standard handler that qpdf writes
constexpr Form forms[] = {
    {"RC4 40", "40"},
    {"RC4 128", "128"},
    {"RC4 128 with crypt filters", "128 --force-V4"},
    {"AES-128", "128 --use-aes=y"},
    {"AES-256 R5", "256 --force-R5"},
    {"AES-256", "256"},
    {"AES-256, metadata in clear", "256 --cleartext-metadata"},
};

class Scratch {
public:
    Scratch() : dir_(fs::temp_directory_path() / ("belvarn-pdf-security-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
    // qpdf's encryption of `in` with a user password and options; empty when it fails
    std::string encrypt(const fs::path& in, std::string_view user, std::string_view options) const {
        const fs::path out = dir_ / "encrypted.pdf";
        fs::remove(out);
        const std::string command = "qpdf --allow-weak-crypto --encrypt '" + std::string(user) + "' owner " + std::string(options) +
                                    " -- " + shell_quoted(in) + " " + shell_quoted(out) + " >/dev/null 2>&1";
        (void)std::system(command.c_str());
        return slurp(out);
    }
    fs::path write(std::string_view bytes) const {
        const fs::path p = dir_ / "plain.pdf";
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

// Every string of every object and every stream through its filters, by object type:
// what a reader sees of the document, whatever qpdf renumbered.
std::multiset<std::string> seen(const Document& doc) {
    std::multiset<std::string> out;
    auto strings = [&](auto&& self, const Object& o) -> void {
        if (const auto* s = as<String>(&o)) out.insert("string " + s->bytes);
        else if (const auto* a = as<Array>(&o))
            for (const Object& i : a->items) self(self, i);
        else if (const auto* d = as<Dictionary>(&o))
            for (const Entry& e : d->entries)
                if (e.key != "ID") self(self, e.value);
    };
    for (const Indirect& o : doc.objects) {
        if (const auto* st = as<Stream>(&o.object)) {
            const auto type = name_of(st->dict, "Type").value_or("");
            if (type == "XRef" || type == "ObjStm") continue;
            const auto data = decode(*st, 1 << 20);
            out.insert(std::string(type) + " stream " + (data ? *data : "does not decode: " + to_string(data.error())));
            strings(strings, Object{st->dict});
        } else if (!as<Dictionary>(&o.object) || name_of(std::get<Dictionary>(o.object.value), "Filter") != "Standard") {
            strings(strings, o.object);
        }
    }
    return out;
}

TEST(PdfSecurity, OpensWhatQpdfEncryptsWithTheEmptyPassword) {
    if (!have_qpdf()) GTEST_SKIP() << "no qpdf (scripts/setup installs it)";
    Builder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R /Names << /EmbeddedFiles << /Names [(inv\\366ice.xml) 5 0 R] >> >> >>");
    b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 6 0 R >>");
    b.stream(4, "<< /Type /Metadata /Subtype /XML", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    b.object(5, "<< /Type /Filespec /F (invoice.xml) /UF <FEFF0069006E0076006F006900630065002E0078006D006C> /EF << /F 7 0 R >> >>");
    b.stream(6, "<< /Filter /FlateDecode", deflate("0 0 m 10 10 l S"));
    b.stream(7, "<< /Type /EmbeddedFile /Subtype /text#2Fxml /Filter /FlateDecode", deflate("<Invoice>\xC3\xA9</Invoice>"));
    b.object(8, "<< /Title (a title \\(with parentheses\\)) /Producer <00FF10> /Empty () >>");
    b.finish(b.table("/Root 1 0 R /Info 8 0 R /ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>]"));
    const Scratch scratch;
    const fs::path plain = scratch.write(b.out);
    const auto original = load(b.out);
    ASSERT_TRUE(original.has_value());
    const auto want = seen(*original);
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        const std::string bytes = scratch.encrypt(plain, "", f.options);
        ASSERT_FALSE(bytes.empty());
        const auto doc = load(bytes);
        ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
        EXPECT_TRUE(doc->encrypted);
        EXPECT_TRUE(doc->decrypted);
        EXPECT_EQ(seen(*doc), want);
        // without its cross-references the scan finds /Encrypt before it keeps an object
        std::string damaged = bytes;
        damaged.replace(damaged.rfind("startxref"), 9, "startxre_");
        const auto repaired = load(damaged);
        ASSERT_TRUE(repaired.has_value()) << to_string(repaired.error());
        EXPECT_TRUE(repaired->repaired);
        EXPECT_EQ(seen(*repaired), want);
        // metadata left in clear is not decrypted, and reads the same
        if (std::string_view(f.options).find("cleartext") != std::string_view::npos) {
            bool clear = false;
            for (const Indirect& o : doc->objects)
                if (const auto* st = as<Stream>(&o.object); st && name_of(st->dict, "Type") == "Metadata")
                    clear = bytes.find(std::string(st->data)) != std::string::npos;
            EXPECT_TRUE(clear);
        }
    }
}

TEST(PdfSecurity, RefusesWhatNeedsAPasswordOrAnotherHandler) {
    Builder b;
    b.object(1, "<< /Type /Catalog >>");
    b.object(2, "<< /Filter /Adobe.PubSec /V 4 /R 4 >>");
    b.finish(b.table("/Root 1 0 R /Encrypt 2 0 R"));
    const auto other = load(b.out);
    ASSERT_FALSE(other.has_value());
    EXPECT_EQ(other.error().kind, Error::Kind::encrypted);
    EXPECT_EQ(to_string(other.error()), "the document is encrypted by the security handler /Adobe.PubSec, which is not supported");

    if (!have_qpdf()) GTEST_SKIP() << "no qpdf (scripts/setup installs it)";
    Builder p;
    p.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    p.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    p.finish(p.table("/Root 1 0 R"));
    const Scratch scratch;
    const fs::path plain = scratch.write(p.out);
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        const std::string bytes = scratch.encrypt(plain, "secret", f.options);
        ASSERT_FALSE(bytes.empty());
        const auto doc = load(bytes);
        ASSERT_FALSE(doc.has_value());
        EXPECT_EQ(to_string(doc.error()), "the document is encrypted and opens only with a password");
    }
}

TEST(PdfSecurity, RefusesAnUnusableEncryptDictionary) {
    struct Case {
        const char* encrypt;
        const char* message;
    };
    const Case cases[] = {
        {"<< /V 2 /R 3 >>", "it has no /Filter"},
        {"<< /Filter /Standard /V 3 /R 3 >>", "/V 3 is not 1, 2, 4 or 5"},
        {"<< /Filter /Standard /V 5 /R 4 >>", "/R does not fit /V 5"},
        {"<< /Filter /Standard /V 2 /R 3 /Length 12 /O <00> /U <00> /P -4 >>", "/Length 12 is not 40 to 128 bits in whole bytes"},
        {"<< /Filter /Standard /V 2 /R 3 /O <00> /U <00> /P -4 >>", "/O is shorter than 32 bytes"},
        {"<< /Filter /Standard /V 5 /R 6 /U <00> >>", "/U is shorter than 48 bytes"},
        {"<< /Filter /Standard /V 4 /R 4 /CF << /X << /CFM /ROT13 >> >> >>", "a crypt filter has the method /ROT13"},
        {"<< /Filter /Standard /V 4 /R 4 /StmF /X >>", "/StmF names no crypt filter of /CF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encrypt);
        Builder b;
        b.object(1, "<< /Type /Catalog >>");
        b.object(2, c.encrypt);
        b.finish(b.table("/Root 1 0 R /Encrypt 2 0 R"));
        const auto doc = load(b.out);
        ASSERT_FALSE(doc.has_value());
        EXPECT_EQ(to_string(doc.error()), std::string("the document is encrypted, but its /Encrypt dictionary is unusable: ") + c.message);
    }
}

// A document of our own under AES-256 (R5, whose hash is plain SHA-256): each object
// is decrypted by its rule, and a stream that does not decrypt fails only when decoded.
std::string aes256_document(const std::vector<std::string>& objects) {
    const std::string key(32, 'K'), validation = "vvvvvvvv", salt = "kkkkkkkk";
    const std::string u = sha2(256, validation) + validation + salt;
    const std::string ue = *aes_cbc_encrypt(sha2(256, salt), std::string(16, '\0'), key);
    Builder b;
    b.object(1, "<< /Filter /Standard /V 5 /R 5 /Length 256 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF /StdCF "
                "/EFF /Identity /EncryptMetadata false /P -4 /O <" + hex(std::string(48, 'o')) + "> /U <" + hex(u) + "> /UE <" + hex(ue) + "> >>");
    for (std::size_t k = 0; k < objects.size(); ++k) b.object(static_cast<std::uint32_t>(k + 2), objects[k]);
    b.finish(b.table("/Root 2 0 R /Encrypt 1 0 R"));
    return b.out;
}

std::string aes256(std::string_view plain) {
    const std::string iv = "IVIVIVIVIVIVIVIV";
    std::string padded(plain);
    padded.append(16 - plain.size() % 16, static_cast<char>(16 - plain.size() % 16));
    return iv + *aes_cbc_encrypt(std::string(32, 'K'), iv, padded);
}

std::string stream(std::string_view dict, std::string_view data) {
    return std::string(dict) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + std::string(data) + "\nendstream";
}

TEST(PdfSecurity, DecryptsEachObjectByItsRule) {
    const std::string bytes = aes256_document({
        "<< /Type /Catalog /Title <" + hex(aes256("a title")) + "> /Empty () >>",
        stream("<< /Type /Metadata", "<clear/>"),
        stream("<< /Note <" + hex(aes256("in the dictionary")) + ">", aes256("stream data")),
        stream("<<", aes256("x") + "z"),
        stream("<< /Filter /Crypt /DecodeParms << /Name /Identity >>", "in clear"),
        stream("<< /Filter /Crypt /DecodeParms << /Name /Other >>", "cipher"),
        stream("<< /Type /EmbeddedFile", "a file in clear"),
    });
    const auto doc = load(bytes);
    ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
    EXPECT_TRUE(doc->decrypted);
    const auto* root = as<Dictionary>(find(*doc, {2, 0}));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(as<String>(get(*root, "Title"))->bytes, "a title");
    EXPECT_EQ(as<String>(get(*root, "Empty"))->bytes, "");
    const auto* encrypt = as<Dictionary>(find(*doc, {1, 0}));
    ASSERT_NE(encrypt, nullptr);
    EXPECT_EQ(as<String>(get(*encrypt, "O"))->bytes, std::string(48, 'o'));  // never decrypted
    struct Case {
        std::uint32_t number;
        std::expected<std::string, std::string> want;
    };
    const Case cases[] = {
        {3, "<clear/>"},
        {4, "stream data"},
        {5, std::unexpected("corrupt /Crypt data: the stream does not decrypt")},
        {6, "in clear"},
        {7, std::unexpected("corrupt /Crypt data: the stream does not decrypt")},
        {8, "a file in clear"},  // /EFF, not /StmF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const auto* st = as<Stream>(find(*doc, {c.number, 0}));
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(outcome(decode(*st, 1000)), outcome(c.want));
    }
    EXPECT_EQ(as<String>(get(as<Stream>(find(*doc, {4, 0}))->dict, "Note"))->bytes, "in the dictionary");

    // a string cannot carry its fault to a later step: the load fails naming it
    const auto bad = load(aes256_document({"<< /Type /Catalog /Title <" + hex(aes256("a title").substr(0, 31)) + "> >>"}));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(to_string(bad.error()),
              "object 2 0 at offset 0: a string does not decrypt: AES data of 31 bytes is not an IV and whole blocks");
}

// The hybrid PDFs of the shared corpus, encrypted by qpdf, give the attachments qpdf
// gives for the originals. The files take the seven forms in turn: all of them for
// every file would take minutes.
TEST(PdfSecurity, CorpusAttachmentsSurviveEncryption) {
    const fs::path corpus = "../shared/corpora/zugferd";
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    if (!have_qpdf()) GTEST_SKIP() << "no qpdf (scripts/setup installs it)";
    const Scratch scratch;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(corpus)) {
        std::string ext = e.path().extension().string();
        std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (e.is_regular_file() && ext == ".pdf") files.push_back(e.path());
    }
    std::ranges::sort(files);
    std::size_t compared = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const fs::path& file = files[k];
        SCOPED_TRACE(file.string());
        // qpdf's attachments of the original: its key list, then each one's bytes
        const fs::path list = scratch.dir() / "list.txt";
        (void)std::system(("qpdf --list-attachments " + shell_quoted(file) + " >" + shell_quoted(list) + " 2>/dev/null").c_str());
        std::vector<std::string> want;
        std::istringstream lines(slurp(list));
        for (std::string line; std::getline(lines, line);) {
            const auto arrow = line.rfind(" -> ");
            if (line.empty() || line[0] == ' ' || arrow == std::string::npos) continue;
            const fs::path out = scratch.dir() / "attachment";
            fs::remove(out);
            (void)std::system(("qpdf " + shell_quoted(file) + " --show-attachment=" + shell_quoted(line.substr(0, arrow)) + " >" +
                               shell_quoted(out) + " 2>/dev/null")
                                  .c_str());
            want.push_back(slurp(out));
        }
        if (want.empty()) continue;
        {
            const Form& f = forms[k % std::size(forms)];
            SCOPED_TRACE(f.name);
            const std::string bytes = scratch.encrypt(file, "", f.options);
            if (bytes.empty()) continue;  // qpdf could not rewrite it either
            const auto doc = load(bytes);
            ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
            std::multiset<std::string> got;
            for (const Indirect& o : doc->objects)  // some writers leave out /Type /EmbeddedFile
                if (const auto* st = as<Stream>(&o.object))
                    if (const auto data = decode(*st, 1 << 26)) got.insert(*data);
            for (const std::string& w : want) EXPECT_TRUE(got.contains(w)) << w.substr(0, 80);
            ++compared;
        }
    }
    EXPECT_GT(compared, files.size() / 2);
}

}  // namespace
}  // namespace belvarn_formats::pdf
