#pragma once

#include <cstdint>

#include "command/Identifier.h"
#include "foundation/TypeString.h"

namespace molvex {

class TCommandAnswer;
class TDataCommand;
class THttpCommandStrings;
class TModelDatabase;
class TTable;

// A named visual script kept with a table, with the names of the fields its groups compute. The
// script is checked against the table when it is set but run only by the record requests that
// name it: there its lines follow the request's own visual lines, so its groups resolve against
// the fields of that request.
class TTablecalculation : public TIdentifier {
public:
    explicit TTablecalculation(TTable& table);
    ~TTablecalculation() override;

    TTable& Table() const { return *FTable; }
    TModelDatabase& Database() const;
    // The accepted lines as NAME=value, the name upper-case and without the VISUAL prefix.
    const TStringList& VisualText() const { return FVisualText; }
    // The lines as a request's visual lines: each prefixed "VISUAL".
    TStringList VisualLines() const;
    const TStringList& Fields() const { return FFields; }
    void SetFields(TStringList fields) { FFields = std::move(fields); }

    // Fields and script; name and captions stay.
    void Assign(const TTablecalculation& other);

    // Parses the request's visual lines against the table; on success they replace the script and
    // the answer is "OK", otherwise the parser's error stands and the old script stays. Guards itself.
    void SetTablecalculationVisual(TDataCommand& command);
    // Name, ten captions and Fields ("[A],[B]", empty for none).
    void WriteRecord(TCommandAnswer& answer) const;
    void ShowTablecalculation(TCommandAnswer& answer) const;
    // One Name/Value record per script line, split at its first "=".
    void ShowTablecalculationVisual(TCommandAnswer& answer) const;

    // Tablecalculations/<table number>_<number>.tdat; a missing file leaves it empty.
    bool LoadFile(THttpCommandStrings& output);
    // Tablecalculations/<table number>_<number>.temp; the database gives it the .tdat name.
    bool SaveFile(THttpCommandStrings& output) const;
    TString FilePath(TStringView ext) const;

private:
    TTable* FTable;
    TStringList FVisualText;
    TStringList FFields;
};

}  // namespace molvex
