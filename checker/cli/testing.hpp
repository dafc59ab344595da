#pragma once
// What the command-line tests share: a folder of their own and whole files.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace belvarn_cli::testing {

inline std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder below the temporary one for one test, gone at its end.
struct Scratch {
    std::filesystem::path dir;

    explicit Scratch(std::string_view name)
        : dir(std::filesystem::temp_directory_path() /
              ("belvarn_" + std::string(name) + "." + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Writes a file into the folder and gives its path.
    std::string put(std::string_view name, std::string_view bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::ranges::sort(out);
        return out;
    }
};

}  // namespace belvarn_cli::testing
