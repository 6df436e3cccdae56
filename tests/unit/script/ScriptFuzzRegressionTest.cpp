#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace molvex {
namespace {

// Each kept input runs through the fuzzing entry point as the fuzzer ran it: a fault shows as a
// sanitizer report or an abort of the invariant checks inside.
TEST(ScriptFuzzRegressionTest, EveryKeptInputRunsClean) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(MOLVEX_FUZZ_DIR) / "script";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    ASSERT_FALSE(files.empty()) << dir;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file.filename().string());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

}  // namespace
}  // namespace molvex
