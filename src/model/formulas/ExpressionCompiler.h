#pragma once

#include "model/formulas/ExpressionLexer.h"
#include "model/formulas/ExpressionProgram.h"

namespace molvex {

// Compiles an expression text to its postfix program. Names are resolved against the scope but
// a name it lacks is only reported when the program reaches it.
class TExpressionCompiler {
public:
    static bool Compile(TStringView text, const TExpressionScope& scope, TExpressionProgram& program, TString& error);

private:
    TExpressionCompiler(TStringView text, const TExpressionScope& scope, TExpressionProgram& program, TString& error)
        : FLexer(text), FScope(scope), FProgram(program), FError(error) {}

    bool Next() { return FLexer.Next(FError); }
    bool Expression(int minLevel);
    bool Operand();
    bool Primary();
    bool Arguments(TExpressionToken close, uint16_t& count);
    bool Expect(TExpressionToken token);
    bool CountConstant();
    uint32_t AddName(TStringView name);
    void Emit(TExpressionOp op, uint32_t arg = 0, uint16_t count = 0,
              TExpressionOperator oper = TExpressionOperator::Add);
    // A call of count arguments, numbered in code order.
    void EmitCall(uint16_t count);

    TExpressionLexer FLexer;
    const TExpressionScope& FScope;
    TExpressionProgram& FProgram;
    TString& FError;
    size_t FConstantCount = 0;
    int FDepth = 0;
};

}  // namespace molvex
