// Every hybrid PDF of the shared corpus, and qpdf's rewrites of it, load into the
// same objects as qpdf reads (its --json=2 output), object by object. Skips when
// qpdf or the corpus is absent.

#include "formats/pdf/pdf.hpp"
#include "formats/pdf/pdf_testing.hpp"

#include "core/text/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

namespace belvarn_formats::pdf {
namespace {

namespace fs = std::filesystem;
using testing::hex;
using testing::shell_quoted;
using testing::slurp;

// Just enough JSON for qpdf's output, which is trusted.
struct Json {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool boolean = false;
    // Numbers stay text so that integers compare digit by digit, with no rounding through a
    // double.
    std::string text;  // a number as written, or a string
    std::vector<Json> items;
    // Kept in the order read; member returns the first match.
    std::vector<std::pair<std::string, Json>> members;
};

// A recursive descent over s with one shared cursor: each method leaves pos just past what it
// consumed. It expects complete, well-formed JSON.
struct JsonReader {
    std::string_view s;
    std::size_t pos = 0;
    void white() {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\n' || s[pos] == '\r' || s[pos] == '\t')) ++pos;
    }
    // Starts with pos on the opening quote and ends past the closing one.
    std::string string() {
        std::string out;
        ++pos;
        while (s[pos] != '"') {
            char c = s[pos++];
            if (c != '\\') {
                out += c;
                continue;
            }
            c = s[pos++];
            if (c == 'u') {
                auto hex4 = [&] {
                    const unsigned v = static_cast<unsigned>(std::stoul(std::string(s.substr(pos, 4)), nullptr, 16));
                    pos += 4;
                    return v;
                };
                char32_t v = hex4();
                if (v >= 0xD800 && v < 0xDC00 && s.substr(pos, 2) == "\\u") {
                    pos += 2;
                    v = 0x10000 + ((v - 0xD800) << 10) + (hex4() - 0xDC00);
                }
                belvarn::text::append_utf8(out, v);
            } else {
                // An escaped quote, backslash or slash stands for itself.
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 'b' ? '\b' : c == 'f' ? '\f' : c;
            }
        }
        ++pos;
        return out;
    }
    Json value() {
        white();
        Json j;
        const char c = s[pos];
        if (c == '{') {
            j.kind = Json::Kind::object;
            ++pos;
            for (white(); s[pos] != '}'; white()) {
                // The comma is skipped at the head of the next round. string needs pos exactly on
                // the quote, hence the second white; the array loop below can do without, because
                // value skips white space itself.
                if (s[pos] == ',') ++pos, white();
                std::string key = string();
                white();
                ++pos;  // :
                j.members.emplace_back(std::move(key), value());
            }
            ++pos;
        } else if (c == '[') {
            j.kind = Json::Kind::array;
            ++pos;
            for (white(); s[pos] != ']'; white()) {
                if (s[pos] == ',') ++pos;
                j.items.push_back(value());
            }
            ++pos;
        } else if (c == '"') {
            j.kind = Json::Kind::string;
            j.text = string();
        } else if (s.substr(pos, 4) == "null") {
            // kind is already null by default, so only the cursor moves.
            pos += 4;
        } else if (s.substr(pos, 4) == "true" || s.substr(pos, 5) == "false") {
            j.kind = Json::Kind::boolean;
            j.boolean = c == 't';
            pos += j.boolean ? 4 : 5;
        } else {
            j.kind = Json::Kind::number;
            const std::size_t start = pos;
            while (pos < s.size() && (std::isdigit(static_cast<unsigned char>(s[pos])) || s[pos] == '-' || s[pos] == '.' ||
                                      s[pos] == 'e' || s[pos] == 'E' || s[pos] == '+'))
                ++pos;
            j.text = s.substr(start, pos - start);
        }
        return j;
    }
};

const Json* member(const Json& j, std::string_view key) {
    for (const auto& [k, v] : j.members)
        if (k == key) return &v;
    return nullptr;
}

// The text qpdf shows for a string as "u:": UTF-16 with its mark, or PDFDocEncoding
// in which qpdf takes the control bytes below 0x18 as themselves (a random /ID
// of a rewrite holds them now and then).
std::optional<std::string> text_of(std::string_view b) {
    if (b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF') {
        std::string out;
        // Steps by whole two-byte units; an odd last byte is left out.
        for (std::size_t i = 2; i + 1 < b.size(); i += 2) {
            char32_t u = (static_cast<unsigned char>(b[i]) << 8) | static_cast<unsigned char>(b[i + 1]);
            if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
                const char32_t low = (static_cast<unsigned char>(b[i + 2]) << 8) | static_cast<unsigned char>(b[i + 3]);
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                // Together with the loop's own step this passes all four bytes of the pair.
                i += 2;
            }
            belvarn::text::append_utf8(out, u);
        }
        return out;
    }
    // After a UTF-8 mark the rest is taken unchanged.
    if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") return std::string(b.substr(3));
    std::string out;
    // Byte by byte, because decode_pdf_doc refuses a whole text for one control byte. Bytes it
    // leaves undefined from 0x18 up, such as 0x7F, still give no text.
    for (const char c : b) {
        if (static_cast<unsigned char>(c) < 0x18) {
            out += c;
        } else if (auto t = decode_pdf_doc(std::string_view(&c, 1))) {
            out += *t;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string name_from(std::string_view j) {
    if (j.starts_with("n:")) {  // qpdf's form for names that are no UTF-8: #xx escapes
        // substr(2) keeps the slash, so the parser sees a name like /A#20B and undoes the escapes.
        // The plain form below drops the slash instead, as Name::bytes has none.
        const auto parsed = parse_object(j.substr(2));
        return parsed ? as<Name>(&*parsed)->bytes : std::string("?");
    }
    return std::string(j.substr(1));
}

// Where the two disagree, as a path; empty when they agree.
std::string differ(const Object& o, const Json& j, const std::string& path) {
    // qpdf's kind picks the type our object must have. The first difference ends the walk, and the
    // path grows on the way down, as in "obj:4 0 R/Kids[2]: not the integer 3".
    switch (j.kind) {
    case Json::Kind::null:
        return std::holds_alternative<Null>(o.value) ? "" : path + ": not null";
    case Json::Kind::boolean: {
        const auto* b = as<bool>(&o);
        return b && *b == j.boolean ? "" : path + ": not the boolean";
    }
    case Json::Kind::number: {
        // Without a point or exponent it must be an integer on our side too: a float 1.0 does not
        // match 1.
        if (j.text.find_first_of(".eE") == std::string::npos) {
            const auto* i = as<std::int64_t>(&o);
            return i && std::to_string(*i) == j.text ? "" : path + ": not the integer " + j.text;
        }
        const auto* f = as<float>(&o);
        const double want = std::stod(j.text);
        // The tolerance is relative above 1 and absolute below: 0.01 for 1000, 0.00001 for 0.5. A
        // float cannot hold every written decimal exactly.
        return f && std::abs(*f - want) <= 1e-5 * std::max(1.0, std::abs(want)) ? "" : path + ": not the real " + j.text;
    }
    case Json::Kind::string: {
        const std::string& t = j.text;
        if (t.starts_with("u:") || t.starts_with("b:")) {
            const auto* s = as<String>(&o);
            if (!s) return path + ": not a string";
            // hex writes lower-case digits, so the comparison needs qpdf's digits in lower case as
            // well.
            if (t.starts_with("b:")) return hex(s->bytes) == t.substr(2) ? "" : path + ": other bytes than " + t;
            // When text_of gives nothing, the empty optional equals no string and this reports a
            // difference.
            return text_of(s->bytes) == t.substr(2) ? "" : path + ": other text than " + t;
        }
        if (t.starts_with("/") || t.starts_with("n:")) {
            const auto* n = as<Name>(&o);
            return n && n->bytes == name_from(t) ? "" : path + ": not the name " + t;
        }
        // A string with none of the prefixes above is taken as a reference, such as "12 0 R".
        const auto* r = as<Reference>(&o);
        return r && std::to_string(r->id.number) + " " + std::to_string(r->id.generation) + " R" == t
                   ? ""
                   : path + ": not the reference " + t;
    }
    case Json::Kind::array: {
        const auto* a = as<Array>(&o);
        if (!a || a->items.size() != j.items.size()) return path + ": not an array of " + std::to_string(j.items.size());
        for (std::size_t i = 0; i < j.items.size(); ++i)
            if (auto d = differ(a->items[i], j.items[i], path + "[" + std::to_string(i) + "]"); !d.empty()) return d;
        return "";
    }
    case Json::Kind::object: {
        const auto* d = as<Dictionary>(&o);
        if (!d) return path + ": not a dictionary";
        std::size_t present = 0;  // qpdf leaves out keys whose value is null
        for (const Entry& e : d->entries) present += !std::holds_alternative<Null>(e.value.value);
        // The loop below looks only for qpdf's keys, so this count is what catches a key that only
        // our side has.
        if (present != j.members.size()) return path + ": " + std::to_string(present) + " keys, not " + std::to_string(j.members.size());
        for (const auto& [k, v] : j.members) {
            const Object* mine = get(*d, name_from(k));
            if (!mine) return path + ": no " + k;
            // k begins with its own slash, so the path needs no separator.
            if (auto diff = differ(*mine, v, path + k); !diff.empty()) return diff;
        }
        return "";
    }
    }
    return path + ": ?";
}

// True says only that the command could be started, not that it succeeded; the test checks for the
// output file instead.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) != -1; }

// The parameter is the qpdf option for the rewrite; an empty one compares the files as they are.
class PdfAgreesWithQpdf : public ::testing::TestWithParam<const char*> {};

TEST_P(PdfAgreesWithQpdf, ObjectByObject) {
    const fs::path corpus = "../shared/corpora/zugferd";
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    if (std::system("qpdf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no qpdf (scripts/setup installs it)";
    const std::string rewrite = GetParam();
    // The process id and the option's length (0, 25, 11 or 5) keep the runs in separate
    // directories.
    const fs::path tmp = fs::temp_directory_path() / ("belvarn-pdf-oracle-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(rewrite.size()));
    fs::create_directories(tmp);
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(corpus)) {
        std::string ext = e.path().extension().string();
        if (e.is_regular_file() && belvarn::text::ascii_lower(ext) == ".pdf") files.push_back(e.path());
    }
    // Directory iteration has no fixed order; sorting makes runs and their failures repeatable.
    std::ranges::sort(files);
    std::size_t compared = 0;
    for (const fs::path& original : files) {
        SCOPED_TRACE(original.string() + " " + rewrite);
        fs::path file = original;
        if (!rewrite.empty()) {
            file = tmp / "rewritten.pdf";
            // A rewrite left from the previous file would pass the exists check below and be
            // compared under the wrong name.
            fs::remove(file);
            // a fixed /ID keeps each run comparing the same bytes
            run("qpdf --static-id " + rewrite + " " + shell_quoted(original) + " " + shell_quoted(file));
            if (!fs::exists(file)) continue;  // qpdf could not rewrite it either
        }
        const fs::path json_file = tmp / "objects.json";
        fs::remove(json_file);
        std::system(("qpdf --json=2 --json-key=qpdf " + shell_quoted(file) + " >" + shell_quoted(json_file) + " 2>/dev/null").c_str());
        const std::string json_text = slurp(json_file);
        // A file without output is not counted in compared, which the last check takes into
        // account.
        if (json_text.empty()) continue;
        JsonReader reader{json_text};
        const Json top = reader.value();
        const Json* qpdf = member(top, "qpdf");
        // The second item maps keys such as "obj:7 0 R" and "trailer" to what qpdf read.
        ASSERT_TRUE(qpdf && qpdf->items.size() == 2);
        const Json& objects = qpdf->items[1];
        // Must outlive doc, whose streams can view these bytes.
        const std::string bytes = slurp(file);
        const auto doc = load(bytes);
        ASSERT_TRUE(doc.has_value()) << to_string(doc.error());
        // Counts the objects qpdf lists, without the trailer and without nulls that we do not
        // have.
        std::size_t listed = 0;
        for (const auto& [key, value] : objects.members) {
            if (key == "trailer") {
                const Json* v = member(value, "value");
                ASSERT_NE(v, nullptr);
                const auto diff = differ(Object{doc->trailer}, *v, "trailer");
                EXPECT_EQ(diff, "");
                continue;
            }
            unsigned number = 0, generation = 0;
            ASSERT_EQ(std::sscanf(key.c_str(), "obj:%u %u R", &number, &generation), 2) << key;
            const Object* mine = find(*doc, {number, static_cast<std::uint16_t>(generation)});
            if (const Json* v = member(value, "value")) {
                if (v->kind == Json::Kind::null && !mine) continue;  // qpdf shows what is missing as null
                ++listed;
                ASSERT_NE(mine, nullptr) << key;
                EXPECT_EQ(differ(*mine, *v, key), "");
            } else {
                ++listed;
                // An entry without "value" is a stream. Its dictionary is compared, its data is
                // not.
                const Json* dict = member(*member(value, "stream"), "dict");
                const auto* st = as<Stream>(mine);
                ASSERT_NE(st, nullptr) << key;
                EXPECT_EQ(differ(Object{st->dict}, *dict, key), "");
            }
        }
        // The loop above goes through qpdf's objects only; this count shows up an object that only
        // we loaded.
        std::size_t mine_listed = 0;
        for (const Indirect& o : doc->objects) mine_listed += !std::holds_alternative<Null>(o.object.value);
        EXPECT_EQ(mine_listed, listed);
        // Keeps a nearly empty listing from passing as agreement.
        EXPECT_GT(listed, 10u);
        ++compared;
    }
    fs::remove_all(tmp);
    // Files skipped above must stay a minority: of 5 files at least 3 have to be compared. An
    // empty corpus fails too, as 0 is not above 0.
    EXPECT_GT(compared, files.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(PdfCorpus, PdfAgreesWithQpdf,
                         ::testing::Values("", "--object-streams=generate", "--linearize", "--qdf"),
                         [](const auto& param_info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // options cannot serve as names themselves. A new option needs its
                             // own case here, or it falls into "object_streams" and repeats that
                             // name.
                             const std::string p = param_info.param;
                             return p.empty() ? std::string("as_given") : p == "--qdf" ? std::string("qdf")
                                    : p == "--linearize" ? std::string("linearized") : std::string("object_streams");
                         });

}  // namespace
}  // namespace belvarn_formats::pdf
