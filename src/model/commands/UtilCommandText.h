#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// One call of a stored command's text: where it starts and its lines.
struct TListCommand {
    // The call's first line, counted from 1 within the expanded text.
    int32_t Row = 0;
    // The call's lines, each followed by CR LF.
    TString Text;
};
using TListCommandArray = std::vector<TListCommand>;

// The markers of a stored text expanded, ignoring case: <CRLF>, <NewLine> and <NL> become line
// breaks, <Tab> a tab.
TString CommandExpandMarkers(TStringView text);
// Cuts lines into calls. The markers are expanded first, so a marker that breaks a line may also
// split a call. Blank lines are dropped; a line of two or more '-' alone (blanks aside) ends the
// current call; empty calls are never made.
void CommandSplitList(const TStringList& lines, TListCommandArray& calls);
// The same for a text whose lines are broken by CR LF, CR or LF.
void CommandSplitText(TStringView text, TListCommandArray& calls);
// The lines of one call's text, without the break after the last.
void CommandCallLines(TStringView text, TStringList& lines);

}  // namespace molvex
