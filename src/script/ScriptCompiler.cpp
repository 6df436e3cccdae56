// From the tree to register code: names resolved once here (variables to registers or global
// slots, routines and library functions to indexes), so the machine looks nothing up by name but
// the members of objects.

#include <bit>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "foundation/UtilString.h"
#include "script/ScriptProgram.h"

namespace molvex::script {

namespace {

// Ends the compile at the first error: the exception leaves CompileUnit with the row and column
// given here, and no program is returned.
[[noreturn]] void CompileFail(const TString& message, TPos pos) { throw TCompileError{message, pos.Row, pos.Column}; }

enum class TVarKind : uint8_t { vkRegister, vkGlobal };

// Where a name lives. Index is a register of the current function for vkRegister and a global slot
// for vkGlobal, so test Kind before Index goes into an instruction.
struct TVarInfo {
    TVarKind Kind = TVarKind::vkRegister;
    int32_t Index = 0;
    bool IsConst = false;
    bool IsArray = false;
};

// One open loop while its body is compiled. Breaks and Continues hold the indexes of JMP
// instructions emitted before their targets are known; Loop and For patch them after the body.
struct TLoopContext {
    std::vector<size_t> Breaks;
    std::vector<size_t> Continues;
    // How many try blocks were open when the loop began. A break or continue leaves those above
    // this number.
    size_t TryDepth = 0;
    // 1 for a counted loop, otherwise the tag from the tree, or 2 when that is 0. A break with a
    // tag passes over inner loops of another tag.
    uint8_t Tag = 0;
};

struct TTryContext {
    const TBlock* Finally = nullptr;  // null for try/except
};

// The start value of a variable of a declared type; Empty for untyped and unknown types.
TScriptValue TypeDefault(const TString& type) {
    // Names are compared as they stand, so the type has to come in upper case. The whole-number
    // types all start as the same 32-bit 0, INT64 and BYTE alike.
    static const char16_t* const kWhole[] = {u"INTEGER",  u"LONGINT",  u"INT64", u"BYTE",     u"WORD",     u"CARDINAL",
                                             u"SMALLINT", u"SHORTINT", u"LONG",  u"LONGWORD", u"NATIVEINT"};
    static const char16_t* const kReal[] = {u"DOUBLE", u"EXTENDED", u"REAL", u"SINGLE", u"CURRENCY", u"DECIMAL"};
    static const char16_t* const kText[] = {u"STRING",        u"CHAR",     u"WIDESTRING", u"ANSISTRING",
                                            u"UNICODESTRING", u"WIDECHAR", u"ANSICHAR"};
    for (const char16_t* t : kWhole)
        if (type == t) return TScriptValue(int32_t{0});
    for (const char16_t* t : kReal)
        if (type == t) return TScriptValue(0.0);
    for (const char16_t* t : kText)
        if (type == t) return TScriptValue(TString());
    if (type == u"BOOLEAN") return TScriptValue(false);
    if (type == u"TDATETIME" || type == u"DATE" || type == u"TDATE" || type == u"TTIME")
        return TScriptValue::DateTime(0);
    return {};
}

// Writes instructions straight from the tree. A function's registers count from 0, variables
// first, with temporaries above them as a stack whose next free number is FTop. Expressions are
// compiled into a destination register the caller names; forward jumps are emitted with target 0
// and patched later. The object serves one Run and holds references to the unit, library, lines
// and check, which have to outlive it.
class TCompiler {
public:
    TCompiler(const TUnit& unit, const TScriptLibrary& library, const TStringList& lines, const TCompileCheck& check)
        : FUnit(unit), FLibrary(library), FLines(lines), FCheck(check) {
        // These maps are keyed by upper-cased name. If a name is listed twice, the later index
        // overwrites the earlier one.
        for (size_t i = 0; i < library.Constants().size(); ++i)
            FLibConstants[UpperName(library.Constants()[i].Name)] = i;
        for (size_t i = 0; i < library.Functions().size(); ++i)
            FLibFunctions[UpperName(library.Functions()[i].Name)] = i;
        for (size_t i = 0; i < library.RunConstants().size(); ++i)
            FRunConstants[UpperName(library.RunConstants()[i])] = i;
        for (size_t i = 0; i < library.RunObjects().size(); ++i)
            FRunObjects[UpperName(library.RunObjects()[i].Name)] = i;
        // A break or an exit out of a try block repeats the block's finally code, and finally code
        // that itself leaves repeats the outer blocks' too: nested deeply, the copies would double
        // with every level. Ordinary code stays far below one instruction per character of text.
        size_t characters = 0;
        // The 1 counts the line's end. A script of 1000 lines with 30 characters each counts 31000
        // characters, which allows 4 * 31000 + 65536 = 189536 instructions.
        for (const TString& line : lines) characters += line.size() + 1;
        FMaxCodeSize = kCodePerCharacter * characters + kCodeFloor;
        FProgram = std::make_shared<TScriptProgram>();
        FProgram->Syntax = unit.Syntax;
        // CALLN names a library function by its index here, so the order has to match
        // library.Functions(). The program keeps pointers into the library, which therefore has to
        // outlive it.
        for (const auto& m : library.Functions()) FProgram->Natives.push_back(&m);
    }

    std::shared_ptr<const TScriptProgram> Run() {
        // Routines first get their indexes, so any routine may call any other.
        FProgram->Funcs.resize(FUnit.Routines.size() + 1);
        // Funcs[0] is the main block and routine i gets index i + 1. The vector has its full size
        // by now: FFunc points into it, and growing it during the compile would leave that pointer
        // dangling.
        for (size_t i = 0; i < FUnit.Routines.size(); ++i) {
            const TRoutine& r = *FUnit.Routines[i];
            if (FRoutines.count(r.Name)) CompileFail(u"Identifier redeclared: " + Spelled(r.Name, r.Pos), r.Pos);
            FRoutines[r.Name] = static_cast<int32_t>(i + 1);
        }
        // The globals: declared, then (Basic) the names the main block assigns.
        for (const TVarDecl& d : FUnit.Globals) DeclareGlobal(d.Name, d.Pos, d.IsConst, d.IsArray);
        // Done before the routines are compiled, so a name the main block assigns is a global
        // inside them too and does not become a local there. Known names are left out, which makes
        // assigning to one an error in Assign.
        if (FUnit.ImplicitVariables)
            CollectAssigned(FUnit.Main, [&](const TString& name, TPos pos) {
                if (!FGlobals.count(name) && !IsKnownName(name)) DeclareGlobal(name, pos, false, false);
            });
        // Final from here on: the main block's temporaries start at this register, and a global
        // added later would collide with them.
        FProgram->NumGlobals = static_cast<int32_t>(FGlobalOrder.size());
        for (size_t i = 0; i < FUnit.Routines.size(); ++i) CompileRoutine(*FUnit.Routines[i], FProgram->Funcs[i + 1]);
        CompileMain();
        // The program outlives the compile in the cache: it keeps no room to grow.
        for (TFunc& f : FProgram->Funcs) {
            f.Code.shrink_to_fit();
            f.Positions.shrink_to_fit();
        }
        FProgram->Constants.shrink_to_fit();
        return FProgram;
    }

private:
    // ---- names

