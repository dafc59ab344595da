#pragma once
// Reading the documents a subcommand names: whole, from a file or, for the path "-",
// from standard input. Failures come back as the message main prints after "belvarn: ".

#include "formats/read.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace belvarn_cli::input {

// Whether the path is "-", compared component by component: "-/" and "-//." are
// standard input too, while "./-" names a file called "-".
bool is_standard_input(const std::filesystem::path& path);

// The path's bytes as UTF-8, every invalid sequence replaced by U+FFFD; no quoting.
std::string display(const std::filesystem::path& path);

// Every byte of the input. No size limit here: the bounds of hybrid PDFs apply inside
// them. Standard input is read once per run; a second "-" finds it at its end.
// Error: "-: {system error}" or "{path}: {system error}".
std::expected<std::string, std::string> bytes(const std::filesystem::path& path);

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
