#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "foundation/UtilString.h"
#include "model/visual/VisualItem.h"
#include "model/visual/VisualRegistry.h"

namespace molvex::test {

// A keyword, name or alias as the factory takes it, and the function it must make.
struct TVisualCatalogueCase {
    std::string Keyword;
    std::string Name;
    std::string Caption;
    int32_t Inputs;
};

// Each keyword makes its function of the catalogue group: name, caption, item inputs with one
// description each, usable everywhere.
inline void ExpectCatalogue(std::span<const TVisualCatalogueCase> cases, const std::string& group) {
    for (const TVisualCatalogueCase& c : cases) {
        const auto item = CreateVisualItem(Str(c.Keyword));
        ASSERT_TRUE(item) << c.Keyword;
        EXPECT_EQ(StrToUtf8(TString(item->Name())), c.Name);
        EXPECT_EQ(StrToUtf8(TString(item->Caption())), c.Caption);
        EXPECT_EQ(StrToUtf8(TString(item->GroupName())), group);
        EXPECT_EQ(item->ItemInputCount(), c.Inputs) << c.Keyword;
        EXPECT_EQ(item->DescriptionCount(), c.Inputs) << c.Keyword;
        EXPECT_TRUE(item->Targets().Contains(TVisualTarget::vtAll)) << c.Keyword;
    }
}

}  // namespace molvex::test