    void DeclareGlobal(const TString& name, TPos pos, bool isConst, bool isArray) {
        // Library names are not tested, so a declared global may hide a library function; name
        // lookups ask FindVar before the library maps.
        if (FGlobals.count(name) || FRoutines.count(name))
            CompileFail(u"Identifier redeclared: " + Spelled(name, pos), pos);
        TVarInfo v;
        v.Kind = TVarKind::vkGlobal;
        v.Index = static_cast<int32_t>(FGlobalOrder.size());
        v.IsConst = isConst;
        v.IsArray = isArray;
        FGlobals[name] = v;
        FGlobalOrder.push_back(name);
    }

    bool IsKnownName(const TString& name) const {
        return FRoutines.count(name) || FLibConstants.count(name) || FRunConstants.count(name) ||
               FRunObjects.count(name) || FLibFunctions.count(name) || IsLanguageConstant(name);
    }

    static bool IsLanguageConstant(const TString& name) {
        return name == u"TRUE" || name == u"FALSE" || name == u"NIL" || name == u"NULL" || name == u"EMPTY" ||
               name == u"NOTHING" || name == u"UNASSIGNED";
    }

    // Expects a name that IsLanguageConstant accepts. NIL, NULL and NOTHING get their Null by
    // falling through to the end, as would a name that is no constant.
    TScriptValue LanguageConstant(const TString& name) const {
        if (name == u"TRUE") return TScriptValue(true);
        if (name == u"FALSE") return TScriptValue(false);
        if (name == u"EMPTY" || name == u"UNASSIGNED") return {};
        return TScriptValue::Null();
    }

    // Walks the statements of all depths and reports each plain name that is assigned, dimensioned
    // or used as a loop counter. A name is reported as often as it occurs, so add has to skip
    // those it has already taken. An element assignment such as a(1) = 2 has no plain name as its
    // target and declares nothing.
    template <class F>
    void CollectAssigned(const TBlock& block, F&& add) {
        for (const TStmtPtr& s : block) {
            if ((s->Kind == TStmtKind::skAssign || s->Kind == TStmtKind::skFor || s->Kind == TStmtKind::skDim ||
                 s->Kind == TStmtKind::skVarInit) &&
                s->Target && s->Target->Kind == TExprKind::ekName)
                add(s->Target->Name, s->Target->Pos);
            CollectAssigned(s->Body, add);
            CollectAssigned(s->Else, add);
            CollectAssigned(s->Finally, add);
            for (const TCaseBranch& b : s->Cases) CollectAssigned(b.Body, add);
        }
    }

    // A variable by name in the current scope: a local register, or a global (a register in the
    // main block).
    std::optional<TVarInfo> FindVar(const TString& name) const {
        // The order decides what hides what: parameters and locals, then the function's result,
        // then globals. In Pascal the function's own name means the result just while FAssigning
        // is set and is a call elsewhere. In Basic it means the result in both cases, and ApplyTo
        // picks out the recursive calls.
        if (FRoutine) {
            auto it = FLocals.find(name);
            if (it != FLocals.end()) return it->second;
            if ((name == u"RESULT" && FRoutine->IsFunction && FUnit.Syntax == TScriptSyntax::ssPascal) ||
                (name == FRoutine->Name && FRoutine->IsFunction && FAssigning))
                return FResultVar;
            if (name == FRoutine->Name && FRoutine->IsFunction && FUnit.Syntax == TScriptSyntax::ssBasic)
                return FResultVar;
        }
        auto it = FGlobals.find(name);
        if (it != FGlobals.end()) {
            TVarInfo v = it->second;
            if (!FRoutine) v.Kind = TVarKind::vkRegister;  // the main block's registers are the globals
            return v;
        }
        return std::nullopt;
    }

    // A name as the script spells it at its place (names are kept upper-cased).
    TString Spelled(const TString& name, TPos pos) const {
        // Rows and columns count from 1. TOTAL at row 3, column 5 is read from FLines[2] at
        // offsets 4 to 8. When the place is out of range or holds another word, the upper-cased
        // name is returned, so a message can still be formed.
        if (pos.Row < 1 || static_cast<size_t>(pos.Row) > FLines.size() || pos.Column < 1) return name;
        const TString& line = FLines[static_cast<size_t>(pos.Row - 1)];
        if (static_cast<size_t>(pos.Column - 1) + name.size() > line.size()) return name;
        TString written = line.substr(static_cast<size_t>(pos.Column - 1), name.size());
        return UpperName(written) == name ? written : name;
    }

    // The error register of an except block whose handler names the error so (on E: ... do).
    int32_t HandlerVar(const TString& name) const {
        // Searched from the innermost handler outward, so a reused name means the nearest one.
        // Register 0 is valid, hence -1 for none and the >= 0 tests in the callers.
        for (auto it = FHandlerVars.rbegin(); it != FHandlerVars.rend(); ++it)
            if (!it->Name.empty() && it->Name == name) return it->ErrorReg;
        return -1;
    }

    // ---- code

    size_t Emit(TOpCode op, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
        // The limit covers all routines together, finally copies included. Positions grows in step
        // with Code, entry for entry, so FPos has to be set to the right place before an
        // instruction is emitted.
        if (++FCodeSize > FMaxCodeSize) CompileFail(u"Script too complex.", FPos);
        FFunc->Code.push_back({op, a, b, c, d});
        FFunc->Positions.push_back(FPos);
        return FFunc->Code.size() - 1;
    }
    int32_t Here() const { return static_cast<int32_t>(FFunc->Code.size()); }
    // Which operand holds a jump target depends on the instruction: A for JMP, LOOP and TRY, B for
    // the conditional jumps, D for FORTEST and FORSTEP. Patching the wrong one leaves target 0 in
    // place and destroys another operand.
    void PatchA(size_t at, int32_t target) { FFunc->Code[at].A = target; }
    void PatchB(size_t at, int32_t target) { FFunc->Code[at].B = target; }
    void PatchD(size_t at, int32_t target) { FFunc->Code[at].D = target; }

    // Each distinct literal once, the first index it was given. Doubles and date-times match by
    // their bits, so 0 and -0 stay apart; a not-a-number never matches. Arrays and objects are
    // never shared.
    int32_t Constant(const TScriptValue& v) {
        const auto add = [&] {
            FProgram->Constants.push_back(v);
            return static_cast<int32_t>(FProgram->Constants.size() - 1);
        };
        // The key is the kind together with these bits. So the 32-bit 5 and the Int64 5 are two
        // constants, and Empty and Null stay apart although both have 0 here.
        uint64_t bits = 0;
        switch (v.Kind()) {
            case TScriptValueKind::svEmpty:
            case TScriptValueKind::svNull:
                break;
            case TScriptValueKind::svBoolean:
                bits = v.RawBoolean() ? 1 : 0;
                break;
            case TScriptValueKind::svInteger:
                bits = static_cast<uint32_t>(v.RawInteger());
                break;
            case TScriptValueKind::svInt64:
                bits = static_cast<uint64_t>(v.RawInt64());
                break;
            case TScriptValueKind::svDouble:
            case TScriptValueKind::svDateTime:
                if (std::isnan(v.RawDouble())) return add();
                bits = std::bit_cast<uint64_t>(v.RawDouble());
                break;
            case TScriptValueKind::svString: {
                // The list's size before the push is the index add() is about to return, so the
                // map entry is already right when it is made.
                const auto [it, added] =
                    FStringConstants.try_emplace(v.RawString(), static_cast<int32_t>(FProgram->Constants.size()));
                return added ? add() : it->second;
            }
            default:
                return add();
        }
        const auto [it, added] =
            FScalarConstants.try_emplace({v.Kind(), bits}, static_cast<int32_t>(FProgram->Constants.size()));
        return added ? add() : it->second;
    }
    // Operands that take a register or a constant tell them apart by sign: registers are 0 and up,
    // constant 0 becomes -1 and constant 4 becomes -5. LOADK, CLEAR, MKARRAY, CALLM and SETM take
    // the plain index instead; in CLEAR and MKARRAY -1 means no constant.
    static int32_t K(int32_t index) { return -index - 1; }

