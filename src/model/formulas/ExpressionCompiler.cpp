/*
 * Turns expression text into postfix code in one pass, emitting instructions while it parses by
 * operator precedence. Expression handles infix operators, Operand the prefix signs, calls and
 * member access around a Primary, and brackets and arguments lead back into Expression. The lexer
 * holds one current token, and each parsing method leaves it on the first token it did not use.
 * The first false return ends the whole compilation, with the message in the caller's error text.
 */
#include "model/formulas/ExpressionCompiler.h"

#include <algorithm>
#include <vector>

namespace molvex {

namespace {

// Limits more than literals: names, operators and member accesses also count through
// CountConstant.
constexpr size_t kMaxConstants = 65535;
// The largest count that the 16-bit argument count of an instruction can hold.
constexpr size_t kMaxArguments = 65535;
// Bounds the parser's recursion so that no input can exhaust the thread's stack; far beyond what
// the 32-entry value stack lets any useful expression nest.
constexpr int kMaxDepth = 1000;

struct TInfix {
    int Level;
    TExpressionOperator Operator;
};

// A higher level binds tighter. The levels all lie above 0, so Expression(0) accepts any infix
// operator. On false, infix is left as it was.
bool InfixOf(TExpressionToken token, TInfix& infix) {
    using T = TExpressionToken;
    using O = TExpressionOperator;
    switch (token) {
        case T::Star:
            infix = {70, O::Multiply};
            return true;
        case T::Slash:
            infix = {70, O::Divide};
            return true;
        case T::Plus:
            infix = {60, O::Add};
            return true;
        case T::Minus:
            infix = {60, O::Subtract};
            return true;
        case T::Equal:
            infix = {50, O::EqualTo};
            return true;
        case T::NotEqual:
            infix = {50, O::NotEqual};
            return true;
        case T::Less:
            infix = {50, O::LessThan};
            return true;
        case T::LessEqual:
            infix = {50, O::LessEqual};
            return true;
        case T::Greater:
            infix = {50, O::GreaterThan};
            return true;
        case T::GreaterEqual:
            infix = {50, O::GreaterEqual};
            return true;
        case T::And:
            infix = {40, O::And};
            return true;
        // "not" between two operands is read as an infix operator and fails on its argument count.
        case T::Not:
            infix = {40, O::Not};
            return true;
        case T::Or:
            infix = {30, O::Or};
            return true;
        case T::Xor:
            infix = {30, O::Xor};
            return true;
        default:
            return false;
    }
}

}  // namespace

bool TExpressionCompiler::Compile(TStringView text, const TExpressionScope& scope, TExpressionProgram& program,
                                  TString& error) {
    program.Code().clear();
    program.Constants().clear();
    program.Names().clear();
    program.ConstantCalls().clear();
    TExpressionCompiler c(text, scope, program, error);
    // The first Next loads the token that the parsing methods expect to find current.
    if (!c.Next() || !c.Expression(0)) return false;
    // Parsing stops at the first token that cannot continue the expression, so "1 2" or a stray
    // ")" ends up here.
    if (c.FLexer.Token() != TExpressionToken::Eof) {
        error = u"Expected EOF - trailing text in expression";
        return false;
    }
    return true;
}

void TExpressionCompiler::Emit(TExpressionOp op, uint32_t arg, uint16_t count, TExpressionOperator oper) {
    FProgram.Code().push_back({op, oper, count, arg});
}

// An argument ends with the instruction that makes its value, and only a constant argument is a
// single push of a constant; so a call's arguments are all constants exactly when its last count
// instructions are such pushes.
void TExpressionCompiler::EmitCall(uint16_t count) {
    // Must look at the code before the Call itself is added. f(1, 2) ends in two constant pushes
    // and is constant; f(-1) ends in a Negate operator and is not. A call without arguments counts
    // as constant, since the range is empty.
    const std::vector<TExpressionInstruction>& code = FProgram.Code();
    const bool constant = std::all_of(code.end() - count, code.end(), [](const TExpressionInstruction& in) {
        return in.Op == TExpressionOp::PushConstant;
    });
    // The size before the push_back below is this call's number. Inner calls are emitted first, so
    // in f(g(1)) g is 0 and f is 1.
    Emit(TExpressionOp::Call, static_cast<uint32_t>(FProgram.ConstantCalls().size()), count);
    FProgram.ConstantCalls().push_back(constant);
}

bool TExpressionCompiler::CountConstant() {
    if (++FConstantCount > kMaxConstants) {
        FError = u"Expression too complex (too many constants)";
        return false;
    }
    return true;
}

// Names are not shared: a name used twice gets two entries.
uint32_t TExpressionCompiler::AddName(TStringView name) {
    FProgram.Names().emplace_back(name);
    return static_cast<uint32_t>(FProgram.Names().size() - 1);
}

bool TExpressionCompiler::Expect(TExpressionToken token) {
    if (FLexer.Token() == token) return Next();
    FError =
        u"Expected " + TExpressionLexer::TokenName(token) + u" but got " + TExpressionLexer::TokenName(FLexer.Token());
    return false;
}

bool TExpressionCompiler::Expression(int minLevel) {
    if (++FDepth > kMaxDepth) {
        FError = u"Stack underflow";
        return false;
    }
    if (!Operand()) return false;
    TInfix infix;
    // Strictly greater makes equal levels group from the left. In 8-3-2 the inner Expression(60)
    // stops at the second minus, giving 8 3 - 2 -; in 1+2*3 it goes on through the star at 70,
    // giving 1 2 3 * +.
    while (InfixOf(FLexer.Token(), infix) && infix.Level > minLevel) {
        if (!CountConstant() || !Next() || !Expression(infix.Level)) return false;
        Emit(TExpressionOp::Operator, 0, 2, infix.Operator);
    }
    // Not reached on failure, which does no harm because a failure ends the compilation.
    --FDepth;
    return true;
}

bool TExpressionCompiler::Operand() {
    // Prefix operators bind to the primary before its postfix parts: -Item('A') is (-Item)('A').
    std::vector<TExpressionOperator> prefixes;
    // Prefixes are gathered before any infix operator is seen, so "not a = b" is (not a) = b. A
    // plus sign is skipped without emitting code.
    for (;;) {
        TExpressionToken t = FLexer.Token();
        if (t == TExpressionToken::Minus || t == TExpressionToken::Not) {
            if (!CountConstant()) return false;
            prefixes.push_back(t == TExpressionToken::Minus ? TExpressionOperator::Negate : TExpressionOperator::Not);
        } else if (t != TExpressionToken::Plus) {
            break;
        }
        if (!Next()) return false;
    }
    if (!Primary()) return false;
    // The prefix nearest the operand must run first: "- not x" becomes x, Not, Negate.
    for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) Emit(TExpressionOp::Operator, 0, 1, *it);
    for (;;) {
        TExpressionToken t = FLexer.Token();
        // Round and square brackets make the same call, but the closing one must match the opening
        // one. The loop allows chains such as f(1)[2].x.
        if (t == TExpressionToken::LeftParen || t == TExpressionToken::LeftBracket) {
            if (!Next()) return false;
            uint16_t count = 0;
            if (!Arguments(
                    t == TExpressionToken::LeftParen ? TExpressionToken::RightParen : TExpressionToken::RightBracket,
                    count))
                return false;
            EmitCall(count);
        } else if (t == TExpressionToken::Dot) {
            if (!Next() || !CountConstant()) return false;
            // A text that ends right after the dot still compiles, to a Member with an empty name.
            if (FLexer.Token() == TExpressionToken::Eof) {
                Emit(TExpressionOp::Member, AddName(u""));
            } else {
                // The token is known to differ, so Expect only builds the message here. The words
                // and, or, xor and not are no identifiers and fail as member names.
                if (FLexer.Token() != TExpressionToken::Ident) return Expect(TExpressionToken::Ident);
                // The name must be stored before Next, which replaces the lexer's text.
                Emit(TExpressionOp::Member, AddName(FLexer.Text()));
                if (!Next()) return false;
            }
        } else {
            return true;
        }
    }
}

