#pragma once
// Reading the documents a subcommand names: whole, from a file or, for the path "-",
// from standard input. Failures come back as the message main prints after "belvarn: ".

#include "formats/read.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace belvarn_cli::input {

// Whether the path is "-", compared component by component: "-/" and "-//." are
// standard input too, while "./-" names a file called "-".
bool is_standard_input(const std::filesystem::path& path);

// The path's bytes as UTF-8, every invalid sequence replaced by U+FFFD; no quoting.
std::string display(const std::filesystem::path& path);

// The bytes of one input: a regular file mapped read-only, so that nothing is copied
// and only what is read is loaded; anything else (standard input, pipes) copied.
struct Bytes {
    std::string copied;
    const char* mapped = nullptr;
    std::size_t mapped_size = 0;

    Bytes() = default;
    explicit Bytes(std::string text) : copied(std::move(text)) {}
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    Bytes(Bytes&& other) noexcept;
    Bytes& operator=(Bytes&& other) noexcept;
    ~Bytes();

    std::string_view view() const { return mapped != nullptr ? std::string_view(mapped, mapped_size) : copied; }
    operator std::string_view() const { return view(); }
    friend bool operator==(const Bytes& b, std::string_view text) { return b.view() == text; }
};

// Every byte of the input. No size limit here: the bounds of hybrid PDFs apply inside
// them. Standard input is read once per run; a second "-" finds it at its end.
// Error: "-: {system error}" or "{path}: {system error}".
std::expected<Bytes, std::string> bytes(const std::filesystem::path& path);

// One document read and recognised, for the subcommands that look at documents without
// validating them. The bytes are gone once the reader has finished.
struct Loaded {
    belvarn_formats::Read read;
    std::filesystem::path path;  // as given: "-" stays "-"
};

// bytes, then the formats reader with the default bounds. Error: the message of bytes,
// or "{path}: {reading error}".
std::expected<Loaded, std::string> load(const std::filesystem::path& path);

}  // namespace belvarn_cli::input
