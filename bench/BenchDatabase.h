#pragma once

// The database of a benchmark program: in a temporary directory of its own, removed when the
// program's world goes, with dimensions of numbered items made as a load makes them.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"

namespace molvex::bench {

class TBenchDatabase {
public:
    // program names the temporary directory.
    explicit TBenchDatabase(const char* program) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(program) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        FDirectory = pattern;
        FDatabase->SetDirectory(Utf8ToStr(FDirectory.string()));
    }
    ~TBenchDatabase() {
        FDatabase.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FDirectory, ignored);
    }
    TBenchDatabase(const TBenchDatabase&) = delete;
    TBenchDatabase& operator=(const TBenchDatabase&) = delete;

    TDatabase& Database() const { return *FDatabase; }
    const std::shared_ptr<TDatabase>& Shared() const { return FDatabase; }

    // count items numbered from first, named by the prefix and their index in seven digits.
    TDimension& AddDimension(const TString& name, const char* prefix, int32_t first, int32_t count) {
        auto dimension = std::make_unique<TDimension>(FDatabase.get(), TDimensionKind::dkDefault, 32768);
        dimension->SetName(name);
        auto& made = static_cast<TDimension&>(FDatabase->Dimensions().InsertIdentifier(std::move(dimension)));
        TItemList& items = made.Items();
        items.Init(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            auto item = std::make_unique<TItem>(&made);
            item->SetNumber(first + i);
            char text[32];
            std::snprintf(text, sizeof text, "%s%07d", prefix, i);
            item->SetName(Utf8ToStr(text));
            items.SetIdentifier(std::move(item), static_cast<size_t>(i));
        }
        items.SortNames();
        return made;
    }

private:
    std::filesystem::path FDirectory;
    std::shared_ptr<TDatabase> FDatabase = std::make_shared<TDatabase>(0.0, 1);
};

}  // namespace molvex::bench