    // NumRegs keeps the highest count reached. FreeTo lowers FTop but not NumRegs, as the function
    // still needs room for its deepest expression.
    int32_t Alloc() {
        const int32_t r = FTop++;
        if (FTop > FFunc->NumRegs) FFunc->NumRegs = FTop;
        return r;
    }
    void FreeTo(int32_t top) { FTop = top; }

    void Store(const TVarInfo& v, int32_t reg) {
        if (v.Kind == TVarKind::vkRegister) {
            if (v.Index != reg) Emit(TOpCode::MOVE, v.Index, reg);
        } else {
            Emit(TOpCode::SETG, v.Index, reg);
        }
    }

    // ---- routines

    void CompileRoutine(const TRoutine& r, TFunc& f) {
        // Register layout: parameters, a function's result, declared locals, implicit locals,
        // temporaries. A function with two parameters and one local has them in 0 and 1, its
        // result in 2, the local in 3 and temporaries from 4. FirstTemp derives the same border
        // from the size of FLocals, so the two have to change together.
        FRoutine = &r;
        FFunc = &f;
        FLocals.clear();
        f.Name = r.Name;
        f.NumParams = static_cast<int32_t>(r.Params.size());
        int32_t next = 0;
        for (const TParam& p : r.Params) {
            if (FLocals.count(p.Name)) CompileFail(u"Identifier redeclared: " + Spelled(p.Name, p.Pos), p.Pos);
            FLocals[p.Name] = {TVarKind::vkRegister, next++, false, false};
            f.ByRef.push_back(p.ByRef);
        }
        if (r.IsFunction) {
            f.ResultReg = next++;
            FResultVar = {TVarKind::vkRegister, f.ResultReg, false, false};
        }
        for (const TVarDecl& d : r.Locals) {
            if (FLocals.count(d.Name)) CompileFail(u"Identifier redeclared: " + Spelled(d.Name, d.Pos), d.Pos);
            FLocals[d.Name] = {TVarKind::vkRegister, next++, d.IsConst, d.IsArray};
        }
        if (FUnit.ImplicitVariables)
            CollectAssigned(r.Body, [&](const TString& name, TPos) {
                // An assigned name that is already a global stays that global. A function's own
                // name is known as a routine and gets no local, which leaves FindVar to resolve it
                // to the result.
                if (FLocals.count(name) || FGlobals.count(name) || IsKnownName(name)) return;
                FLocals[name] = {TVarKind::vkRegister, next++, false, false};
            });
        FTop = next;
        f.NumRegs = next;
        FPos = r.Pos;
        if (r.IsFunction) Emit(TOpCode::CLEAR, f.ResultReg, 0, 0, -1);
        InitDecls(r.Locals);
        Block(r.Body);
        FPos = r.Pos;
        // Reached when the body runs to its end; an exit emits a RET of its own.
        Emit(TOpCode::RET, f.ResultReg);
        // FindVar and FirstTemp take a null FRoutine to mean the main block, which is compiled
        // last.
        FRoutine = nullptr;
    }

    void CompileMain() {
        FFunc = &FProgram->Funcs[0];
        FFunc->Name = u"main";
        FTop = FProgram->NumGlobals;
        FFunc->NumRegs = FTop;
        InitDecls(FUnit.Globals);
        Block(FUnit.Main);
        Emit(TOpCode::RET, -1);
    }

    void InitDecls(const std::vector<TVarDecl>& decls) {
        // Declaration order matters at run time: an initial value or an array bound can use the
        // variables declared before it.
        for (const TVarDecl& d : decls) {
            FPos = d.Pos;
            const std::optional<TVarInfo> v = FindVar(d.Name);
            const int32_t top = FTop;
            const int32_t t = v->Kind == TVarKind::vkRegister ? v->Index : Alloc();
            if (d.Init) {
                ExprTo(*d.Init, t);
            } else if (d.StaticArray) {
                const int32_t lo = Alloc(), hi = Alloc();
                ExprTo(*d.Low, lo);
                ExprTo(*d.High, hi);
                const TScriptValue def = TypeDefault(d.TypeName);
                FPos = d.Pos;
                Emit(TOpCode::MKARRAY, t, lo, hi, def.IsEmpty() ? -1 : Constant(def));
            } else if (d.IsArray) {
                Emit(TOpCode::MKLIST, t, 0, 0);
            } else {
                const TScriptValue def = TypeDefault(d.TypeName);
                // A type without a start value gets no instruction.
                if (def.IsEmpty()) {
                    FreeTo(top);
                    continue;
                }
                Emit(TOpCode::CLEAR, t, 0, 0, Constant(def));
            }
            if (v->Kind == TVarKind::vkGlobal) Emit(TOpCode::SETG, v->Index, t);
            FreeTo(top);
        }
    }

    // ---- statements

    void Block(const TBlock& block) {
        for (const TStmtPtr& s : block) Statement(*s);
    }

