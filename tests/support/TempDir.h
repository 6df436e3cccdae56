#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace molvex::test {

// A new empty directory below $MOLVEX_TEST_TMP (set by the test run) or the system's temporary
// directory.
inline std::filesystem::path MakeTempDir(std::string_view prefix) {
    namespace fs = std::filesystem;
    const char* base = std::getenv("MOLVEX_TEST_TMP");
    const fs::path root = base != nullptr && *base != 0 ? fs::path(base) : fs::temp_directory_path();
    fs::create_directories(root);
    std::string pattern = (root / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
    return pattern;
}

}  // namespace molvex::test
