#pragma once

#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "model/dimensions/DimensionObjectList.h"

namespace molvex {

class TDataCommand;
class TDimension;
class TDistribution;
class TTextExport;
struct TDistributionExportOptions;
struct TDistributionImportOptions;
struct TSetDistributionItemsOptions;

extern template class TDimensionObjectList<TDistribution>;

// The distributions of one dimension, numbered and named. Its key word is "Distribution". The
// list takes deleted items out of every distribution and runs the distribution commands: it finds
// the distribution a command names and does the work itself or hands the command to the
// distribution. The caller has checked the user's right on the dimension before; each command
// runs under the database lock its API command declares (write for the changes and the import,
// read for the listings and the export).
class TDistributionList : public TDimensionObjectList<TDistribution> {
public:
    explicit TDistributionList(TDimension& dimension);
    ~TDistributionList() override;

    TDimension& Dimension() const;

    // The distribution commands. Create, copy, edit and the listings answer with records; the
    // others with "OK" (and Records where counted). Clear and Delete take every Distribution line,
    // each a comma list; a name given twice counts once.
    void ClearDistribution(TDataCommand& command);
    TDistribution* CopyDistribution(TDataCommand& command);
    TDistribution* CreateDistribution(TDataCommand& command, bool show);
    void DeleteDistribution(TDataCommand& command);
    void EditDistribution(TDataCommand& command);
    void CreateDistributionItem(TDataCommand& command);
    void DeleteDistributionItem(TDataCommand& command);
    void EditDistributionItem(TDataCommand& command);
    void ShowDistribution(TDataCommand& command);
    void ShowDistributionItems(TDataCommand& command);
    void ShowDistributions(TDataCommand& command);
    // The distribution as delimited text. The import and Set Distribution Items replace the
    // entries only when the rows went through; Set Distribution Items finds its distribution by
    // name alone and, with Create, makes a missing one, which joins the list only then.
    void ExportDistribution(const TDistributionExportOptions& options, TDataCommand& command);
    void ImportDistribution(const TDistributionImportOptions& options, TDataCommand& command);
    void SetDistributionItems(const TSetDistributionItemsOptions& options, TDataCommand& command);

    // Distributions/<dimension number>_List.tdat, then every distribution's own file in number
    // order.
};

}  // namespace molvex