    void Statement(const TStmt& s) {
        // Counts nested statements and repeated finally code too, and calls the check on each
        // kCompileCheckInterval-th one, so a long compile calls back regularly.
        if (FCheck && ++FStatements % kCompileCheckInterval == 0) FCheck();
        FPos = s.Pos;
        const int32_t top = FTop;
        switch (s.Kind) {
            case TStmtKind::skExpr: {
                // The value goes to a register that is freed unread. The true makes NameTo refuse
                // a bare variable or constant as a statement, while a routine named without
                // arguments is called.
                const int32_t t = Alloc();
                ExprTo(*s.Expr, t, true);
                break;
            }
            case TStmtKind::skAssign:
            case TStmtKind::skVarInit:
                Assign(*s.Target, *s.Expr);
                break;
            case TStmtKind::skIf: {
                const int32_t c = RegOperand(*s.Expr);
                // With an else part the code is JMPF to the else, body, JMP past the else; without
                // one JMPF leads straight behind the body. The condition's register is free for
                // the body, as this jump is its last use.
                const size_t jf = Emit(TOpCode::JMPF, c, 0);
                FreeTo(top);
                Block(s.Body);
                if (s.Else.empty()) {
                    PatchB(jf, Here());
                } else {
                    const size_t j = Emit(TOpCode::JMP, 0);
                    PatchB(jf, Here());
                    Block(s.Else);
                    PatchA(j, Here());
                }
                break;
            }
            case TStmtKind::skLoop:
                Loop(s);
                break;
            case TStmtKind::skFor:
                For(s);
                break;
            case TStmtKind::skCase:
                Case(s);
                break;
            case TStmtKind::skTry:
                Try(s);
                break;
            case TStmtKind::skRaise:
                Raise(s);
                break;
            case TStmtKind::skBreak:
            case TStmtKind::skContinue: {
                // Looks from the innermost loop outward, and tag 0 takes the first one met. If
                // none fits, loop keeps the size of FLoops, which stands for not found.
                size_t loop = FLoops.size();
                for (size_t i = FLoops.size(); i-- > 0;) {
                    if (s.LoopTag == 0 || FLoops[i].Tag == s.LoopTag) {
                        loop = i;
                        break;
                    }
                }
                if (loop == FLoops.size()) CompileFail(u"Break or Continue outside a loop.", s.Pos);
                // With TryDepth 1 and three try blocks open, the two inner ones are left before
                // the jump, while the one around the loop stays in force.
                UnwindTries(FLoops[loop].TryDepth);
                FPos = s.Pos;
                const size_t j = Emit(TOpCode::JMP, 0);
                (s.Kind == TStmtKind::skBreak ? FLoops[loop].Breaks : FLoops[loop].Continues).push_back(j);
                break;
            }
            case TStmtKind::skExit:
                // A return leaves all open try blocks of the function, so their finally code has
                // to come before the RET.
                UnwindTries(0);
                FPos = s.Pos;
                Emit(TOpCode::RET, FRoutine ? FFunc->ResultReg : -1);
                break;
            case TStmtKind::skBlock:
                Block(s.Body);
                break;
            case TStmtKind::skDim: {
                const std::optional<TVarInfo> v = FindVar(s.Target->Name);
                if (!v) CompileFail(u"Unknown identifier: " + Spelled(s.Target->Name, s.Target->Pos), s.Target->Pos);
                // The bound is computed before the array is emptied below, so a bound that refers
                // to the array itself still sees its old contents.
                const int32_t hi = Alloc();
                ExprTo(*s.Expr, hi);
                FPos = s.Pos;
                if (s.Preserve || true) {
                    // ReDim and Dim alike resize in place; a Dim starts from an empty array.
                    if (!s.Preserve) {
                        if (v->Kind == TVarKind::vkRegister) {
                            Emit(TOpCode::MKLIST, v->Index, 0, 0);
                        } else {
                            const int32_t t = Alloc();
                            Emit(TOpCode::MKLIST, t, 0, 0);
                            Emit(TOpCode::SETG, v->Index, t);
                        }
                    }
                    Emit(TOpCode::REDIM, v->Index, hi, 0, v->Kind == TVarKind::vkGlobal ? 3 : 1);
                }
                break;
            }
        }
        FreeTo(top);
    }

    // Leaves the try blocks above the depth: their handlers popped, their finally code run.
    void UnwindTries(size_t depth) {
        // FTries is put back at the end because the code after the break still lies inside these
        // blocks. Each block is taken off before its finally code is compiled; otherwise an exit
        // within that code would unwind the same block again without end.
        std::vector<TTryContext> saved = FTries;
        while (FTries.size() > depth) {
            const TTryContext t = FTries.back();
            FTries.pop_back();
            Emit(TOpCode::POPTRY, 1);
            // The finally code runs here as on the way out, outside its own handler.
            if (t.Finally) Block(*t.Finally);
        }
        FTries = std::move(saved);
    }

    void Assign(const TExpr& target, const TExpr& value) {
        FPos = target.Pos;
        if (target.Kind == TExprKind::ekName) {
            // Set for this one lookup and cleared before the value is compiled: in the Pascal Fact
            // := n * Fact(n - 1) the left name is the result and the right one a call.
            FAssigning = true;
            const std::optional<TVarInfo> found = FindVar(target.Name);
            FAssigning = false;
            if (!found) {
                if (IsKnownName(target.Name))
                    CompileFail(u"Cannot assign to " + Spelled(target.Name, target.Pos) + u".", target.Pos);
                CompileFail(u"Unknown identifier: " + Spelled(target.Name, target.Pos), target.Pos);
            }
            const TVarInfo v = *found;
            if (v.IsConst) CompileFail(u"Cannot assign to a constant: " + Spelled(target.Name, target.Pos), target.Pos);
            if (v.Kind == TVarKind::vkRegister) {
                // Compiled straight into the variable, without a temporary. This relies on the
                // cases of ExprTo reading their operands before they write dst, as x := x + 1
                // needs.
                ExprTo(value, v.Index);
            } else {
                const int32_t t = Alloc();
                ExprTo(value, t);
                Emit(TOpCode::SETG, v.Index, t);
            }
            return;
        }
        if (target.Kind == TExprKind::ekApply && target.Target->Kind == TExprKind::ekName) {
            // An element of a constant fails this test and ends at the last error below. One
            // instruction serves both kinds of variable, its D operand telling a global slot from
            // a register.
            const std::optional<TVarInfo> found = FindVar(target.Target->Name);
            if (found && !found->IsConst) {
                const TVarInfo v = *found;
                if (target.Args.size() != 1) CompileFail(u"One index expected.", target.Pos);
                const int32_t i = Operand(*target.Args[0]);
                const int32_t x = Operand(value);
                FPos = target.Pos;
                Emit(TOpCode::SETINDEX, v.Index, i, x, v.Kind == TVarKind::vkGlobal ? 1 : 0);
                return;
            }
        }
        if (target.Kind == TExprKind::ekMember) {
            CheckMember(target, true);
            // SETM takes the object, the arguments and the new value from consecutive registers.
            // For Obj.Item(3) = 7 with base 10 these are 10, 11 and 12, and C is 1 because the
            // value is not counted. ExprTo frees its own temporaries, which keeps the row without
            // gaps.
            const int32_t base = Alloc();
            ExprTo(*target.Target, base);
            for (const TExprPtr& a : target.Args) ExprTo(*a, Alloc());
            ExprTo(value, Alloc());
            FPos = target.Pos;
            Emit(TOpCode::SETM, base, Constant(TScriptValue(target.Name)), static_cast<int32_t>(target.Args.size()));
            return;
        }
        CompileFail(u"Left side cannot be assigned to.", target.Pos);
    }

    void Loop(const TStmt& s) {
        const int32_t top = FTop;
        const int32_t start = Here();
        // One shape serves loops with the test first, last or absent: optional test, body,
        // optional test, LOOP back to start. A negated test leaves by JMPT, so the loop ends once
        // the condition is true.
        FLoops.push_back({});
        FLoops.back().TryDepth = FTries.size();
        FLoops.back().Tag = s.LoopTag ? s.LoopTag : 2;
        std::vector<size_t> exits;
        if (s.Expr) {
            const int32_t c = RegOperand(*s.Expr);
            exits.push_back(Emit(s.PreNegate ? TOpCode::JMPT : TOpCode::JMPF, c, 0));
            FreeTo(top);
        }
        Block(s.Body);
        // Continue lands here, ahead of the closing test, so that test still decides whether there
        // is another round.
        const int32_t cont = Here();
        if (s.Post) {
            FPos = s.Post->Pos;
            const int32_t c = RegOperand(*s.Post);
            exits.push_back(Emit(s.PostNegate ? TOpCode::JMPT : TOpCode::JMPF, c, 0));
            FreeTo(top);
        }
        FPos = s.Pos;
        Emit(TOpCode::LOOP, start);
        const int32_t end = Here();
        for (size_t e : exits) PatchB(e, end);
        for (size_t b : FLoops.back().Breaks) PatchA(b, end);
        for (size_t c : FLoops.back().Continues) PatchA(c, cont);
        FLoops.pop_back();
    }

