#pragma once

#include "foundation/TypeString.h"
#include "model/trees/TypeTreeBuilder.h"

namespace molvex {

class TDataCommand;
class THttpCommandStrings;
class TItem;

// A builder text as a tree sum stores it: blank is valid and accepted as empty; otherwise it must
// run without a current item, whose failure ("Invalid builder." with Input and Info) is written to
// the output. builder is the text exactly as given.
bool CheckTreeBuilderText(THttpCommandStrings& output, TStringView text, TString& builder);
// The same check, the accepted text not kept.
bool CheckTreeBuilder(THttpCommandStrings& output, TStringView text);
// The same check with the message returned, empty when valid.
bool CheckTreeBuilderError(TStringView text, TString& error);
// Every text in order, up to the first that fails its check.
bool CheckTreeBuilderTexts(const TStringList& texts, THttpCommandStrings& output);

// The sort of a builder as text: the names "Name" and "Caption1" to "Caption10", separated by ",",
// matched ignoring case and blanks; an empty text is an empty sort, a trailing "," is allowed and
// a name given twice stands twice. The strict forms fail at the first part that names no key (an
// empty part between two commas among them), the sort then left empty: ParseTreeBuilderSort with
// "Invalid sort." and Sort=<the part>, TryParseTreeBuilderSort with the part in wrong.
bool ParseTreeBuilderSort(TDataCommand& command, TStringView text, TTreeBuilderSortArray& sort);
bool TryParseTreeBuilderSort(TStringView text, TTreeBuilderSortArray& sort, TString& wrong);
// The lenient form, for stored sorts: parts that name no key are left out.
TTreeBuilderSortArray TextToTreeBuilderSort(TStringView text);
// The names of the keys joined by ",".
TString TreeBuilderSortToText(const TTreeBuilderSortArray& sort);

// What a built item is ordered by: the texts the sort names, in order, joined by a tab; the item's
// name for an empty sort.
TString TreeBuilderSortKey(const TItem& item, const TTreeBuilderSortArray& sort);

}  // namespace molvex
