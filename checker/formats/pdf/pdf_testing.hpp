#pragma once
// Writes small PDFs for the tests: objects at known offsets, then a cross-reference
// table or stream, a trailer and startxref, each as wrong as a case needs.

#include "formats/pdf/filter.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace belvarn_formats::pdf::testing {

inline std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// for the commands that run qpdf on a file
inline std::string shell_quoted(const std::filesystem::path& p) {
    std::string out = "'";
    for (const char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A decoding's outcome as one text to compare: the bytes, or "failure: " and the message.
inline std::string outcome(const std::expected<std::string, DecodeError>& got) {
    return got ? *got : "failure: " + to_string(got.error());
}
inline std::string outcome(const std::expected<std::string, std::string>& want) {
    return want ? *want : "failure: " + want.error();
}

struct Builder {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::pair<std::uint32_t, std::size_t>> offsets;  // of the objects written

    std::size_t object(std::uint32_t number, std::string_view body, int generation = 0) {
        const std::size_t at = out.size();
        offsets.emplace_back(number, at);
        out += std::to_string(number) + " " + std::to_string(generation) + " obj\n";
        out += body;
        out += "\nendobj\n";
        return at;
    }
    // dict without its closing ">>": /Length is added
    std::size_t stream(std::uint32_t number, std::string_view dict, std::string_view data) {
        return object(number, std::string(dict) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
                                  std::string(data) + "\nendstream");
    }
    // A table of one subsection 0..size-1 naming the objects written (the last write of a number wins).
    std::size_t table(std::string_view trailer_entries) {
        std::uint32_t size = 1;
        for (const auto& [n, at] : offsets) size = std::max(size, n + 1);
        std::vector<std::size_t> where(size, 0);
        for (const auto& [n, at] : offsets) where[n] = at;
        const std::size_t at = out.size();
        out += "xref\n0 " + std::to_string(size) + "\n";
        for (std::uint32_t n = 0; n < size; ++n) {
            char line[32];  // room for what the format could print, not only what it does
            if (where[n]) std::snprintf(line, sizeof line, "%010zu 00000 n\r\n", where[n]);
            else std::snprintf(line, sizeof line, "%010u 65535 f\r\n", 0u);
            out += line;
        }
        out += "trailer\n<< /Size " + std::to_string(size) + " " + std::string(trailer_entries) + " >>\n";
        return at;
    }
    void finish(std::size_t xref) { out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n"; }
    std::size_t at(std::uint32_t number) const {
        std::size_t found = 0;
        for (const auto& [n, a] : offsets)
            if (n == number) found = a;
        return found;
    }
};

// Cross-reference stream rows of widths 1 2 2 (type, field, field).
inline std::string row(int type, std::uint64_t f1, std::uint64_t f2) {
    return {static_cast<char>(type), static_cast<char>(f1 >> 8), static_cast<char>(f1), static_cast<char>(f2 >> 8),
            static_cast<char>(f2)};
}

// PNG "Up" rows (type byte 2) of `columns` bytes, as writers store cross-reference streams.
inline std::string png_up(std::string_view data, std::size_t columns) {
    std::string out;
    std::string prev(columns, '\0');
    for (std::size_t r = 0; r * columns < data.size(); ++r) {
        out += '\x02';
        for (std::size_t i = 0; i < columns; ++i) {
            const char c = r * columns + i < data.size() ? data[r * columns + i] : '\0';
            out += static_cast<char>(c - prev[i]);
            prev[i] = c;
        }
    }
    return out;
}

}  // namespace belvarn_formats::pdf::testing