    void For(const TStmt& s) {
        FAssigning = true;
        const std::optional<TVarInfo> found = FindVar(s.Target->Name);
        FAssigning = false;
        if (!found) CompileFail(u"Unknown identifier: " + Spelled(s.Target->Name, s.Target->Pos), s.Target->Pos);
        const TVarInfo v = *found;
        if (v.IsConst)
            CompileFail(u"Cannot assign to a constant: " + Spelled(s.Target->Name, s.Target->Pos), s.Target->Pos);
        // In a routine, a global counter is kept in a private register and copied to the global at
        // the start of each round, so assigning the global in the body does not change the count.
        // Otherwise the variable itself is the counter.
        const int32_t counter = v.Kind == TVarKind::vkRegister ? v.Index : Alloc();
        // The bounds and the step are taken once, before the first round.
        const int32_t limit = Alloc();
        ExprTo(*s.Expr, counter);
        ExprTo(*s.Limit, limit);
        int32_t step;
        if (s.Step) {
            step = Alloc();
            ExprTo(*s.Step, step);
        } else {
            step = K(Constant(TScriptValue(int32_t{s.Down ? -1 : 1})));
        }
        FPos = s.Pos;
        const size_t test = Emit(TOpCode::FORTEST, counter, limit, step, 0);
        // FORSTEP jumps back to this point, ahead of the SETG, so the global receives each new
        // count. FORTEST lies before it and runs once, leading past the loop when there is no
        // round to do. Counter, limit and step stay allocated while the body is compiled.
        const int32_t body = Here();
        if (v.Kind == TVarKind::vkGlobal) Emit(TOpCode::SETG, v.Index, counter);
        FLoops.push_back({});
        FLoops.back().TryDepth = FTries.size();
        FLoops.back().Tag = 1;
        Block(s.Body);
        // Continue has to reach FORSTEP; a jump to the start of the body would repeat the round
        // with the same count.
        const int32_t cont = Here();
        FPos = s.Pos;
        Emit(TOpCode::FORSTEP, counter, limit, step, body);
        const int32_t end = Here();
        PatchD(test, end);
        for (size_t b : FLoops.back().Breaks) PatchA(b, end);
        for (size_t c : FLoops.back().Continues) PatchA(c, cont);
        FLoops.pop_back();
    }

    void Case(const TStmt& s) {
        // The selector is computed once and its register stays taken through all branches, so
        // temporaries of one label's test cannot overwrite it before the next.
        const int32_t sel = Alloc();
        ExprTo(*s.Expr, sel);
        std::vector<size_t> ends;
        for (const TCaseBranch& b : s.Cases) {
            std::vector<size_t> hits;
            // For the labels 3..5 and Is > 9 the code is INSET, JMPT, GT, JMPT, then a JMP to the
            // next branch's tests. Branches are tried in source order, and the JMP after each body
            // passes over the rest, so one branch does not run into another.
            for (const TCaseLabel& l : b.Labels) {
                const int32_t top = FTop;
                const int32_t t = Alloc();
                FPos = l.Low->Pos;
                if (l.High) {
                    const int32_t lo = RegOperand(*l.Low);
                    const int32_t hi = RegOperand(*l.High);
                    Emit(TOpCode::INSET, t, sel, lo, hi);
                } else {
                    const int32_t x = Operand(*l.Low);
                    Emit(BinaryOpCode(l.IsOp), t, sel, x);
                }
                hits.push_back(Emit(TOpCode::JMPT, t, 0));
                FreeTo(top);
            }
            const size_t next = Emit(TOpCode::JMP, 0);
            for (size_t h : hits) PatchB(h, Here());
            Block(b.Body);
            ends.push_back(Emit(TOpCode::JMP, 0));
            PatchA(next, Here());
        }
        Block(s.Else);
        for (size_t e : ends) PatchA(e, Here());
    }

    // The binary operators with an instruction of their own, which has number fast paths; the
    // others go through ARITH.
    static TOpCode BinaryOpCode(TOp op) {
        static constexpr std::pair<TOp, TOpCode> kCodes[] = {{TOp::opAdd, TOpCode::ADD}, {TOp::opSub, TOpCode::SUB},
                                                             {TOp::opMul, TOpCode::MUL}, {TOp::opDiv, TOpCode::DIV},
                                                             {TOp::opEq, TOpCode::EQ},   {TOp::opNe, TOpCode::NE},
                                                             {TOp::opLt, TOpCode::LT},   {TOp::opLe, TOpCode::LE},
                                                             {TOp::opGt, TOpCode::GT},   {TOp::opGe, TOpCode::GE}};
        for (const auto& [from, code] : kCodes)
            if (from == op) return code;
        // Whoever emits ARITH also has to pass the operator in D, as BinaryTo does.
        return TOpCode::ARITH;
    }

    void Try(const TStmt& s) {
        // Holds the error for the handler. It is cleared on each entry because RERAISE ends the
        // finally code on the normal way too, and an error left from an earlier round of a loop
        // would be raised again.
        const int32_t err = Alloc();
        Emit(TOpCode::CLEAR, err, 0, 0, -1);
        const size_t handler = Emit(TOpCode::TRY, 0, err);
        FTries.push_back({s.HasFinally ? &s.Finally : nullptr});
        Block(s.Body);
        FTries.pop_back();
        Emit(TOpCode::POPTRY, 1);
        if (s.HasExcept) {
            const size_t j = Emit(TOpCode::JMP, 0);
            PatchA(handler, Here());
            // Registered just while the except code is compiled. A bare raise, EXCEPTIONMESSAGE
            // and the handler's own name for the error find the register through these two stacks.
            FHandlers.push_back(err);
            FHandlerVars.push_back({s.ExceptVar, err});
            Block(s.Else);
            FHandlerVars.pop_back();
            FHandlers.pop_back();
            PatchA(j, Here());
        } else {
            // No JMP is needed here: the body's normal end runs into the finally code, which is
            // also where the handler starts, so one copy serves both ways.
            PatchA(handler, Here());
            Block(s.Finally);
            FPos = s.Pos;
            Emit(TOpCode::RERAISE, err);
        }
    }

    void Raise(const TStmt& s) {
        if (!s.Expr) {
            if (FHandlers.empty()) CompileFail(u"Raise without an exception outside an except block.", s.Pos);
            Emit(TOpCode::RERAISE, FHandlers.back());
            return;
        }
        // The name before Create is dropped when it is neither a variable nor a known name; a
        // variable or run object with a Create member keeps its ordinary call. Arguments of Create
        // after the first are not compiled.
        const TExpr* message = s.Expr.get();
        // raise Exception.Create('...'): the message alone; scripts have no exception classes.
        if (message->Kind == TExprKind::ekMember && message->Name == u"CREATE" && message->Args.size() >= 1 &&
            message->Target->Kind == TExprKind::ekName && !FindVar(message->Target->Name) &&
            !IsKnownName(message->Target->Name))
            message = message->Args[0].get();
        const int32_t r = RegOperand(*message);
        FPos = s.Pos;
        Emit(TOpCode::RAISE, r);
    }

    // ---- expressions

    // A register holding the value: the variable's own register when it is one, else a new one.
    int32_t RegOperand(const TExpr& e) {
        // Saves a MOVE, but the register returned may be the variable itself: read from it and do
        // not write to it. A global used in a routine is fetched into a new register.
        if (e.Kind == TExprKind::ekName) {
            const std::optional<TVarInfo> v = FindVar(e.Name);
            if (v && v->Kind == TVarKind::vkRegister) return v->Index;
        }
        const int32_t t = Alloc();
        ExprTo(e, t);
        return t;
    }

