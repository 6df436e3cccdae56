#pragma once

// The tree both languages parse into and the compiler reads: one form for Pascal and Basic, so
// one compiler and one virtual machine serve both.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/TypeString.h"
#include "script/ScriptEngine.h"
#include "script/ScriptValue.h"

namespace molvex::script {

// Thrown by the parsers and the compiler; becomes the compile error.
struct TCompileError {
    TString Message;
    int32_t Row = 0;
    int32_t Column = 0;
};

struct TPos {
    int32_t Row = 0;
    int32_t Column = 0;
};

enum class TOp : uint8_t {
    opAdd, opSub, opMul, opDiv, opIntDiv, opMod, opPow, opConcat,
    opEq, opNe, opLt, opLe, opGt, opGe,
    opAnd, opOr, opXor, opShl, opShr,
    opNeg, opNot
};

enum class TExprKind : uint8_t {
    ekLiteral,  // Value
    ekName,     // Name (a variable, constant, routine called without arguments, object)
    ekApply,    // Target(Args): a call, an array element or an indexed property; Brackets for [ ]
    ekMember,   // Target.Name, with Args when called or indexed
    ekUnary,    // Op Args[0]
    ekBinary,   // Args[0] Op Args[1]
    ekSet,      // x in [..]: Args[0] the value, then pairs low/high (high null for one value)
    ekArray     // [a, b, c] as an array value
};

struct TExpr {
    TExprKind Kind = TExprKind::ekLiteral;
    TPos Pos;
    TOp Op = TOp::opAdd;
    bool Brackets = false;
    bool HasArgs = false;  // a member or name written with ( ) or [ ]
    int32_t Depth = 1;     // of the tree below: bounded, so the compiler's recursion is
    TString Name;
    TScriptValue Value;
    std::unique_ptr<TExpr> Target;
    std::vector<std::unique_ptr<TExpr>> Args;
};
using TExprPtr = std::unique_ptr<TExpr>;

enum class TStmtKind : uint8_t {
    skExpr,      // Expr: a call
    skAssign,    // Target := Expr
    skIf,        // Expr, Body, Else
    skLoop,      // Expr (while/until cond), Body, Post; PreNegate/PostNegate: loop while false;
                 // LoopTag 1 for Basic's For kind, 2 for Do/While
    skFor,       // Target var, Expr from, Limit, Step (may be null), Down
    skCase,      // Expr selector, Cases, Else
    skTry,       // Body, Except (HasExcept), Finally (HasFinally)
    skRaise,     // Expr (null: re-raise)
    skBreak, skContinue, skExit,
    skBlock,     // Body
    skDim,       // Target name, Expr array upper bound (Basic Dim a(n) / ReDim), Preserve
    skVarInit    // a declared variable's start value: Target name, Expr value
};

struct TStmt;
using TStmtPtr = std::unique_ptr<TStmt>;
using TBlock = std::vector<TStmtPtr>;

struct TCaseLabel {
    TExprPtr Low;
    TExprPtr High;     // a range low..high / low To high
    TOp IsOp = TOp::opEq;  // Basic Case Is < 3
};

struct TCaseBranch {
    std::vector<TCaseLabel> Labels;
    TBlock Body;
};

struct TStmt {
    TStmtKind Kind = TStmtKind::skExpr;
    TPos Pos;
    TExprPtr Target;
    TExprPtr Expr;
    TExprPtr Limit;
    TExprPtr Step;
    bool Down = false;
    bool PreNegate = false;
    bool PostNegate = false;
    bool HasExcept = false;
    bool HasFinally = false;
    bool Preserve = false;
    uint8_t LoopTag = 0;
    TString ExceptVar;  // Pascal's on E: Exception do: the name the handler reads the error by  // break/continue: 0 the innermost loop, 1 a For, 2 a Do or While
    TExprPtr Post;
    TBlock Body;
    TBlock Else;  // if's else, case's else, try's except
    TBlock Finally;
    std::vector<TCaseBranch> Cases;
};

struct TVarDecl {
    TString Name;
    TPos Pos;
    TString TypeName;  // upper-cased; empty when untyped
    bool IsArray = false;
    bool StaticArray = false;
    TExprPtr Low, High;  // static array bounds, or Basic's upper bound
    TExprPtr Init;       // a start value, or a constant's value
    bool IsConst = false;
};

struct TParam {
    TString Name;
    TPos Pos;
    bool ByRef = false;
};

struct TRoutine {
    TString Name;
    TPos Pos;
    bool IsFunction = false;
    std::vector<TParam> Params;
    std::vector<TVarDecl> Locals;
    TBlock Body;
};

struct TUnit {
    TScriptSyntax Syntax = TScriptSyntax::ssPascal;
    std::vector<TVarDecl> Globals;
    std::vector<std::unique_ptr<TRoutine>> Routines;
    TBlock Main;
    // Basic declares a variable by assigning it: the compiler adds such names where they are first
    // assigned.
    bool ImplicitVariables = false;
};

// A name upper-cased as the parsers and the compiler compare names (ASCII fast, others in full).
TString UpperName(TStringView name);

// Called every kCompileCheckInterval lines, statements or expressions while a text is lexed,
// parsed and compiled: it ends the compile by throwing (the run was halted, its time is up).
using TCompileCheck = std::function<void()>;
constexpr int32_t kCompileCheckInterval = 256;

std::unique_ptr<TUnit> ParsePascal(const TStringList& lines, const TCompileCheck& check = nullptr);
std::unique_ptr<TUnit> ParseBasic(const TStringList& lines, const TCompileCheck& check = nullptr);

}  // namespace molvex::script
