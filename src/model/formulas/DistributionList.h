#pragma once

#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "model/dimensions/DimensionObjectList.h"

namespace molvex {

class TDataCommand;
class TDimension;
class TDistribution;
class TTextExport;
struct TSetDistributionItemsOptions;

extern template class TDimensionObjectList<TDistribution>;

// The distributions of one dimension, numbered and named. Its key word is "Distribution". The
// list takes deleted items out of every distribution and runs the commands that make, change or list whole
// distributions. The caller has checked the user's right on the dimension before; each command
// runs under the database lock its API command declares (write for the changes and the import,
// read for the listings and the export).
class TDistributionList : public TDimensionObjectList<TDistribution> {
public:
    explicit TDistributionList(TDimension& dimension);
    ~TDistributionList() override;

    TDimension& Dimension() const;

    // The commands on the list (the listing is ShowList). Create, copy and edit answer with records; the others
    // with "OK" (and Records where counted). Clear and Delete take every Distribution line, each a
    // comma list; a name given twice counts once. A command on one distribution's items, listings or
    // text names the distribution's own operation in its declaration.
    void ClearDistribution(TDataCommand& command);
    TDistribution* CopyDistribution(TDataCommand& command);
    TDistribution* CreateDistribution(TDataCommand& command, bool show);
    void DeleteDistribution(TDataCommand& command);
    void EditDistribution(TDataCommand& command);
    // Set Distribution Items replaces the entries only when the rows went through; it finds its
    // distribution by name alone and, with Create, makes a missing one, which joins the list only
    // then.
    void SetDistributionItems(const TSetDistributionItemsOptions& options, TDataCommand& command);

    // Distributions/<dimension number>_List.tdat, then every distribution's own file in number
    // order.
};

}  // namespace molvex
