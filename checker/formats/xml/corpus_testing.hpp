#pragma once
// The public corpora for tests that run over every XML file; read by path relative to
// the repository, skipped when absent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace belvarn_formats::xml::corpus {

inline const std::filesystem::path root = "../shared/corpora";

// Every .xml file of the corpora (the extension in any case), relative to them and
// sorted; one empty path when the corpora are absent, so the test can say it skipped.
inline std::vector<std::string> files() {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string ext = it->path().extension().string();
        std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".xml") out.push_back(fs::relative(it->path(), root).string());
    }
    std::ranges::sort(out);
    if (out.empty()) out.emplace_back();
    return out;
}

inline std::string bytes(const std::string& relative) {
    std::ifstream in(root / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file through `read_file` (its path, and a count to raise for each file it
// reads), in one test with the file named in failures: a process per file would cost
// minutes of test time. False when the corpora are absent.
template <class ReadFile>
bool read_each(ReadFile read_file) {
    const auto all = files();
    if (all.front().empty()) return false;
    std::size_t read = 0;
    for (const std::string& file : all) {
        SCOPED_TRACE(file);
        read_file(file, read);
    }
    EXPECT_GT(read, 0u);
    return true;
}

// The documents of the XRechnung suite that have a twin in the other syntax (manifest
// column twin_in_other_syntax), relative to the suite, in manifest order; empty when the
// suite is absent.
inline std::vector<std::string> xrechnung_twins() {
    std::vector<std::string> out;
    std::ifstream manifest(root / "xrechnung-testsuite" / "manifest.tsv");
    std::string row;
    std::getline(manifest, row);  // the header
    while (std::getline(manifest, row)) {
        std::vector<std::string> columns;
        for (std::size_t at = 0;;) {
            const std::size_t tab = row.find('\t', at);
            columns.push_back(row.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if (columns.size() > 4 && columns[4] != "-") out.push_back(columns[0]);
    }
    return out;
}

// The index and the path with every other character as "_": file names hold spaces,
// parentheses and commas.
inline std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

}  // namespace belvarn_formats::xml::corpus
