#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/trees/UtilTreeKpi.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

// Writes a file with write(), skips the old KPI section from its start, and says whether the
// skip succeeded and whether the marker written after it is what comes next.
struct TSkipResult {
    bool Skipped;
    bool MarkerNext;
};

TSkipResult SkipThrough(const std::function<void(TFileWriter&)>& write, bool withMarker = true) {
    const std::filesystem::path path = test::MakeTempDir("kpi") / "sum.tdat";
    const TString name = Utf8ToStr(path.string());
    TString error;
    {
        auto file = FileSystem().NewWritableFile(name, error);
        EXPECT_NE(file, nullptr);
        TFileWriter writer(*file);
        write(writer);
        if (withMarker) writer.WriteString(u"Marker");
        EXPECT_TRUE(writer.Close());
    }
    auto file = FileSystem().NewReadableFile(name, error);
    TFileReader reader(*file);
    TSkipResult result{SkipObsoleteTreeKpi(reader), false};
    TString marker;
    result.MarkerNext = reader.ReadString(marker) && marker == u"Marker";
    return result;
}

TEST(UtilTreeKpiTest, SkipsTheOldSection) {
    // Absent: only the flag.
    TSkipResult absent = SkipThrough([](TFileWriter& w) { w.WriteBoolean(false); });
    EXPECT_TRUE(absent.Skipped);
    EXPECT_TRUE(absent.MarkerNext);
    // Present: two counted lists of (String, String, Double) and a final String.
    TSkipResult present = SkipThrough([](TFileWriter& w) {
        w.WriteBoolean(true);
        w.WriteInteger(2);
        for (int i = 0; i < 2; ++i) {
            w.WriteString(u"Item");
            w.WriteString(u"Caption");
            w.WriteDouble(1.5);
        }
        w.WriteInteger(1);
        w.WriteString(u"Sum");
        w.WriteString(u"");
        w.WriteDouble(0);
        w.WriteString(u"Sum('A')");
    });
    EXPECT_TRUE(present.Skipped);
    EXPECT_TRUE(present.MarkerNext);
}

TEST(UtilTreeKpiTest, ShortOrDamagedSectionFailsTheReader) {
    TSkipResult shortList = SkipThrough(
        [](TFileWriter& w) {
            w.WriteBoolean(true);
            w.WriteInteger(3);
            w.WriteString(u"only one");
        },
        false);
    EXPECT_FALSE(shortList.Skipped);
    TSkipResult wrongKind = SkipThrough([](TFileWriter& w) {
        w.WriteBoolean(true);
        w.WriteString(u"not a count");
    });
    EXPECT_FALSE(wrongKind.Skipped);
    EXPECT_FALSE(wrongKind.MarkerNext);
}

}  // namespace
}  // namespace molvex