    // As RegOperand, but a literal becomes a constant operand.
    int32_t Operand(const TExpr& e) {
        if (e.Kind == TExprKind::ekLiteral) return K(Constant(e.Value));
        // A variable of the same name comes before the language constant, as in NameTo. The result
        // may be negative, so it suits instructions that accept constants; RegOperand serves the
        // others.
        if (e.Kind == TExprKind::ekName && IsLanguageConstant(e.Name) && !FindVar(e.Name))
            return K(Constant(LanguageConstant(e.Name)));
        return RegOperand(e);
    }

    // On return the value is in dst, and FTop and FPos are as they were, so callers can lay out
    // consecutive registers by calling this in turn. The statement flag matters to plain names
    // alone.
    void ExprTo(const TExpr& e, int32_t dst, bool statement = false) {
        const TPos saved = FPos;
        FPos = e.Pos;
        const int32_t top = FTop;
        switch (e.Kind) {
            case TExprKind::ekLiteral:
                Emit(TOpCode::LOADK, dst, Constant(e.Value));
                break;
            case TExprKind::ekName:
                NameTo(e, dst, statement);
                break;
            case TExprKind::ekApply:
                ApplyTo(e, dst);
                break;
            case TExprKind::ekMember: {
                if (e.Target->Kind == TExprKind::ekName && HandlerVar(e.Target->Name) >= 0 && !e.HasArgs) {
                    // E.Message and E.ClassName of a handled error.
                    const int32_t err = HandlerVar(e.Target->Name);
                    // The message is element 0 of the error value. The class name is the same text
                    // for all errors.
                    if (e.Name == u"MESSAGE") {
                        Emit(TOpCode::INDEX, dst, err, K(Constant(TScriptValue(int32_t{0}))));
                    } else if (e.Name == u"CLASSNAME") {
                        Emit(TOpCode::LOADK, dst, Constant(TScriptValue(u"Exception")));
                    } else {
                        CompileFail(u"Unknown member: " + Spelled(e.Target->Name, e.Target->Pos) + u"." +
                                        Spelled(e.Name, e.Pos),
                                    e.Pos);
                    }
                    break;
                }
                CheckMember(e, false);
                // The object goes into base, the arguments into the registers right above it, and
                // the result comes back in base. Obj.Find(x, 2) with base 8 uses 8, 9 and 10.
                const int32_t base = CallBase(dst);
                ExprTo(*e.Target, base);
                std::vector<int32_t> args;
                for (const TExprPtr& a : e.Args) {
                    const int32_t r = Alloc();
                    ExprTo(*a, r);
                    args.push_back(r);
                }
                FPos = e.Pos;
                Emit(TOpCode::CALLM, base, Constant(TScriptValue(e.Name)), static_cast<int32_t>(e.Args.size()));
                // A by-reference argument of a method goes back to the variable it came from.
                for (size_t k = 0; k < e.Args.size(); ++k) {
                    // The method is looked up by name at run time, so REFBACK is emitted for each
                    // argument that is a plain, non-constant variable, with its position in D. It
                    // comes before the MOVE below, so in x := Obj.F(x) the result is what x keeps.
                    const TExpr& a = *e.Args[k];
                    if (a.Kind != TExprKind::ekName) continue;
                    const std::optional<TVarInfo> v = FindVar(a.Name);
                    if (!v || v->IsConst) continue;
                    Emit(TOpCode::REFBACK, args[k], v->Index, v->Kind == TVarKind::vkGlobal ? 1 : 0,
                         static_cast<int32_t>(k));
                }
                if (base != dst) Emit(TOpCode::MOVE, dst, base);
                break;
            }
            case TExprKind::ekUnary: {
                const int32_t a = RegOperand(*e.Args[0]);
                FPos = e.Pos;
                Emit(TOpCode::UNARY, dst, a, 0, static_cast<int32_t>(e.Op));
                break;
            }
            case TExprKind::ekBinary:
                BinaryTo(e, dst);
                break;
            case TExprKind::ekSet: {
                const int32_t v = RegOperand(*e.Args[0]);
                // The tests write to r because dst may be the tested variable's own register, as
                // in x := x in [1..3, 5].
                const int32_t r = Alloc();
                std::vector<size_t> hits;
                // From index 1 the arguments are pairs of low and high, the high being null for a
                // single value: [1..3, 5] arrives as 1, 3, 5, null. A hit jumps to the end with
                // true still in r; the false is loaded when no test hits, and so for an empty set.
                for (size_t i = 1; i + 1 < e.Args.size(); i += 2) {
                    const int32_t inner = FTop;
                    if (e.Args[i + 1]) {
                        const int32_t lo = RegOperand(*e.Args[i]);
                        const int32_t hi = RegOperand(*e.Args[i + 1]);
                        Emit(TOpCode::INSET, r, v, lo, hi);
                    } else {
                        Emit(TOpCode::EQ, r, v, Operand(*e.Args[i]));
                    }
                    hits.push_back(Emit(TOpCode::JMPT, r, 0));
                    FreeTo(inner);
                }
                Emit(TOpCode::LOADK, r, Constant(TScriptValue(false)));
                for (size_t h : hits) PatchB(h, Here());
                Emit(TOpCode::MOVE, dst, r);
                break;
            }
            case TExprKind::ekArray: {
                // MKLIST gets the first register and a count, so the elements have to lie in
                // consecutive registers from here on.
                const int32_t base = FTop;
                for (const TExprPtr& a : e.Args) ExprTo(*a, Alloc());
                FPos = e.Pos;
                Emit(TOpCode::MKLIST, dst, base, static_cast<int32_t>(e.Args.size()));
                break;
            }
        }
        FreeTo(top);
        FPos = saved;
    }

    // Where a call puts its result and, above it, its arguments: the destination itself when it
    // is the newest register (nothing lies above it), else a new one.
    int32_t CallBase(int32_t dst) {
        // Saves a MOVE in nested calls: in f(g(1)) the result of g is built right in the argument
        // register of f. A variable's register is refused even when it is the newest, since in x
        // := Obj.F(x) the object would overwrite x before the argument is read.
        if (dst == FTop - 1 && dst >= FirstTemp()) return dst;
        return Alloc();
    }
    int32_t FirstTemp() const {
        // Relies on FLocals being complete before the body is compiled; the 1 is the result
        // register, which has no entry there.
        if (FRoutine) return static_cast<int32_t>(FLocals.size()) + (FRoutine->IsFunction ? 1 : 0);
        return FProgram->NumGlobals;
    }

    void BinaryTo(const TExpr& e, int32_t dst) {
        if (e.Op == TOp::opAnd || e.Op == TOp::opOr) {
            // Short-circuit when the left side is a Boolean; integers still combine bit by bit.
            const int32_t t = Alloc();
            // The left value goes to t because in b := a and b the right side must still be read
            // from b. When the jump is taken t already holds the answer, and both ways meet at the
            // MOVE.
            ExprTo(*e.Args[0], t);
            FPos = e.Pos;
            const size_t j = Emit(e.Op == TOp::opAnd ? TOpCode::JMPANDF : TOpCode::JMPORT, t, 0);
            const int32_t b = Operand(*e.Args[1]);
            FPos = e.Pos;
            Emit(TOpCode::ARITH, t, t, b, static_cast<int32_t>(e.Op));
            PatchB(j, Here());
            Emit(TOpCode::MOVE, dst, t);
            return;
        }
        const int32_t a = Operand(*e.Args[0]);
        const int32_t b = Operand(*e.Args[1]);
        FPos = e.Pos;
        const TOpCode code = BinaryOpCode(e.Op);
        if (code == TOpCode::ARITH)
            Emit(code, dst, a, b, static_cast<int32_t>(e.Op));
        else
            Emit(code, dst, a, b);
    }

