#pragma once

// The compiled form: register code per routine over the frame's values. Operands name registers
// of the current frame (from its base); an operand below 0 names the constant -operand - 1 where
// the instruction allows one (marked RK below). Globals live at the bottom of the value stack, so
// the main block reaches them as registers and routines through GETG/SETG.

#include <cstdint>
#include <memory>
#include <vector>

#include "script/ScriptEngine.h"
#include "script/ScriptTree.h"
#include "script/ScriptValue.h"

namespace molvex::script {

enum class TOpCode : uint8_t {
    MOVE,      // R[A] = R[B]
    ADD, SUB, MUL, DIV, EQ, NE, LT, LE, GT, GE,  // R[A] = RK[B] op RK[C], with number fast paths
    LOADK,     // R[A] = K[B]
    CLEAR,     // R[A] = D (a constant: the declared type's start value) or Empty when D < 0
    GETG,      // R[A] = S[B]
    SETG,      // S[A] = R[B]
    GETRC,     // R[A] = the run constant B
    GETOBJ,    // R[A] = the run object B
    ARITH,     // R[A] = RK[B] (op D) RK[C]
    UNARY,     // R[A] = (op D) R[B]
    JMP,       // to A
    LOOP,      // to A, a back edge: the limits and the halt are checked
    JMPF,      // to B when R[A] is false
    JMPT,      // to B when R[A] is true
    JMPANDF,   // to B when R[A] is the Boolean False (short-circuit and; R[A] is the result)
    JMPORT,    // to B when R[A] is the Boolean True (short-circuit or)
    FORTEST,   // to D unless R[A] lies within RK[B] in the direction of RK[C]
    FORSTEP,   // R[A] += RK[C]; to D (a back edge) while it lies within RK[B]
    CALL,      // routine B with the C arguments at R[A+1...]; the result to R[A]
    CALLN,     // library function B, the same way
    CALLM,     // member named K[B] of the object R[A]: a property read (arguments its indexes) or a
               // method call with the C arguments at R[A+1...]; the result to R[A]
    SETM,      // property named K[B] of the object R[A] with the C indexes at R[A+1...] := R[A+C+1]
    REFBACK,   // after CALLM: when argument D of the method called is by reference, its value
               // R[A] goes to the variable B (a global when C is 1)
    INDEX,     // R[A] = R[B][RK[C]]: array element or string character
    SETINDEX,  // variable A (a global when D is 1): A[RK[B]] := RK[C]
    MKARRAY,   // R[A] = array from index R[B] to R[C], elements K[D] (Empty when D < 0)
    REDIM,     // variable A (a global when D & 2) resized to the upper bound R[B]; keeps the
               // elements when D & 1 (and always for SetLength, C = 1: R[B] is the length)
    ARRAYOP,   // R[A] = (D: 0 Length, 1 Low, 2 High) of R[B]
    MKLIST,    // R[A] = array of R[B...B+C-1]
    RAISE,     // raise the message R[A]
    RERAISE,   // raise again the error kept in R[A] (a handler's error), when there is one
    TRY,       // push a handler: on an error, to A with the error kept in R[B]
    POPTRY,    // pop A handlers
    RET,       // return from the routine (the result in R[A] when A >= 0)
    INSET      // R[A] = R[B] within [R[C], R[D]] (inclusive), a range test for case and in
};

struct TInstr {
    TOpCode Op = TOpCode::MOVE;
    int32_t A = 0, B = 0, C = 0, D = 0;
};

// One routine (or the main block, routine 0).
struct TFunc {
    TString Name;
    int32_t NumParams = 0;
    int32_t NumRegs = 0;
    int32_t ResultReg = -1;
    std::vector<bool> ByRef;
    std::vector<TInstr> Code;
    std::vector<TPos> Positions;  // per instruction: where an error there is reported
};

// Compiled code for one library: immutable and shared by every run of the same text.
class TScriptProgramData {
public:
    TScriptSyntax Syntax = TScriptSyntax::ssPascal;
    std::vector<TFunc> Funcs;
    std::vector<TScriptValue> Constants;  // strings are copied per run: payload counts aren't atomic
    int32_t NumGlobals = 0;
    std::vector<const TScriptMethod*> Natives;
};

}  // namespace molvex::script

namespace molvex {

class TScriptProgram : public script::TScriptProgramData {};

namespace script {
// Compiles the tree against the library; throws TCompileError. The lines spell names in messages.
std::shared_ptr<const TScriptProgram> CompileUnit(const TUnit& unit, const TScriptLibrary& library,
                                                  const TStringList& lines, const TCompileCheck& check = nullptr);
}  // namespace script

}  // namespace molvex
