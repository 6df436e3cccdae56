#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "command/DataCommand.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"

namespace molvex::test {

// A command without context whose input, fields and output a test sets directly.
class TTestDataCommand : public TDataCommand {
public:
    explicit TTestDataCommand(TStringList input = {u"Test"}) : TDataCommand(nullptr) { Input().Assign(input); }
    TString Name() const override { return u"Test"; }
    TString GroupName() const override { return u"Test"; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}
};

// The records part of a command's JSON answer ("[[...],[...]]"), or the whole answer without one.
inline std::string Records(TDataCommand& command) {
    const std::string json = command.JsonAnswer();
    const size_t start = json.find("\"records\":");
    if (start == std::string::npos) return json;
    return json.substr(start + 10, json.find("]},", start) + 1 - start - 10);
}

// The lines of an output joined by "|", as a test compares them.
inline std::string Lines(const THttpCommandStrings& output) {
    std::string text;
    for (const TString& line : output.Lines()) text += (text.empty() ? "" : "|") + StrToUtf8(line);
    return text;
}

}  // namespace molvex::test