    void NameTo(const TExpr& e, int32_t dst, bool statement) {
        const TString& name = e.Name;
        // The order of these tests is the order in which names hide one another: a handled error,
        // variables, callable names, library constants, run constants, run objects, language
        // constants.
        if (const int32_t err = HandlerVar(name); err >= 0 && !statement) {
            Emit(TOpCode::INDEX, dst, err, K(Constant(TScriptValue(int32_t{0}))));
            return;
        }
        if (const std::optional<TVarInfo> v = FindVar(name)) {
            if (statement) CompileFail(u"Statement expected.", e.Pos);
            if (v->Kind == TVarKind::vkRegister) {
                if (v->Index != dst) Emit(TOpCode::MOVE, dst, v->Index);
            } else {
                Emit(TOpCode::GETG, dst, v->Index);
            }
            return;
        }
        if (FRoutines.count(name) || FLibFunctions.count(name) || IsIntrinsic(name)) {
            // A routine named without parentheses is called with no arguments. CallTo still checks
            // the count, so one with required parameters is refused.
            static const std::vector<TExprPtr> kNone;
            CallTo(e, name, kNone, dst);
            return;
        }
        if (statement) CompileFail(u"Statement expected.", e.Pos);
        if (auto it = FLibConstants.find(name); it != FLibConstants.end()) {
            // A library constant's value is built into the program now, while a run constant or
            // object is fetched by its index when the script runs.
            Emit(TOpCode::LOADK, dst, Constant(FLibrary.Constants()[it->second].Value));
        } else if (auto rc = FRunConstants.find(name); rc != FRunConstants.end()) {
            Emit(TOpCode::GETRC, dst, static_cast<int32_t>(rc->second));
        } else if (auto ro = FRunObjects.find(name); ro != FRunObjects.end()) {
            Emit(TOpCode::GETOBJ, dst, static_cast<int32_t>(ro->second));
        } else if (IsLanguageConstant(name)) {
            Emit(TOpCode::LOADK, dst, Constant(LanguageConstant(name)));
        } else if (name == u"EXCEPTIONMESSAGE") {
            // The message of the error being handled, '' outside an except block.
            if (FHandlers.empty()) {
                Emit(TOpCode::LOADK, dst, Constant(TScriptValue(TString())));
            } else {
                Emit(TOpCode::INDEX, dst, FHandlers.back(), K(Constant(TScriptValue(int32_t{0}))));
            }
        } else {
            CompileFail(u"Unknown identifier: " + Spelled(e.Name, e.Pos), e.Pos);
        }
    }

    void ApplyTo(const TExpr& e, int32_t dst) {
        if (e.Target->Kind == TExprKind::ekName) {
            const TString& name = e.Target->Name;
            const std::optional<TVarInfo> v = FindVar(name);
            // Inside a Basic function Fact the name is the result variable, yet Fact(n - 1) has to
            // be the recursive call and not an index into the result.
            const bool resultOfBasicFunction = v && FRoutine && FRoutine->IsFunction && name == FRoutine->Name;
            if ((!v || resultOfBasicFunction) &&
                (FRoutines.count(name) || FLibFunctions.count(name) || IsIntrinsic(name))) {
                CallTo(e, name, e.Args, dst);
                return;
            }
        }
        // Indexing: each index in turn, as a[i, j] = a[i][j].
        int32_t cur = RegOperand(*e.Target);
        for (size_t i = 0; i < e.Args.size(); ++i) {
            const int32_t idx = Operand(*e.Args[i]);
            FPos = e.Pos;
            // For a[i, j] the first INDEX writes a new register and the last one dst, so dst stays
            // untouched until both indexes have been read.
            const int32_t out = i + 1 == e.Args.size() ? dst : Alloc();
            Emit(TOpCode::INDEX, out, cur, idx);
            cur = out;
        }
        if (e.Args.empty()) CompileFail(u"Index expected.", e.Pos);
    }

    bool IsIntrinsic(const TString& name) const {
        static const char16_t* const kNames[] = {u"SETLENGTH", u"HIGH", u"LOW", u"LENGTH", u"UBOUND", u"LBOUND"};
        for (const char16_t* n : kNames)
            if (name == n) return true;
        return false;
    }

    bool IsArrayVariable(const TExpr& e) {
        if (e.Kind != TExprKind::ekName) return false;
        // Goes by the declaration: parameters and implicitly declared variables have IsArray
        // false, whatever they hold at run time.
        const std::optional<TVarInfo> v = FindVar(e.Name);
        return v && v->IsArray;
    }

    void CheckArgs(const TString& name, size_t count, int32_t minArgs, int32_t maxArgs, TPos pos) {
        if (static_cast<int32_t>(count) > maxArgs) CompileFail(u"Too many actual parameters: " + name, pos);
        if (static_cast<int32_t>(count) < minArgs) CompileFail(u"Not enough actual parameters: " + name, pos);
    }

    // A call of a routine, a library function or one of the few routines the language itself
    // has (array bounds and lengths). Inc and Dec are the library's: they give a value and change
    // no variable.
    void CallTo(const TExpr& e, const TString& name, const std::vector<TExprPtr>& args, int32_t dst) {
        const TPos pos = e.Pos;
        // Routines of the script are asked first, so they hide library functions and intrinsics of
        // the same name.
        if (auto r = FRoutines.find(name); r != FRoutines.end()) {
            const TRoutine& routine = *FUnit.Routines[static_cast<size_t>(r->second - 1)];
            CheckArgs(Spelled(name, pos), args.size(), static_cast<int32_t>(routine.Params.size()),
                      static_cast<int32_t>(routine.Params.size()), pos);
            const int32_t base = CallBase(dst);
            std::vector<int32_t> regs;
            for (const TExprPtr& a : args) {
                const int32_t t = Alloc();
                ExprTo(*a, t);
                regs.push_back(t);
            }
            FPos = pos;
            Emit(TOpCode::CALL, base, r->second, static_cast<int32_t>(args.size()));
            // Copied back before the result is moved: when one variable receives both, as in x :=
            // f(x), the result wins.
            for (size_t k = 0; k < args.size(); ++k)
                if (routine.Params[k].ByRef) WriteBack(*args[k], regs[k]);
            if (base != dst) Emit(TOpCode::MOVE, dst, base);
            return;
        }
        // SETLENGTH, UBOUND and LBOUND are handled by the compiler whatever the library offers.
        // HIGH, LOW and LENGTH go to the library's function if it has one, unless the single
        // argument is a declared array: Length(a) then becomes ARRAYOP, while Length(s) of a text
        // variable stays a library call.
        const bool intrinsicFirst = name == u"SETLENGTH" || name == u"UBOUND" || name == u"LBOUND" ||
                                    ((name == u"HIGH" || name == u"LOW" || name == u"LENGTH") &&
                                     (!FLibFunctions.count(name) || (args.size() == 1 && IsArrayVariable(*args[0]))));
        if (intrinsicFirst || !FLibFunctions.count(name)) {
            Intrinsic(name, args, dst, pos);
            return;
        }
        const size_t index = FLibFunctions.at(name);
        const TScriptMethod& m = FLibrary.Functions()[index];
        // With MaxArgs 4 and OptionalArgs 1 a call may pass 3 or 4 arguments.
        CheckArgs(m.Name, args.size(), m.MaxArgs - m.OptionalArgs, m.MaxArgs, pos);
        const int32_t base = CallBase(dst);
        std::vector<int32_t> regs;
        for (const TExprPtr& a : args) {
            const int32_t t = Alloc();
            ExprTo(*a, t);
            regs.push_back(t);
        }
        FPos = pos;
        Emit(TOpCode::CALLN, base, static_cast<int32_t>(index), static_cast<int32_t>(args.size()));
        // Optional arguments can be left out, so by-reference positions beyond those passed are
        // skipped.
        for (int32_t k : m.ByReference)
            if (k >= 0 && static_cast<size_t>(k) < args.size())
                WriteBack(*args[static_cast<size_t>(k)], regs[static_cast<size_t>(k)]);
        if (base != dst) Emit(TOpCode::MOVE, dst, base);
    }

