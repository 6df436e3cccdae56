#pragma once

#include <initializer_list>
#include <utility>

#include "foundation/DataCommand.h"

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

}  // namespace molvex::test
