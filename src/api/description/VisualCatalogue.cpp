/*
 * Collects the names and texts of the visual functions into one catalogue for the API documents. A
 * first pass over the registry fills the name list, and a second creates each function briefly to
 * read its texts.
 */
#include "api/description/VisualCatalogue.h"

#include <algorithm>
#include <memory>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualItem.h"
#include "model/visual/VisualRegistry.h"

namespace molvex {

namespace {

TVisualCatalogue ReadProgramCatalogue() {
    TVisualCatalogue catalogue;
    std::vector<TVisualInfo> infos;
    GetVisualInfos(infos, true);
    for (const TVisualInfo& info : infos) catalogue.SortedNames.push_back(info.Name);
    GetVisualInfos(infos, false);
    for (const TVisualInfo& info : infos) {
        TString key = info.Name;
        // Only the space character goes, so "Moving Average" would become MovingAverage;
        // SortedNames keeps the names with their blanks.
        key.erase(std::remove(key.begin(), key.end(), u' '), key.end());
        // A name that makes no function is left out, as the documents have nothing to say of it.
        const std::unique_ptr<TVisualItem> item = CreateVisualItem(key);
        if (!item) continue;
        TVisualFunctionText text;
        text.Key = std::move(key);
        // The texts are copied into strings of their own because the item is destroyed at the end
        // of each pass.
        text.Caption = TString(item->Caption());
        text.Description = TString(item->Description());
        text.Group = info.Group;
        text.VersionInfo = TString(item->VersionInfo());
        text.Targets = VisualTargetsToArray(item->Targets());
        for (TStringView input : item->Descriptions()) text.Inputs.emplace_back(input);
        catalogue.Functions.push_back(std::move(text));
    }
    return catalogue;
}

}  // namespace

const TVisualCatalogue& ProgramVisualCatalogue() {
    // Built on the first call, even with concurrent callers; later registry changes don't show.
    static const TVisualCatalogue catalogue = ReadProgramCatalogue();
    return catalogue;
}

}  // namespace molvex