    void WriteBack(const TExpr& arg, int32_t reg) {
        // An expression, an array element or a constant has no variable to return to, so the
        // changed value is dropped without an error.
        if (arg.Kind != TExprKind::ekName) return;
        const std::optional<TVarInfo> v = FindVar(arg.Name);
        if (!v || v->IsConst) return;
        Store(*v, reg);
    }

    TVarInfo ArrayVariable(const std::vector<TExprPtr>& args, const TString& name, TPos pos) {
        // REDIM changes the variable in place, so a plain, non-constant variable is required, and
        // its location is returned instead of a register holding its value.
        if (args.empty() || args[0]->Kind != TExprKind::ekName)
            CompileFail(u"Variable required: " + Spelled(name, pos), pos);
        const std::optional<TVarInfo> v = FindVar(args[0]->Name);
        if (!v) CompileFail(u"Unknown identifier: " + Spelled(args[0]->Name, args[0]->Pos), args[0]->Pos);
        if (v->IsConst)
            CompileFail(u"Cannot assign to a constant: " + Spelled(args[0]->Name, args[0]->Pos), args[0]->Pos);
        return *v;
    }

    void Intrinsic(const TString& name, const std::vector<TExprPtr>& args, int32_t dst, TPos pos) {
        if (name == u"SETLENGTH") {
            CheckArgs(name, args.size(), 2, 2, pos);
            const TVarInfo v = ArrayVariable(args, name, pos);
            const int32_t n = RegOperand(*args[1]);
            FPos = pos;
            // D is 3 for a global slot and 1 for a register, as in the Dim statement; C is 1 here
            // and 0 there.
            Emit(TOpCode::REDIM, v.Index, n, 1, v.Kind == TVarKind::vkGlobal ? 3 : 1);
            return;
        }
        // Length, Low, High, UBound, LBound.
        CheckArgs(name, args.size(), 1, 1, pos);
        const int32_t a = RegOperand(*args[0]);
        FPos = pos;
        // 0 asks for the length, 1 for the lower bound and 2 for the upper one, which covers both
        // HIGH and UBOUND.
        const int32_t which = name == u"LENGTH" ? 0 : (name == u"LOW" || name == u"LBOUND") ? 1 : 2;
        Emit(TOpCode::ARRAYOP, dst, a, 0, which);
    }

    // Members of the run's objects are known here: a misspelt one is a compile error.
    void CheckMember(const TExpr& e, bool assigning) {
        // A variable or a computed value has no class known at compile time, so its members are
        // left to the run. The same holds for a run object whose Class is null.
        if (e.Target->Kind != TExprKind::ekName || FindVar(e.Target->Name)) return;
        auto ro = FRunObjects.find(e.Target->Name);
        if (ro == FRunObjects.end()) {
            if (!IsKnownName(e.Target->Name))
                CompileFail(u"Unknown identifier: " + Spelled(e.Target->Name, e.Target->Pos), e.Target->Pos);
            return;
        }
        const TScriptClass* c = FLibrary.RunObjects()[ro->second].Class;
        if (!c) return;
        if (const TScriptProperty* p = c->FindProperty(e.Name)) {
            // Assigning needs a setter. Arguments of a property are not counted here, unlike those
            // of a method.
            if (assigning && !p->Setter) CompileFail(u"Property is read-only: " + p->Name, e.Pos);
            return;
        }
        if (const TScriptMethod* m = c->FindMethod(e.Name)) {
            if (assigning) CompileFail(u"Left side cannot be assigned to.", e.Pos);
            CheckArgs(m->Name, e.Args.size(), m->MaxArgs - m->OptionalArgs, m->MaxArgs, e.Pos);
            return;
        }
        CompileFail(u"Unknown member: " + Spelled(e.Target->Name, e.Target->Pos) + u"." + Spelled(e.Name, e.Pos),
                    e.Pos);
    }

    static constexpr size_t kCodePerCharacter = 4;
    static constexpr size_t kCodeFloor = 65536;

    const TUnit& FUnit;
    const TScriptLibrary& FLibrary;
    const TStringList& FLines;
    const TCompileCheck& FCheck;
    int32_t FStatements = 0;
    std::shared_ptr<TScriptProgram> FProgram;
    struct TScalarConstant {
        TScriptValueKind Kind;
        uint64_t Bits;
        bool operator==(const TScalarConstant&) const = default;
    };
    struct TScalarConstantHash {
        size_t operator()(const TScalarConstant& c) const {
            // Empty, Null, false and the integer 0 all have zero bits, so without the kind added
            // they would share one hash. The multiplication wraps, as unsigned arithmetic does.
            return std::hash<uint64_t>()(c.Bits * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(c.Kind));
        }
    };
    std::unordered_map<TScalarConstant, int32_t, TScalarConstantHash> FScalarConstants;
    std::unordered_map<TString, int32_t> FStringConstants;
    std::unordered_map<TString, size_t> FLibConstants, FLibFunctions, FRunConstants, FRunObjects;
    std::unordered_map<TString, int32_t> FRoutines;
    std::unordered_map<TString, TVarInfo> FGlobals;
    std::vector<TString> FGlobalOrder;
    std::unordered_map<TString, TVarInfo> FLocals;
    // Meaningful while FRoutine is a function. It is not reset for a procedure, so IsFunction has
    // to be tested first.
    TVarInfo FResultVar;
    const TRoutine* FRoutine = nullptr;
    TFunc* FFunc = nullptr;
    // The next free register; everything below it is in use.
    int32_t FTop = 0;
    size_t FCodeSize = 0;  // of every routine so far
    size_t FMaxCodeSize = 0;
    // The source position Emit records for the next instruction.
    TPos FPos;
    bool FAssigning = false;
    std::vector<TLoopContext> FLoops;
    // The open try blocks, innermost last. UnwindTries shortens this list for a while and then
    // restores it.
    std::vector<TTryContext> FTries;
    std::vector<int32_t> FHandlers;  // the error registers of the except blocks being compiled
    struct THandlerVar {
        TString Name;  // empty when the handler names none
        int32_t ErrorReg;
    };
    std::vector<THandlerVar> FHandlerVars;
};

}  // namespace

// Builds a compiler for this one call, so no names or constants carry over from one script to the
// next.
std::shared_ptr<const TScriptProgram> CompileUnit(const TUnit& unit, const TScriptLibrary& library,
                                                  const TStringList& lines, const TCompileCheck& check) {
    return TCompiler(unit, library, lines, check).Run();
}

}  // namespace molvex::script
