#pragma once

#include "foundation/TypeString.h"
#include "model/dimensions/TextRowWriter.h"
#include "model/dimensions/TypeTextExport.h"

namespace molvex {

class THttpCommand;
class TIdentifier;

// The text of an item selection (a subtree's entries, a subtable's source) in a file of the
// database's file area: a header line, then one row per entry with its kind (SUM or ITEM), the
// name that the matching import reads back, and the captions and the attributes of the sum or
// item. Lives for one command.
class TSelectionExport {
public:
    explicit TSelectionExport(const TTextExportOptions& options);

    // Creates or replaces the file and writes the header; otherwise answers the file area's
    // refusal or "Export error." and the system's message.
    bool Open(THttpCommand& command);
    // Whether another row goes to the file.
    bool More() const { return FWriter.More(); }
    // The row of one entry. The name is framed in brackets and quoted as the options say unless it
    // is written as it stands (a reference that carries brackets of its own).
    void Row(TStringView kind, TStringView name, bool asItStands, const TIdentifier& object);
    // Answers "OK" with the statistic Records (the rows written), or "Export error." and the
    // system's message.
    void Finish(THttpCommand& command) { FWriter.Finish(command); }

private:
    const TTextExportOptions& FOptions;
    TTextRowWriter FWriter;
};

}  // namespace molvex
