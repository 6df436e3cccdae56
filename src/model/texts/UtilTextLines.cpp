/*
 * Joins lines into one CR LF text, splits it again after trimming, and answers a command with
 * lines.
 */
#include "model/texts/UtilTextLines.h"

#include "command/CommandAnswer.h"
#include "foundation/UtilString.h"

namespace molvex {

TString JoinTextLines(const TStringList& lines) {
    size_t size = 0;
    // The 2 is the CR LF of each line, so the appends fit the reserved size.
    for (const TString& line : lines) size += line.size() + 2;
    TString text;
    text.reserve(size);
    for (const TString& line : lines) text.append(line).append(u"\r\n");
    return text;
}

TStringList TrimmedTextLines(const TStringList& values) {
    TString text = JoinTextLines(values);
    // Values "a " and "" join to 6 characters and are cut to 1, leaving the line "a"; empty lines
    // before other text stay.
    size_t end = text.size();
    while (end > 0 && text[end - 1] <= u' ') --end;
    text.resize(end);
    TStringList lines;
    StrSplitLines(text, lines);
    return lines;
}

void AnswerTextLines(const TStringList& lines, TCommandAnswer& answer) {
    answer.WriteFieldsPart();
    answer.InitRecords();
    for (const TString& line : lines) answer.WriteString(line);
    answer.EndRecords(static_cast<int32_t>(lines.size()));
}

}  // namespace molvex