bool TExpressionCompiler::Arguments(TExpressionToken close, uint16_t& count) {
    size_t n = 0;
    // Entered with the token after the opening bracket. An empty list is allowed, but a comma must
    // be followed by an expression, so f(1,) fails in Primary.
    if (FLexer.Token() != close) {
        for (;;) {
            if (!Expression(0)) return false;
            if (++n > kMaxArguments) {
                FError = u"Too many arguments";
                return false;
            }
            if (FLexer.Token() != TExpressionToken::Comma) break;
            if (!Next()) return false;
        }
    }
    // The check in the loop keeps n within 16 bits, so the cast loses nothing.
    count = static_cast<uint16_t>(n);
    return Expect(close);
}

bool TExpressionCompiler::Primary() {
    switch (FLexer.Token()) {
        case TExpressionToken::Integer:
        case TExpressionToken::Float:
        case TExpressionToken::String: {
            if (!CountConstant()) return false;
            TExpressionValue v;
            if (FLexer.Token() == TExpressionToken::Integer)
                v.SetInteger(FLexer.IntegerValue());
            else if (FLexer.Token() == TExpressionToken::Float)
                v.SetFloat(FLexer.FloatValue());
            else
                v.SetText(FLexer.Text());
            FProgram.Constants().push_back(std::move(v));
            Emit(TExpressionOp::PushConstant, static_cast<uint32_t>(FProgram.Constants().size() - 1));
            return Next();
        }
        case TExpressionToken::Ident: {
            if (!CountConstant()) return false;
            TStringView name = FLexer.Text();
            // Constants come before functions, so a function with the name of a constant cannot be
            // reached.
            if (const TExpressionValue* c = TExpressionScope::FindConstant(name)) {
                FProgram.Constants().push_back(*c);
                Emit(TExpressionOp::PushConstant, static_cast<uint32_t>(FProgram.Constants().size() - 1));
            } else if (int32_t f = FScope.FindFunction(name); f >= 0) {
                Emit(TExpressionOp::PushFunction, static_cast<uint32_t>(f));
            } else {
                Emit(TExpressionOp::PushUnknown, AddName(name));
            }
            return Next();
        }
        case TExpressionToken::LeftParen:
            // Brackets emit nothing themselves; starting again at level 0 is what lets a weaker
            // operator group inside them.
            if (!Next() || !Expression(0)) return false;
            return Expect(TExpressionToken::RightParen);
        default:
            FError = u"Expected an identifier, number or string";
            return false;
    }
}

}  // namespace molvex
