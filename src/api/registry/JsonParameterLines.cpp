/*
 * Turns each scalar of a JSON body into one parameter line, or only counts it, and remembers why a
 * value was refused so that WriteError can report it afterwards.
 */
#include "api/registry/JsonParameterLines.h"

#include "api/registry/UtilRequestLines.h"
#include "foundation/UtilString.h"

namespace molvex {

TJsonParameterLines::TJsonParameterLines(THttpCommandStrings* lines, size_t maxLines)
    : FLines(lines), FMaxLines(maxLines) {}

bool TJsonParameterLines::Add(const TStringList& path, TStringView valueText) {
    // Counting comes first, so a counting pass and a building pass reach the cap at the same
    // value: with a cap of 2, the third call returns false.
    if (++FCount > FMaxLines) return false;
    if (!FLines) return true;
    TString line = JsonPathLine(path, valueText);
    const size_t lineBreak = line.find_first_of(u"\r\n");
    if (lineBreak != TString::npos) {
        const TStringView head = TStringView(line).substr(0, lineBreak);
        FLineBreak = true;
        // A break inside the name leaves no "=" before it, so the whole head is reported.
        FLineBreakParameter = StrTrim(head.find(u'=') == TStringView::npos ? head : head.substr(0, head.find(u'=')));
        return false;
    }
    if (!IsCommentLine(line)) FLines->Add(std::move(line));
    return true;
}

void TJsonParameterLines::WriteError(TDataCommand& command) const {
    if (TooMany()) {
        WriteTooManyLines(command, FCount, FMaxLines);
    } else if (FLineBreak) {
        command.SetErrorCode(-32000);
        command.Output().Error(u"Invalid parameter value.");
        command.Output().Value(u"Parameter", FLineBreakParameter);
    }
}

}  // namespace molvex
