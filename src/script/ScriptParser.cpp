// The two front ends: a lexer and a recursive-descent parser per language, both producing the
// tree of ScriptTree.h. Recursion is bounded by a nesting counter so that hostile text (100,000
// parentheses) ends in a compile error, never on the end of the stack.

#include <charconv>
#include <cmath>
#include <limits>
#include <span>

#include "foundation/UtilString.h"
#include "script/ScriptTree.h"

namespace molvex::script {

namespace {

// Turns the lines of a Pascal or Basic script into a TUnit. The whole text is lexed first into one
// token buffer; a parser then walks it with a cursor and builds expressions and statements that
// copy what they need from the tokens. Names and keywords are one token kind, so each parser
// decides by context what a word means. Line ends are tokens in Basic only, where they end
// statements. Errors leave as a thrown TCompileError with a position, so a failed parse yields no
// unit.
enum class TTok : uint8_t { tkEnd, tkIdent, tkNumber, tkString, tkSymbol, tkLine };

// One lexical unit. Identifiers, symbols and Basic's line tokens carry Text; numbers and strings
// carry Value and leave Text empty. A line token's Text is ":" for a colon and empty for a real
// line end, which is how a single-line If tells the two apart.
struct TToken {
    TTok Kind = TTok::tkEnd;
    TPos Pos;
    // Upper-casing at this point is what makes both languages ignore case: the parsers compare it
    // with upper-case words, and names go into the tree in this form.
    TString Text;  // a symbol as written, an identifier upper-cased
    TScriptValue Value;
};

// How deep expressions and statements may nest; far below any stack's limit, far above any real
// script.
constexpr int kMaxNesting = 200;
// How deep an expression's tree may grow, through long chains of operators as well.
constexpr int32_t kMaxTreeDepth = 400;

// The single way out for errors found here. It never returns, so a function such as Factor may end
// in a call of it without a return statement after it.
[[noreturn]] void Fail(const TString& message, TPos pos) { throw TCompileError{message, pos.Row, pos.Column}; }

[[noreturn]] void SyntaxError(TPos pos) { Fail(u"Syntax error.", pos); }

// Everything from 0x80 up counts as a letter, both halves of a surrogate pair included, so a name
// with accented or non-Latin letters stays one token.
bool IsIdentStart(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }
bool IsIdentChar(char16_t c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char16_t c) { return c < 128 && std::isxdigit(static_cast<unsigned char>(c)); }
// Expects a digit IsHexDigit accepted. Or-ing 0x20 folds upper case into lower: 'F' becomes 'f',
// and 'f' - 'a' + 10 is 15.
uint32_t HexDigitValue(char16_t c) { return static_cast<uint32_t>(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10); }

// Names are nearly always ASCII: upper-cased here without the full case mapping.
}  // namespace

// Maps ASCII letters in place. At the first character outside ASCII the partial result is dropped
// and the untouched name goes to StrUpper, so a mixed name is mapped by one rule from start to
// end.
TString UpperName(TStringView name) {
    TString upper(name);
    for (char16_t& c : upper) {
        if (c >= 128) return StrUpper(name);
        if (c >= 'a' && c <= 'z') c = static_cast<char16_t>(c - 32);
    }
    return upper;
}

namespace {

// Splits the text line by line into tokens. The state that survives a line end is FComment, for
// Pascal's block comments. It is not reset by Run, so one lexer serves one text.
class TLexer {
public:
    // Keeps references to the lines and the check, so both must outlive the lexer.
    TLexer(const TStringList& lines, bool basic, const TCompileCheck& check)
        : FLines(lines), FBasic(basic), FCheck(check) {}

    // Appends the tokens of all lines and then one tkEnd. In the inner loop each branch either
    // moves i forward and continues, ends the line with break, or throws; a new branch must do the
    // same or the loop would not end. The order of the branches matters, since several tokens
    // share a first character.
    void Run(std::vector<TToken>& tokens) {
        for (FRow = 0; FRow < static_cast<int32_t>(FLines.size()); ++FRow) {
            // Asked before row 0 and again after each interval of rows. An empty check is skipped,
            // and since no result is read, a check can end the compile only by throwing.
            if (FCheck && FRow % kCompileCheckInterval == 0) FCheck();
            const TString& line = FLines[FRow];
            size_t i = 0;
            bool continued = false;
            while (i < line.size()) {
                if (FComment) {
                    // Inside a { } or (* *) comment of Pascal, which may span lines.
                    const size_t end = FComment == 1 ? line.find(u'}', i) : line.find(u"*)", i);
                    // No closing mark on this line: the rest of it is comment, and FComment stays
                    // set so that the next line starts inside the comment too.
                    if (end == TString::npos) {
                        i = line.size();
                        break;
                    }
                    i = end + (FComment == 1 ? 1 : 2);
                    FComment = 0;
                    continue;
                }
                const char16_t c = line[i];
                const TPos pos{FRow + 1, static_cast<int32_t>(i) + 1};
                // A byte order mark (0xFEFF) is skipped like a blank. This test has to come before
                // the identifier test, which would take it for a letter.
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xFEFF) {
                    ++i;
                    continue;
                }
                if (FBasic) {
                    // An apostrophe starts a comment in Basic. Leaving the loop rather than the
                    // row still lets the line token below be pushed, so the statement before the
                    // comment ends properly.
                    if (c == '\'') break;
                    // An underscore continues the line when only blanks follow it and a blank or
                    // the line's start stands before it. In "total_" it is never seen here,
                    // because the identifier branch has already taken it as part of the name.
                    if (c == '_' && (i + 1 == line.size() || StrTrimView(TStringView(line).substr(i + 1)).empty()) &&
                        (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                        continued = true;
                        break;
                    }
                    // A colon parts statements, so it becomes a line token. Because it is taken
                    // here, ":=" in the table of two-character symbols can match in Pascal only.
                    if (c == ':') {
                        Push(tokens, TTok::tkLine, pos, u":");
                        ++i;
                        continue;
                    }
                } else {
                    if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
                    if (c == '{') {
                        FComment = 1;
                        ++i;
                        continue;
                    }
                    if (c == '(' && i + 1 < line.size() && line[i + 1] == '*') {
                        FComment = 2;
                        // Skips both characters before the search for the end starts, so the star
                        // of "(*)" is not taken again as the start of "*)" and the comment stays
                        // open.
                        i += 2;
                        continue;
                    }
                }
                if (IsIdentStart(c)) {
                    size_t j = i;
                    while (j < line.size() && IsIdentChar(line[j])) ++j;
                    TToken t;
                    t.Kind = TTok::tkIdent;
                    t.Pos = pos;
                    t.Text = UpperName(TStringView(line).substr(i, j - i));
                    // REM is known only once the whole word is read, so REMARK stays an ordinary
                    // name. As with the apostrophe, the line token is still pushed.
                    if (FBasic && t.Text == u"REM") break;
                    tokens.push_back(std::move(t));
                    i = j;
                    continue;
                }
                // A dot starts a number when a digit follows, as in .5, but not right after
                // another number: "1.5.5" gives 1.5, the symbol "." and 5, which the parser can
                // then refuse.
                if (IsDigit(c) || (c == '.' && i + 1 < line.size() && IsDigit(line[i + 1]) &&
                                   (tokens.empty() || tokens.back().Kind != TTok::tkNumber))) {
                    i = Number(line, i, pos, tokens);
                    continue;
                }
                // Has to run before the single symbols, where Basic's & would be taken as the
                // concatenation operator and &HFF would fall apart into & and a name.
                if (const size_t hexPrefix = HexPrefix(line, i)) {
                    const size_t start = i + hexPrefix;
                    size_t j = start;
                    while (j < line.size() && IsHexDigit(line[j])) ++j;
                    // A prefix without digits is an error at the prefix, not a zero.
                    if (j == start) SyntaxError(pos);
                    PushHex(tokens, line.substr(start, j - start), pos);
                    i = j;
                    continue;
                }
                if (!FBasic && (c == '\'' || c == '#')) {
                    i = PascalString(line, i, pos, tokens);
                    continue;
                }
                if (FBasic && c == '"') {
                    i = BasicString(line, i, pos, tokens);
                    continue;
                }
                // Tried before the single characters, so "<=" is one token and not "<" followed by
                // "=".
                static const char16_t* const kTwo[] = {u":=", u"<=", u">=", u"<>", u".."};
                bool two = false;
                for (const char16_t* s : kTwo) {
                    if (i + 1 < line.size() && line[i] == s[0] && line[i + 1] == s[1]) {
                        Push(tokens, TTok::tkSymbol, pos, TString(s, 2));
                        i += 2;
                        two = true;
                        break;
                    }
                }
                if (two) continue;
                // One set serves both languages. A symbol that a language has no use for still
                // becomes a token, and it is the parser that refuses it, with a syntax error at
                // its place.
                if (TStringView(u"+-*/=<>()[],;:.^@&\\").find(c) != TStringView::npos) {
                    Push(tokens, TTok::tkSymbol, pos, TString(1, c));
                    ++i;
                    continue;
                }
                Fail(u"Invalid character.", pos);
            }
            // The end of a row ends the statement in Basic unless an underscore continued it. The
            // token sits one column past the text, so an error about something left out at the end
            // of a line points there.
            if (FBasic && !continued)
                Push(tokens, TTok::tkLine, {FRow + 1, static_cast<int32_t>(line.size()) + 1}, u"");
        }
        // The parsers count on this token being last: Peek and Next stop on it instead of running
        // off the buffer. Its position is just past the last character, or row 1, column 1 for a
        // text without lines, so errors about an unfinished script have a place to point to.
        TToken end;
        end.Kind = TTok::tkEnd;
        end.Pos = {static_cast<int32_t>(FLines.size()) + (FLines.empty() ? 1 : 0),
                   FLines.empty() ? 1 : static_cast<int32_t>(FLines.back().size()) + 1};
        if (!FLines.empty()) end.Pos.Row = static_cast<int32_t>(FLines.size());
        tokens.push_back(std::move(end));
    }

private:
    static void Push(std::vector<TToken>& tokens, TTok kind, TPos pos, TString text) {
        TToken t;
        t.Kind = kind;
        t.Pos = pos;
        t.Text = std::move(text);
        tokens.push_back(std::move(t));
    }

    // The length of the hexadecimal prefix at i: $FF in Pascal, &HFF in Basic; 0 where none stands.
    size_t HexPrefix(const TString& line, size_t i) const {
        // Reads line[i] unchecked; Run calls it only while i is inside the line.
        if (!FBasic) return line[i] == '$' ? 1 : 0;
        return line[i] == '&' && i + 1 < line.size() && (line[i + 1] == 'H' || line[i + 1] == 'h') ? 2 : 0;
    }

    static void PushValue(std::vector<TToken>& tokens, TTok kind, TPos pos, TScriptValue value) {
        TToken t;
        t.Kind = kind;
        t.Pos = pos;
        t.Value = std::move(value);
        tokens.push_back(std::move(t));
    }

    // Picks the smallest type that holds the value: 2147483647 stays a 32-bit integer, 2147483648
    // becomes a 64-bit one, and 9223372036854775808, one past the 64-bit maximum, becomes a
    // double.
    static TScriptValue WholeValue(uint64_t v) {
        if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return TScriptValue(static_cast<int32_t>(v));
        if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return TScriptValue(static_cast<int64_t>(v));
        return TScriptValue(static_cast<double>(v));
    }

    static void PushHex(std::vector<TToken>& tokens, TStringView digits, TPos pos) {
        // More than 16 digits could overflow v. Digits are counted and not the value, so leading
        // zeros count as well.
        if (digits.size() > 16) Fail(u"Number out of range.", pos);
        uint64_t v = 0;
        for (char16_t d : digits) v = v * 16 + HexDigitValue(d);
        // Hexadecimal literals of up to 8 digits are 32-bit patterns, as $FFFFFFFF = -1.
        if (digits.size() <= 8 && v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            PushValue(tokens, TTok::tkNumber, pos, TScriptValue(static_cast<int32_t>(static_cast<uint32_t>(v))));
        else if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            PushValue(tokens, TTok::tkNumber, pos, TScriptValue(static_cast<int64_t>(v)));
        else
            PushValue(tokens, TTok::tkNumber, pos, WholeValue(v));
    }

    // Reads the number that starts at i, pushes it and returns the index after it. j runs ahead
    // over the digits, the fraction and the exponent, and only then is the piece converted.
    size_t Number(const TString& line, size_t i, TPos pos, std::vector<TToken>& tokens) {
        size_t j = i;
        bool real = false;
        while (j < line.size() && IsDigit(line[j])) ++j;
        // "1..5" is a range, not a real number.
        if (j < line.size() && line[j] == '.' && !(j + 1 < line.size() && line[j + 1] == '.')) {
            real = true;
            ++j;
            while (j < line.size() && IsDigit(line[j])) ++j;
        }
        if (j < line.size() && (line[j] == 'e' || line[j] == 'E')) {
            size_t k = j + 1;
            if (k < line.size() && (line[k] == '+' || line[k] == '-')) ++k;
            // The exponent is taken only if a digit follows the e and its sign. In "1e" or "1e+" j
            // stays before the e, which is then lexed on its own.
            if (k < line.size() && IsDigit(line[k])) {
                real = true;
                j = k;
                while (j < line.size() && IsDigit(line[j])) ++j;
            }
        }
        // The scan let through only digits, a dot, an exponent letter and a sign, so narrowing to
        // char loses nothing. from_chars ignores the locale, so the dot is the decimal point on
        // every system.
        std::string text;
        for (size_t k = i; k < j; ++k) text.push_back(static_cast<char>(line[k]));
        if (!real) {
            uint64_t v = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // A whole number beyond 64 unsigned bits fails here and falls through to the
            // conversion as a real one: 99999999999999999999 becomes the double 1e20.
            if (ec == std::errc() && p == text.data() + text.size()) {
                PushValue(tokens, TTok::tkNumber, pos, WholeValue(v));
                return j;
            }
        }
        double d = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        // A value no finite double can hold, such as 1e400, is a compile error at the start of the
        // number.
        if (ec != std::errc() || !std::isfinite(d)) Fail(u"Number out of range.", pos);
        PushValue(tokens, TTok::tkNumber, pos, TScriptValue(d));
        return j;
    }

    // 'It''s' #13#10 'next': quoted parts and character codes joined into one string.
    size_t PascalString(const TString& line, size_t i, TPos pos, std::vector<TToken>& tokens) {
        TString text;
        while (i < line.size()) {
            if (line[i] == '\'') {
                i = Quoted(line, i, pos, text);
            } else if (line[i] == '#') {
                ++i;
                uint32_t code = 0;
                size_t start = i;
                if (i < line.size() && line[i] == '$') {
                    ++i;
                    start = i;
                    // The bound on code ends the loop as soon as the value leaves the Unicode
                    // range. The longest digit run therefore cannot overflow 32 bits, and the test
                    // after the loops refuses it.
                    while (i < line.size() && IsHexDigit(line[i]) && code <= 0x10FFFF)
                        code = code * 16 + HexDigitValue(line[i++]);
                } else {
                    while (i < line.size() && IsDigit(line[i]) && code <= 0x10FFFF)
                        code = code * 10 + (line[i++] - '0');
                }
                if (i == start || code > 0x10FFFF) SyntaxError(pos);
                // Codes above 0xFFFF need two UTF-16 units. For #128512 (0x1F600) the rest after
                // the subtraction is 0xF600; its upper bits give 0xD83D and its lower ten bits
                // give 0xDE00.
                if (code >= 0x10000) {
                    code -= 0x10000;
                    text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
                    text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
                } else {
                    text.push_back(static_cast<char16_t>(code));
                }
            } else {
                // Anything else ends the literal, a blank included, so parts join only where they
                // touch: 'a'#13#10'b' is one string of four characters.
                break;
            }
        }
        PushValue(tokens, TTok::tkString, pos, TScriptValue(std::move(text)));
        return i;
    }

    size_t BasicString(const TString& line, size_t i, TPos pos, std::vector<TToken>& tokens) {
        TString text;
        i = Quoted(line, i, pos, text);
        PushValue(tokens, TTok::tkString, pos, TScriptValue(std::move(text)));
        return i;
    }

    // The string opened by the quote at i, in either language's quote: its text goes to text, a
    // doubled quote is one, and the answer is the index after the closing quote.
    static size_t Quoted(const TString& line, size_t i, TPos pos, TString& text) {
        // On 'It''s' the first search stops at index 3 and appends "It". Index 4 holds another
        // quote, so one quote is appended and the search goes on from 5; it stops at 6, appends
        // "s" and returns 7.
        const char16_t quoteChar = line[i++];
        for (;;) {
            const size_t quote = line.find(quoteChar, i);
            // The search stays within one line, so a string cannot run over a line end. The error
            // points to where the literal began.
            if (quote == TString::npos) Fail(u"Unterminated string.", pos);
            text.append(line, i, quote - i);
            i = quote + 1;
            if (i < line.size() && line[i] == quoteChar) {
                text.push_back(quoteChar);
                ++i;
                continue;
            }
            return i;
        }
    }

    const TStringList& FLines;
    bool FBasic;
    const TCompileCheck& FCheck;
    int32_t FRow = 0;
    // 0 outside a comment, 1 inside { }, 2 inside (* *). Only the mark that opened a comment
    // closes it, so a } inside (* *) is plain text.
    int FComment = 0;
};

// A binary operator as written: a symbol, or a word (Or, Mod).
struct TOpSpelling {
    bool Word;
    const char16_t* Text;
    TOp Op;
};

// Shared by both grammars, and by Basic's Case Is. PeekOp hands out pointers into tables like this
// one, so they must have static lifetime.
constexpr TOpSpelling kComparisons[] = {{false, u"=", TOp::opEq}, {false, u"<>", TOp::opNe},
                                        {false, u"<", TOp::opLt}, {false, u"<=", TOp::opLe},
                                        {false, u">", TOp::opGt}, {false, u">=", TOp::opGe}};

// What both parsers share: the token cursor, the nesting bound and the expressions where the two
// grammars agree (operator chains, names with their calls, elements and members).
class TParserBase {
public:
    // brackets: whether elements and calls may also be written with [ ] (Pascal), not only ( ).
    TParserBase(const std::vector<TToken>& tokens, const TCompileCheck& check, bool brackets)
        : FTokens(tokens), FCheck(check), FBrackets(brackets) {}
    virtual ~TParserBase() = default;

protected:
    // Lets Postfix read call arguments and indexes with the grammar of the language being parsed.
    virtual TExprPtr Expression() = 0;

    // Looks ahead without moving. Past the end it keeps answering with the last token, the tkEnd,
    // so callers may look ahead freely; this needs a buffer that is not empty.
    const TToken& Peek(size_t ahead = 0) const {
        const size_t i = std::min(FIndex + ahead, FTokens.size() - 1);
        return FTokens[i];
    }
    // Returns the current token and moves on, but stays on the tkEnd once there. A loop that
    // consumes tokens must therefore test for tkEnd itself, or it would spin on that token.
    const TToken& Next() {
        const TToken& t = FTokens[FIndex];
        if (FIndex + 1 < FTokens.size()) ++FIndex;
        return t;
    }
    // The word must be given in upper case, as the lexer stores names. There is no separate kind
    // for keywords, so any identifier can be tested.
    bool IsWord(const char16_t* word, size_t ahead = 0) const {
        const TToken& t = Peek(ahead);
        return t.Kind == TTok::tkIdent && t.Text == word;
    }
    bool IsSym(const char16_t* sym, size_t ahead = 0) const {
        const TToken& t = Peek(ahead);
        return t.Kind == TTok::tkSymbol && t.Text == sym;
    }
    bool AcceptWord(const char16_t* word) {
        if (!IsWord(word)) return false;
        Next();
        return true;
    }
    bool AcceptSym(const char16_t* sym) {
        if (!IsSym(sym)) return false;
        Next();
        return true;
    }
    void ExpectWord(const char16_t* word) {
        if (!AcceptWord(word)) Fail(TString(u"'") + word + u"' expected.", Peek().Pos);
    }
    void ExpectSym(const char16_t* sym) {
        if (!AcceptSym(sym)) Fail(TString(u"'") + sym + u"' expected.", Peek().Pos);
    }
    const TToken& ExpectIdent() {
        if (Peek().Kind != TTok::tkIdent) Fail(u"Identifier expected.", Peek().Pos);
        return Next();
    }

    // Held while one nested construct is parsed. It bounds the recursion and drives the periodic
    // check. In both languages a parenthesis takes two levels, one in Expression and one in Factor
    // or Primary, so the statement x := (((1))) reaches 1 + 2 + 3 * 2 = 9 of the 200 levels. A new
    // recursive rule needs one of its own unless it passes through a rule that has it.
    struct TNest {
        explicit TNest(TParserBase& p, TPos pos) : P(p) {
            // When this throws, the destructor does not run and FDepth stays raised. That does not
            // matter, because the exception ends the whole parse.
            if (++P.FDepth > kMaxNesting) Fail(u"Expression too complex.", pos);
            if (P.FCheck && ++P.FSteps % kCompileCheckInterval == 0) P.FCheck();
        }
        ~TNest() { --P.FDepth; }
        TParserBase& P;
    };

    static TExprPtr MakeExpr(TExprKind kind, TPos pos) {
        auto e = std::make_unique<TExpr>();
        e->Kind = kind;
        e->Pos = pos;
        return e;
    }
    // The depth of a node from its children; too deep a tree is refused.
    static void Deepen(TExpr& e, const TExpr* child) {
        if (!child) return;
        // Needed beside the nesting bound because operator chains are read in a loop: a + b + c +
        // d takes no deeper recursion, yet each operator puts the tree so far one level lower.
        // Whoever walks the tree recursively can then rely on kMaxTreeDepth.
        e.Depth = std::max(e.Depth, child->Depth + 1);
        if (e.Depth > kMaxTreeDepth) Fail(u"Expression too complex.", e.Pos);
    }
    static void Deepen(TExpr& e) {
        Deepen(e, e.Target.get());
        for (const TExprPtr& a : e.Args) Deepen(e, a.get());
    }
    // The position is the operator's, not the left operand's. The depths are taken before the
    // operands are moved into the node, when the pointers are still valid.
    static TExprPtr Binary(TOp op, TExprPtr a, TExprPtr b, TPos pos) {
        auto e = MakeExpr(TExprKind::ekBinary, pos);
        Deepen(*e, a.get());
        Deepen(*e, b.get());
        e->Op = op;
        e->Args.push_back(std::move(a));
        e->Args.push_back(std::move(b));
        return e;
    }
    static TExprPtr Unary(TOp op, TExprPtr a, TPos pos) {
        auto e = MakeExpr(TExprKind::ekUnary, pos);
        Deepen(*e, a.get());
        e->Op = op;
        e->Args.push_back(std::move(a));
        return e;
    }
    static TStmtPtr MakeStmt(TStmtKind kind, TPos pos) {
        auto s = std::make_unique<TStmt>();
        s->Kind = kind;
        s->Pos = pos;
        return s;
    }
    static bool IsCallable(const TExpr& e) {
        return e.Kind == TExprKind::ekName || e.Kind == TExprKind::ekApply || e.Kind == TExprKind::ekMember;
    }
    static TExprPtr NameExpr(const TToken& name) {
        auto e = MakeExpr(TExprKind::ekName, name.Pos);
        e->Name = name.Text;
        return e;
    }

    std::unique_ptr<TRoutine> RoutineHeading() {
        // The caller has already seen that the next word opens a routine; it is consumed here
        // unchecked. Whatever is not FUNCTION, a PROCEDURE or a SUB, counts as a routine without a
        // result.
        const bool isFunction = Next().Text == u"FUNCTION";
        auto r = std::make_unique<TRoutine>();
        const TToken& name = ExpectIdent();
        r->Name = name.Text;
        r->Pos = name.Pos;
        r->IsFunction = isFunction;
        return r;
    }

    // The operator of the next token when ops spells it, else null.
    const TOp* PeekOp(std::span<const TOpSpelling> ops) const {
        for (const TOpSpelling& o : ops)
            if (o.Word ? IsWord(o.Text) : IsSym(o.Text)) return &o.Op;
        return nullptr;
    }

    // operand (op operand)*, left-associative, for the operators of one level.
    template <class TOperand>
    TExprPtr Chain(std::span<const TOpSpelling> ops, TOperand operand) {
        // For 10 - 4 - 3 left starts as 10, becomes 10 - 4 in the first round and (10 - 4) - 3 = 3
        // in the second. The operand function must parse the next tighter level; parsing the same
        // level there would group the chain from the right.
        auto left = operand();
        while (const TOp* op = PeekOp(ops)) {
            const TPos pos = Next().Pos;
            left = Binary(*op, std::move(left), operand(), pos);
        }
        return left;
    }

    // For a number or string token only, which the caller has to test; other kinds carry no value.
    TExprPtr Literal() {
        auto e = MakeExpr(TExprKind::ekLiteral, Peek().Pos);
        e->Value = Next().Value;
        return e;
    }

    // Takes any identifier as a name, keywords too, so callers rule out words that cannot start a
    // name before they come here.
    TExprPtr Designator() {
        const TToken& t = Peek();
        if (t.Kind != TTok::tkIdent) SyntaxError(t.Pos);
        return Postfix(NameExpr(Next()));
    }

    // Calls, elements and members after e.
    TExprPtr Postfix(TExprPtr e) {
        // Each round wraps what was read so far: a(1).b becomes the member B whose target is the
        // call A(1). The loop ends at the first token that continues nothing, and that token is
        // left for the caller.
        for (;;) {
            const TPos pos = Peek().Pos;
            if (IsSym(u"(") || (FBrackets && IsSym(u"["))) {
                const bool brackets = IsSym(u"[");
                Next();
                TNest nest(*this, pos);
                std::vector<TExprPtr> args;
                const char16_t* close = brackets ? u"]" : u")";
                // Empty parentheses still set HasArgs below, so the tree keeps F() apart from a
                // bare F.
                if (!IsSym(close)) {
                    do args.push_back(Expression());
                    while (AcceptSym(u","));
                }
                ExpectSym(close);
                // The first argument list after a member belongs to the member itself, so
                // Strings1.Line[3] is one member node with one argument. A second list, as in
                // a.b(1)(2), finds HasArgs set and is wrapped in an apply node around the member.
                if (e->Kind == TExprKind::ekMember && !e->HasArgs) {
                    e->Args = std::move(args);
                    e->HasArgs = true;
                    e->Brackets = brackets;
                    Deepen(*e);
                    continue;
                }
                // A call or an element is reported where its name stands.
                auto apply = MakeExpr(TExprKind::ekApply, e->Pos);
                apply->Target = std::move(e);
                apply->Args = std::move(args);
                apply->Brackets = brackets;
                apply->HasArgs = true;
                Deepen(*apply);
                e = std::move(apply);
            } else if (IsSym(u".") && Peek(1).Kind == TTok::tkIdent) {
                Next();
                const TToken& name = Next();
                auto member = MakeExpr(TExprKind::ekMember, name.Pos);
                member->Name = name.Text;
                member->Target = std::move(e);
                Deepen(*member);
                e = std::move(member);
            } else {
                return e;
            }
        }
    }

    // A reference to the buffer, which does not change during the parse. That is why the token
    // references from Peek and Next stay usable after the cursor has moved on.
    const std::vector<TToken>& FTokens;
    size_t FIndex = 0;
    int FDepth = 0;
    const TCompileCheck& FCheck;
    // Counts the levels ever entered and does not go down again, unlike FDepth, so the check comes
    // round by work done rather than by depth.
    int32_t FSteps = 0;
    const bool FBrackets;
};

// ---- Pascal ------------------------------------------------------------------------------------

class TPascalParser : public TParserBase {
public:
    TPascalParser(const std::vector<TToken>& tokens, const TCompileCheck& check) : TParserBase(tokens, check, true) {}

    // Reads sections, routines and statements in whatever order they come. Statements outside
    // routines are collected in Main, either from begin ... end or standing bare, so a script
    // needs no program frame at all.
    std::unique_ptr<TUnit> Run() {
        auto unit = std::make_unique<TUnit>();
        unit->Syntax = TScriptSyntax::ssPascal;
        if (IsWord(u"PROGRAM") || IsWord(u"UNIT")) {
            Next();
            ExpectIdent();
            ExpectSym(u";");
        }
        bool mainDone = false;
        while (Peek().Kind != TTok::tkEnd) {
            const TToken& t = Peek();
            if (AcceptSym(u";")) continue;
            if (IsWord(u"USES")) {
                Uses();
            } else if (IsWord(u"VAR")) {
                Next();
                Vars(unit->Globals, false);
            } else if (IsWord(u"CONST")) {
                Next();
                Vars(unit->Globals, true);
            } else if (IsWord(u"PROCEDURE") || IsWord(u"FUNCTION")) {
                auto routine = Routine();
                // A forward declaration gives null and is dropped; the routine enters the unit
                // once, with its body.
                if (routine) unit->Routines.push_back(std::move(routine));
            } else if (IsWord(u"BEGIN") && !mainDone) {
                // A top-level begin adds its statements straight to Main, without a block node.
                // Only a dot after the end marks the end of the program, after which nothing but
                // the end of the text may follow; without the dot more sections and statements can
                // come.
                Next();
                Statements(unit->Main, {u"END"});
                ExpectWord(u"END");
                if (AcceptSym(u".")) {
                    mainDone = true;
                    if (Peek().Kind != TTok::tkEnd) SyntaxError(Peek().Pos);
                }
            } else if (mainDone) {
                SyntaxError(t.Pos);
            } else {
                // Bare statements at the top level.
                unit->Main.push_back(Statement());
                if (!AcceptSym(u";") && Peek().Kind != TTok::tkEnd) SyntaxError(Peek().Pos);
            }
        }
        return unit;
    }

private:
    // Unit names are read and dropped, so a script that starts with the usual uses clause
    // compiles. A name given as a string or with an in clause asks for a file and is refused.
    void Uses() {
        Next();
        for (;;) {
            const TToken& t = Peek();
            if (t.Kind == TTok::tkString) Fail(u"Units cannot be loaded: " + t.Value.ToString(), t.Pos);
            ExpectIdent();
            while (AcceptSym(u".")) ExpectIdent();
            if (IsWord(u"IN")) Fail(u"Units cannot be loaded from files.", Peek().Pos);
            if (!AcceptSym(u",")) break;
        }
        ExpectSym(u";");
    }

    // Reads a type and puts an array's shape into decl. The answer is the name, with its dots, for
    // a plain type, and empty for an array.
    TString TypeName(TVarDecl& decl) {
        if (AcceptWord(u"ARRAY")) {
            decl.IsArray = true;
            if (AcceptSym(u"[")) {
                decl.StaticArray = true;
                decl.Low = Expression();
                ExpectSym(u"..");
                decl.High = Expression();
                if (IsSym(u",")) Fail(u"Arrays of more than one dimension are not supported.", Peek().Pos);
                ExpectSym(u"]");
            }
            ExpectWord(u"OF");
            TVarDecl element;
            // The element type is read to get past it and then forgotten, so the tree knows an
            // array by its shape alone.
            TypeName(element);
            return {};
        }
        const TToken& t = ExpectIdent();
        TString name = t.Text;
        while (AcceptSym(u".")) name += u"." + ExpectIdent().Text;
        if (AcceptSym(u"[")) {  // string[20]
            // The length in string[20] is parsed and not kept.
            Expression();
            ExpectSym(u"]");
        }
        return name;
    }

    void Vars(std::vector<TVarDecl>& out, bool constants) {
        // A section ends where a statement starts (bare statements may follow it). An untyped name
        // alone ("var s;") declares only as the section's first entry: later, "name;" is a call.
        bool first = true;
        // Looks one token past the name without consuming anything, so "x := 5;" after a var
        // section ends the section and is read as a statement.
        while (Peek().Kind == TTok::tkIdent && !IsKeyword(Peek().Text) &&
               (IsSym(u",", 1) || IsSym(u":", 1) || (constants && IsSym(u"=", 1)) ||
                (first && !constants && IsSym(u";", 1)))) {
            first = false;
            std::vector<TVarDecl> group;
            do {
                const TToken& t = ExpectIdent();
                TVarDecl d;
                d.Name = t.Text;
                d.Pos = t.Pos;
                d.IsConst = constants;
                group.push_back(std::move(d));
            } while (AcceptSym(u","));
            TString type;
            bool isArray = false, isStatic = false;
            TExprPtr low, high;
            if (AcceptSym(u":")) {
                TVarDecl shape;
                type = TypeName(shape);
                isArray = shape.IsArray;
                isStatic = shape.StaticArray;
                low = std::move(shape.Low);
                high = std::move(shape.High);
                // The bounds are owned expression trees and can be moved into one declaration
                // only, so "a, b: array[1..3] of Integer" is refused; "a, b: array of Integer" has
                // no bounds and passes.
                if (isStatic && group.size() > 1) Fail(u"Declare one static array at a time.", group[1].Pos);
            }
            TExprPtr init;
            if (AcceptSym(u"=")) {
                if (group.size() > 1) SyntaxError(Peek().Pos);
                init = Expression();
            } else if (constants) {
                // AcceptSym has just failed on the same token, so this call always throws; its use
                // is the message that "=" is missing.
                ExpectSym(u"=");
            }
            for (TVarDecl& d : group) {
                d.TypeName = type;
                d.IsArray = isArray;
                d.StaticArray = isStatic;
                if (isStatic) {
                    d.Low = std::move(low);
                    d.High = std::move(high);
                }
                out.push_back(std::move(d));
            }
            // An initial value is allowed for a group of one name only, so the declaration pushed
            // last is the one it belongs to.
            if (init) out.back().Init = std::move(init);
            ExpectSym(u";");
        }
    }

    // Words that cannot be a variable where a declaration or an operand is read. Words that only
    // continue a statement, such as THEN or DO, are not in this list; Factor tests those itself.
    static bool IsKeyword(const TString& upper) {
        static const char16_t* const kWords[] = {
            u"BEGIN", u"END",    u"VAR",  u"CONST", u"PROCEDURE", u"FUNCTION", u"USES",  u"TYPE",     u"IF",  u"WHILE",
            u"FOR",   u"REPEAT", u"CASE", u"TRY",   u"RAISE",     u"EXIT",     u"BREAK", u"CONTINUE", u"WITH"};
        for (const char16_t* w : kWords)
            if (upper == w) return true;
        return false;
    }

    // Reads a routine from its heading to the semicolon after its end; null for a forward
    // declaration. Parameter and result types are checked for their form and dropped.
    std::unique_ptr<TRoutine> Routine() {
        auto r = RoutineHeading();
        const bool isFunction = r->IsFunction;
        if (AcceptSym(u"(")) {
            if (!AcceptSym(u")")) {
                do {
                    // Set afresh for each group between semicolons: in "var a, b: Integer; c:
                    // Integer" a and b are by reference and c is by value.
                    bool byRef = false;
                    if (AcceptWord(u"VAR") || AcceptWord(u"OUT"))
                        byRef = true;
                    else
                        AcceptWord(u"CONST");
                    const size_t first = r->Params.size();
                    do {
                        const TToken& p = ExpectIdent();
                        r->Params.push_back({p.Text, p.Pos, byRef});
                    } while (AcceptSym(u","));
                    if (AcceptSym(u":")) {
                        TVarDecl ignored;
                        TypeName(ignored);
                    }
                    if (IsSym(u"=")) Fail(u"Default parameter values are not supported.", Peek().Pos);
                    (void)first;
                } while (AcceptSym(u";"));
                ExpectSym(u")");
            }
        }
        if (isFunction && AcceptSym(u":")) {
            TVarDecl ignored;
            TypeName(ignored);
        }
        ExpectSym(u";");
        if (IsWord(u"EXTERNAL")) Fail(u"External declarations are not allowed.", Peek().Pos);
        if (AcceptWord(u"FORWARD")) {
            ExpectSym(u";");
            return nullptr;
        }
        for (;;) {
            if (AcceptWord(u"VAR")) {
                Vars(r->Locals, false);
            } else if (AcceptWord(u"CONST")) {
                Vars(r->Locals, true);
            } else if (IsWord(u"PROCEDURE") || IsWord(u"FUNCTION")) {
                Fail(u"Nested routines are not supported.", Peek().Pos);
            } else {
                break;
            }
        }
        ExpectWord(u"BEGIN");
        Statements(r->Body, {u"END"});
        ExpectWord(u"END");
        ExpectSym(u";");
        return r;
    }

    // Statements separated by ";" up to one of the closing words (not consumed).
    void Statements(TBlock& block, std::initializer_list<const char16_t*> closers) {
        for (;;) {
            // Tested before each statement, so an empty body and a semicolon before the closer are
            // both fine. The closer stays unread, because the caller may have to see which one it
            // was.
            for (const char16_t* c : closers)
                if (IsWord(c)) return;
            if (Peek().Kind == TTok::tkEnd) Fail(u"'END' expected.", Peek().Pos);
            if (AcceptSym(u";")) continue;
            block.push_back(Statement());
            bool closed = false;
            for (const char16_t* c : closers)
                if (IsWord(c)) closed = true;
            // The last statement may do without its semicolon: in "a := 1; b := 2 end" the word
            // END closes the list after b := 2. Two statements with neither between them are an
            // error at the second.
            if (!closed && !AcceptSym(u";")) SyntaxError(Peek().Pos);
        }
    }

    // The body after then, do or a case label. Its terminator is left unread, so "if a then else
    // b" gives an empty Body and the caller still finds the else.
    TBlock SingleOrBlock() {
        TBlock block;
        if (IsSym(u";") || IsWord(u"END") || IsWord(u"ELSE") || IsWord(u"UNTIL") || IsWord(u"EXCEPT") ||
            IsWord(u"FINALLY"))
            return block;  // an empty statement
        block.push_back(Statement());
        return block;
    }

    // Dispatches on the first word; what is no known keyword must be an assignment or a call. The
    // semicolon after the statement is left for the caller.
    TStmtPtr Statement() {
        const TToken& t = Peek();
        TNest nest(*this, t.Pos);
        const TPos pos = t.Pos;
        if (t.Kind == TTok::tkIdent) {
            const TString& w = t.Text;
            if (w == u"BEGIN") {
                Next();
                auto s = MakeStmt(TStmtKind::skBlock, pos);
                Statements(s->Body, {u"END"});
                ExpectWord(u"END");
                return s;
            }
            if (w == u"IF") {
                Next();
                auto s = MakeStmt(TStmtKind::skIf, pos);
                s->Expr = Expression();
                ExpectWord(u"THEN");
                s->Body = SingleOrBlock();
                // An inner if is parsed completely, with its else, before control comes back here.
                // In "if a then if b then x else y" the else therefore belongs to "if b".
                if (AcceptWord(u"ELSE")) s->Else = SingleOrBlock();
                return s;
            }
            if (w == u"WHILE") {
                Next();
                auto s = MakeStmt(TStmtKind::skLoop, pos);
                s->Expr = Expression();
                ExpectWord(u"DO");
                s->Body = SingleOrBlock();
                return s;
            }
            if (w == u"REPEAT") {
                Next();
                auto s = MakeStmt(TStmtKind::skLoop, pos);
                Statements(s->Body, {u"UNTIL"});
                ExpectWord(u"UNTIL");
                s->Post = Expression();
                // Repeat tests after the body and goes on while its condition is false. While puts
                // its condition in Expr instead, which is tested before the body, so one loop node
                // serves both.
                s->PostNegate = true;
                return s;
            }
            if (w == u"FOR") {
                Next();
                auto s = MakeStmt(TStmtKind::skFor, pos);
                s->Target = NameExpr(ExpectIdent());
                ExpectSym(u":=");
                s->Expr = Expression();
                if (AcceptWord(u"DOWNTO"))
                    s->Down = true;
                else
                    ExpectWord(u"TO");
                s->Limit = Expression();
                ExpectWord(u"DO");
                s->Body = SingleOrBlock();
                return s;
            }
            if (w == u"CASE") return Case();
            if (w == u"TRY") {
                Next();
                auto s = MakeStmt(TStmtKind::skTry, pos);
                // A Pascal try has either an except or a finally part, never both; having the two
                // takes two nested try statements.
                Statements(s->Body, {u"EXCEPT", u"FINALLY"});
                if (AcceptWord(u"EXCEPT")) {
                    s->HasExcept = true;
                    if (IsWord(u"ON")) {
                        // Scripts raise no classes of their own, so the first handler takes every
                        // error; the later ones and an else are parsed and never reached.
                        bool first = true;
                        while (AcceptWord(u"ON")) {
                            // The first name may be a variable or a class. In "on E: Exception do"
                            // the colon shows E to be the variable, and the class is dropped; in
                            // "on Exception do" the name is the class, so var is cleared again.
                            TString var = ExpectIdent().Text;
                            if (AcceptSym(u":"))
                                ExpectIdent();
                            else
                                var.clear();
                            ExpectWord(u"DO");
                            TBlock body = SingleOrBlock();
                            if (first) {
                                s->ExceptVar = var;
                                s->Else = std::move(body);
                                first = false;
                            }
                            if (!AcceptSym(u";")) break;
                        }
                        if (AcceptWord(u"ELSE")) {
                            TBlock ignored;
                            Statements(ignored, {u"END"});
                        }
                    } else {
                        // For a try node Else holds the handler, as it holds the other branch for
                        // an if.
                        Statements(s->Else, {u"END"});
                    }
                } else {
                    ExpectWord(u"FINALLY");
                    s->HasFinally = true;
                    Statements(s->Finally, {u"END"});
                }
                ExpectWord(u"END");
                return s;
            }
            if (w == u"RAISE") {
                Next();
                auto s = MakeStmt(TStmtKind::skRaise, pos);
                // A raise that stands alone has a null Expr. The tokens tested are those that can
                // follow a complete statement, so an expression is not looked for there.
                if (!IsSym(u";") && !IsWord(u"END") && !IsWord(u"ELSE") && Peek().Kind != TTok::tkEnd)
                    s->Expr = Expression();
                return s;
            }
            if (w == u"BREAK" || w == u"CONTINUE" || w == u"EXIT") {
                Next();
                if (w == u"EXIT" && AcceptSym(u"(")) Fail(u"Exit with a value is not supported; assign Result.", pos);
                return MakeStmt(w == u"BREAK"      ? TStmtKind::skBreak
                                : w == u"CONTINUE" ? TStmtKind::skContinue
                                                   : TStmtKind::skExit,
                                pos);
            }
            if (w == u"WITH" || w == u"GOTO") Fail(u"'" + t.Text + u"' is not supported.", pos);
        }
        auto target = Designator();
        // No assignment sign follows: the designator itself is the statement, a call with or
        // without parentheses.
        if (AcceptSym(u":=")) {
            auto s = MakeStmt(TStmtKind::skAssign, pos);
            s->Target = std::move(target);
            s->Expr = Expression();
            return s;
        }
        if (!IsCallable(*target)) SyntaxError(pos);
        auto s = MakeStmt(TStmtKind::skExpr, pos);
        s->Expr = std::move(target);
        return s;
    }

    TStmtPtr Case() {
        const TPos pos = Next().Pos;
        auto s = MakeStmt(TStmtKind::skCase, pos);
        s->Expr = Expression();
        ExpectWord(u"OF");
        while (!IsWord(u"END") && !IsWord(u"ELSE")) {
            if (Peek().Kind == TTok::tkEnd) Fail(u"'END' expected.", Peek().Pos);
            if (AcceptSym(u";")) continue;
            TCaseBranch branch;
            do {
                TCaseLabel label;
                // A label is one value or a range: "1, 5..7:" gives two labels, the first with Low
                // 1 and a null High, the second with 5 and 7.
                label.Low = Expression();
                if (AcceptSym(u"..")) label.High = Expression();
                branch.Labels.push_back(std::move(label));
            } while (AcceptSym(u","));
            ExpectSym(u":");
            branch.Body = SingleOrBlock();
            s->Cases.push_back(std::move(branch));
            if (!IsWord(u"END") && !IsWord(u"ELSE")) ExpectSym(u";");
        }
        if (AcceptWord(u"ELSE")) Statements(s->Else, {u"END"});
        ExpectWord(u"END");
        return s;
    }

    // ---- expressions

    TExprPtr Expression() override {
        // Comparisons bind loosest in Pascal, looser than and and or. "x > 1 and y > 2" is
        // therefore read as (x > (1 and y)) > 2, and a script has to write (x > 1) and (y > 2).
        TNest nest(*this, Peek().Pos);
        auto left = Simple();
        for (;;) {
            const TOp* op = PeekOp(kComparisons);
            if (op) {
                const TPos pos = Next().Pos;
                left = Binary(*op, std::move(left), Simple(), pos);
            } else if (IsWord(u"IN")) {
                const TPos pos = Next().Pos;
                auto set = MakeExpr(TExprKind::ekSet, pos);
                set->Args.push_back(std::move(left));
                ExpectSym(u"[");
                if (!IsSym(u"]")) {
                    do {
                        set->Args.push_back(Simple());
                        // Args holds the tested value first and then pairs of low and high, with a
                        // null high for a single value: "x in [1, 3..5]" gives x, 1, null, 3, 5.
                        // The pairs must stay complete, since position is what tells the two
                        // apart.
                        set->Args.push_back(AcceptSym(u"..") ? Simple() : nullptr);
                    } while (AcceptSym(u","));
                }
                ExpectSym(u"]");
                Deepen(*set);
                left = std::move(set);
            } else {
                return left;
            }
        }
    }

    // OR and XOR stand on one level with + and -, as AND does with * in Term.
    TExprPtr Simple() {
        static constexpr TOpSpelling kAdding[] = {
            {false, u"+", TOp::opAdd}, {false, u"-", TOp::opSub}, {true, u"OR", TOp::opOr}, {true, u"XOR", TOp::opXor}};
        return Chain(kAdding, [this] { return Term(); });
    }

    TExprPtr Term() {
        static constexpr TOpSpelling kMultiplying[] = {{false, u"*", TOp::opMul},     {false, u"/", TOp::opDiv},
                                                       {true, u"DIV", TOp::opIntDiv}, {true, u"MOD", TOp::opMod},
                                                       {true, u"AND", TOp::opAnd},    {true, u"SHL", TOp::opShl},
                                                       {true, u"SHR", TOp::opShr}};
        return Chain(kMultiplying, [this] { return Factor(); });
    }

    TExprPtr Factor() {
        const TToken& t = Peek();
        TNest nest(*this, t.Pos);
        const TPos pos = t.Pos;
        if (IsWord(u"NOT")) {
            Next();
            // Applies to one factor only, so "not a = b" is (not a) = b. The minus sign below
            // works alike: in -a * b only a is negated.
            return Unary(TOp::opNot, Factor(), pos);
        }
        if (AcceptSym(u"-")) return Unary(TOp::opNeg, Factor(), pos);
        // A plus sign leaves no node; the operand stands for itself.
        if (AcceptSym(u"+")) return Factor();
        // A literal may be followed by an index or a member, as in 'abc'[2].
        if (t.Kind == TTok::tkNumber || t.Kind == TTok::tkString) return Postfix(Literal());
        if (AcceptSym(u"(")) {
            auto e = Expression();
            ExpectSym(u")");
            return Postfix(std::move(e));
        }
        if (AcceptSym(u"[")) {
            auto e = MakeExpr(TExprKind::ekArray, pos);
            if (!IsSym(u"]")) {
                do e->Args.push_back(Expression());
                while (AcceptSym(u","));
            }
            ExpectSym(u"]");
            Deepen(*e);
            // Returned without Postfix, so no index can follow an array literal directly.
            return e;
        }
        // Without this test "if then" would take THEN for a variable, and the error would turn up
        // later at a token that is not at fault.
        if (t.Kind == TTok::tkIdent && !IsKeyword(t.Text) && t.Text != u"THEN" && t.Text != u"DO" && t.Text != u"OF" &&
            t.Text != u"TO" && t.Text != u"DOWNTO" && t.Text != u"UNTIL")
            return Designator();
        if (t.Kind == TTok::tkEnd) Fail(u"Unexpected end of script.", pos);
        SyntaxError(pos);
    }
};

// ---- Basic -------------------------------------------------------------------------------------

class TBasicParser : public TParserBase {
public:
    TBasicParser(const std::vector<TToken>& tokens, const TCompileCheck& check) : TParserBase(tokens, check, false) {}

    // Sorts each line at the top level into routines, declarations and statements; what runs goes
    // into Main in the order of the text.
    std::unique_ptr<TUnit> Run() {
        auto unit = std::make_unique<TUnit>();
        unit->Syntax = TScriptSyntax::ssBasic;
        // Set for Basic only; the Pascal parser leaves it as it is.
        unit->ImplicitVariables = true;
        FUnit = unit.get();
        for (;;) {
            SkipLines();
            if (Peek().Kind == TTok::tkEnd) break;
            if (IsWord(u"SUB") || IsWord(u"FUNCTION") ||
                ((IsWord(u"PUBLIC") || IsWord(u"PRIVATE")) && (IsWord(u"SUB", 1) || IsWord(u"FUNCTION", 1)))) {
                // Public and Private are read and have no effect on a routine.
                if (IsWord(u"PUBLIC") || IsWord(u"PRIVATE")) Next();
                unit->Routines.push_back(Routine());
                continue;
            }
            if (IsWord(u"DECLARE")) Fail(u"External declarations are not allowed.", Peek().Pos);
            if (IsWord(u"IMPORTS") || IsWord(u"USES")) {
                Next();
                // The rest of the line is passed over, except that a string in it names a file and
                // is refused. The line token itself is left to SkipLines at the top of the loop.
                while (Peek().Kind != TTok::tkLine && Peek().Kind != TTok::tkEnd) {
                    if (Peek().Kind == TTok::tkString)
                        Fail(u"Units cannot be loaded: " + Peek().Value.ToString(), Peek().Pos);
                    Next();
                }
                continue;
            }
            if (IsWord(u"DIM") || IsWord(u"CONST") || IsWord(u"PUBLIC") || IsWord(u"PRIVATE")) {
                // The names go to Globals, while array sizes and initial values become statements
                // in Main, so they are evaluated in turn with the code around them.
                Declaration(unit->Globals, unit->Main);
                EndOfStatement();
                continue;
            }
            StatementLine(unit->Main);
        }
        return unit;
    }

private:
    // A colon is a line token as well, so this is also true before ":".
    bool AtLineEnd() const { return Peek().Kind == TTok::tkLine || Peek().Kind == TTok::tkEnd; }
    void SkipLines() {
        while (Peek().Kind == TTok::tkLine) Next();
    }
    void EndOfStatement() {
        // The end of the text ends a statement too; it is not consumed, so the loops that test for
        // it still see it.
        if (Peek().Kind == TTok::tkEnd) return;
        if (Peek().Kind != TTok::tkLine) SyntaxError(Peek().Pos);
        Next();
    }

    void SkipType() {
        if (AcceptWord(u"AS")) {
            AcceptWord(u"NEW");
            ExpectIdent();
            while (AcceptSym(u".")) ExpectIdent();
            if (AcceptSym(u"(")) ExpectSym(u")");
        }
    }

    // Dim a, b(10) As Integer / Const X = 5: declarations, and a Dim's array shapes as statements
    // where they stand (so a Dim inside a loop makes the array afresh).
    void Declaration(std::vector<TVarDecl>& out, TBlock& block) {
        const bool constant = IsWord(u"CONST");
        Next();
        // Next has already taken one word. For "Const X = 1" that was the Const itself; for
        // "Public Const X = 1" it was Public, and Const is still to be read.
        if (constant || IsWord(u"CONST")) {
            AcceptWord(u"CONST");
            do {
                const TToken& t = ExpectIdent();
                TVarDecl d;
                d.Name = t.Text;
                d.Pos = t.Pos;
                d.IsConst = true;
                SkipType();
                ExpectSym(u"=");
                // A constant's value stays in its declaration, where a Dim's value becomes a
                // statement in block.
                d.Init = Expression();
                out.push_back(std::move(d));
            } while (AcceptSym(u","));
            return;
        }
        AcceptWord(u"DIM");
        do {
            const TToken& t = ExpectIdent();
            TVarDecl d;
            d.Name = t.Text;
            d.Pos = t.Pos;
            if (AcceptSym(u"(")) {
                d.IsArray = true;
                if (!IsSym(u")")) {
                    // "Dim a(10)" gives a declaration and a statement that sizes the array; "Dim
                    // a()" gives the declaration alone.
                    auto s = MakeStmt(TStmtKind::skDim, t.Pos);
                    s->Target = NameExpr(t);
                    s->Expr = Expression();
                    if (IsSym(u",")) Fail(u"Arrays of more than one dimension are not supported.", Peek().Pos);
                    block.push_back(std::move(s));
                }
                ExpectSym(u")");
            }
            if (AcceptWord(u"AS")) {
                AcceptWord(u"NEW");
                d.TypeName = ExpectIdent().Text;
                while (AcceptSym(u".")) d.TypeName += u"." + ExpectIdent().Text;
            }
            if (AcceptSym(u"=")) {
                // Pushed after the sizing statement of the same name, so the array is shaped
                // before its value is assigned.
                auto s = MakeStmt(TStmtKind::skVarInit, t.Pos);
                s->Target = NameExpr(t);
                s->Expr = Expression();
                block.push_back(std::move(s));
            }
            out.push_back(std::move(d));
        } while (AcceptSym(u","));
    }

    std::unique_ptr<TRoutine> Routine() {
        auto r = RoutineHeading();
        const bool isFunction = r->IsFunction;
        // From here to the routine's end a Dim inside any block declares into this routine. The
        // routine lives on the heap, so the pointer stays good while r is moved about.
        FRoutineLocals = &r->Locals;
        if (AcceptSym(u"(")) {
            if (!AcceptSym(u")")) {
                do {
                    // Parameters are by reference in Basic unless ByVal is written, the reverse of
                    // the Pascal parser.
                    bool byRef = true;
                    if (AcceptWord(u"BYVAL"))
                        byRef = false;
                    else
                        AcceptWord(u"BYREF");
                    if (IsWord(u"OPTIONAL")) Fail(u"Optional parameters are not supported.", Peek().Pos);
                    const TToken& p = ExpectIdent();
                    if (AcceptSym(u"(")) ExpectSym(u")");
                    SkipType();
                    r->Params.push_back({p.Text, p.Pos, byRef});
                } while (AcceptSym(u","));
                ExpectSym(u")");
            }
        }
        if (isFunction) SkipType();
        if (IsWord(u"LIB")) Fail(u"External declarations are not allowed.", Peek().Pos);
        EndOfStatement();
        const char16_t* closer = isFunction ? u"FUNCTION" : u"SUB";
        for (;;) {
            SkipLines();
            if (Peek().Kind == TTok::tkEnd) Fail(u"'End " + TString(closer) + u"' expected.", Peek().Pos);
            // Both words must match, so neither an End If nor an End Sub inside a Function is
            // taken for the routine's end.
            if (IsWord(u"END") && IsWord(closer, 1)) {
                Next();
                Next();
                EndOfStatement();
                // Without this reset, a Dim in a top-level loop after the routine would still be
                // declared in the routine's locals.
                FRoutineLocals = nullptr;
                break;
            }
            if (IsWord(u"SUB") || IsWord(u"FUNCTION")) Fail(u"Nested routines are not supported.", Peek().Pos);
            if (IsWord(u"DIM") || IsWord(u"CONST")) {
                Declaration(r->Locals, r->Body);
                EndOfStatement();
                continue;
            }
            StatementLine(r->Body);
        }
        return r;
    }

    // One statement (or several after ":"), then the end of the line.
    void StatementLine(TBlock& block) {
        // In "a = 1 : b = 2" the colon ends the first statement like a line end, so the second one
        // comes through a further call.
        block.push_back(Statement());
        EndOfStatement();
    }

    // Statements up to a line starting with one of the closers (not consumed).
    void Block(TBlock& block, std::initializer_list<std::pair<const char16_t*, const char16_t*>> closers) {
        for (;;) {
            SkipLines();
            if (Peek().Kind == TTok::tkEnd) Fail(u"Unexpected end of script.", Peek().Pos);
            // A closer is one word, or two when the second is not null: {END, IF} stops at End If
            // only. Any other End is passed to Statement, which refuses it, so a wrongly closed
            // block is reported at that line.
            for (const auto& [a, b] : closers)
                if (IsWord(a) && (!b || IsWord(b, 1))) return;
            if (IsWord(u"DIM") || IsWord(u"CONST")) {
                // A Dim does not go through Statement, so it takes its own level here to be
                // counted for the depth bound and the periodic check.
                TNest nest(*this, Peek().Pos);
                Declaration(FLocalsOrGlobals(), block);
                EndOfStatement();
                continue;
            }
            StatementLine(block);
        }
    }

    // A Dim inside a loop or an If thus belongs to the whole routine, or to the globals outside
    // one; blocks have no scope of their own.
    std::vector<TVarDecl>& FLocalsOrGlobals() { return FRoutineLocals ? *FRoutineLocals : FUnit->Globals; }

    // Parses one statement and leaves the line token after it unread. Block statements read on
    // over many lines up to their own closing words.
    TStmtPtr Statement() {
        const TToken& t = Peek();
        TNest nest(*this, t.Pos);
        const TPos pos = t.Pos;
        if (t.Kind != TTok::tkIdent) SyntaxError(pos);
        const TString w = t.Text;
        if (w == u"IF") return If();
        if (w == u"FOR") {
            Next();
            if (IsWord(u"EACH")) Fail(u"For Each is not supported; use For with LBound and UBound.", pos);
            auto s = MakeStmt(TStmtKind::skFor, pos);
            s->Target = NameExpr(ExpectIdent());
            ExpectSym(u"=");
            s->Expr = Expression();
            ExpectWord(u"TO");
            s->Limit = Expression();
            if (AcceptWord(u"STEP")) s->Step = Expression();
            Block(s->Body, {{u"NEXT", nullptr}});
            ExpectWord(u"NEXT");
            // The name after Next is optional; it is read and not compared with the loop's
            // variable.
            if (Peek().Kind == TTok::tkIdent) Next();
            return s;
        }
        if (w == u"DO") {
            Next();
            auto s = MakeStmt(TStmtKind::skLoop, pos);
            // The same 2 that LoopKind gives for Do and While, so an Exit Do can be told from an
            // Exit For when loops of both kinds are nested.
            s->LoopTag = 2;
            if (AcceptWord(u"WHILE")) {
                s->Expr = Expression();
            } else if (AcceptWord(u"UNTIL")) {
                s->Expr = Expression();
                // Until is a negated While: the loop goes on while the condition is false.
                // PostNegate does the same for a condition after Loop. With no condition at all
                // Expr and Post both stay null.
                s->PreNegate = true;
            }
            Block(s->Body, {{u"LOOP", nullptr}});
            ExpectWord(u"LOOP");
            if (AcceptWord(u"WHILE")) {
                s->Post = Expression();
            } else if (AcceptWord(u"UNTIL")) {
                s->Post = Expression();
                s->PostNegate = true;
            }
            return s;
        }
        if (w == u"WHILE") {
            Next();
            auto s = MakeStmt(TStmtKind::skLoop, pos);
            s->LoopTag = 2;
            s->Expr = Expression();
            // Either ending closes the loop, Wend or End While; the code after the block finds out
            // which one stopped it.
            Block(s->Body, {{u"WEND", nullptr}, {u"END", u"WHILE"}});
            if (!AcceptWord(u"WEND")) {
                ExpectWord(u"END");
                ExpectWord(u"WHILE");
            }
            return s;
        }
        if (w == u"SELECT") return Select();
        if (w == u"TRY") {
            Next();
            auto s = MakeStmt(TStmtKind::skTry, pos);
            Block(s->Body, {{u"CATCH", nullptr}, {u"FINALLY", nullptr}, {u"END", u"TRY"}});
            if (AcceptWord(u"CATCH")) {
                s->HasExcept = true;
                if (Peek().Kind == TTok::tkIdent) Fail(u"Catch takes no variable.", Peek().Pos);
                Block(s->Else, {{u"FINALLY", nullptr}, {u"END", u"TRY"}});
            }
            if (AcceptWord(u"FINALLY")) {
                s->HasFinally = true;
                Block(s->Finally, {{u"END", u"TRY"}});
            }
            ExpectWord(u"END");
            ExpectWord(u"TRY");
            // Splitting the two keeps one rule for the tree from both parsers: a try node has a
            // handler or a finally part, not both. Since the handler lies inside the outer body,
            // the finally part covers errors raised in the handler too.
            if (s->HasExcept && s->HasFinally) {
                // Try/Catch/Finally: the catch inside, the finally around it.
                auto inner = MakeStmt(TStmtKind::skTry, pos);
                inner->HasExcept = true;
                inner->Body = std::move(s->Body);
                inner->Else = std::move(s->Else);
                s->HasExcept = false;
                // The vectors were moved from, which leaves their contents unspecified; they are
                // cleared before the inner try is put in.
                s->Body.clear();
                s->Else.clear();
                s->Body.push_back(std::move(inner));
            }
            if (!s->HasExcept && !s->HasFinally) SyntaxError(pos);
            return s;
        }
        if (w == u"THROW") {
            Next();
            auto s = MakeStmt(TStmtKind::skRaise, pos);
            // Throw alone leaves Expr null. ELSE is tested because a single-line If can go on
            // after it: If a Then Throw Else b = 1.
            if (!AtLineEnd() && !IsWord(u"ELSE")) s->Expr = Expression();
            return s;
        }
        if (w == u"EXIT") {
            Next();
            if (AcceptWord(u"SUB") || AcceptWord(u"FUNCTION")) return MakeStmt(TStmtKind::skExit, pos);
            auto s = MakeStmt(TStmtKind::skBreak, pos);
            s->LoopTag = LoopKind();
            return s;
        }
        if (w == u"CONTINUE") {
            Next();
            auto s = MakeStmt(TStmtKind::skContinue, pos);
            s->LoopTag = LoopKind();
            return s;
        }
        if (w == u"REDIM") {
            Next();
            // ReDim uses the same statement kind as a sized Dim; Preserve is what sets the two
            // apart.
            auto s = MakeStmt(TStmtKind::skDim, pos);
            s->Preserve = AcceptWord(u"PRESERVE");
            s->Target = NameExpr(ExpectIdent());
            ExpectSym(u"(");
            s->Expr = Expression();
            ExpectSym(u")");
            SkipType();
            return s;
        }
        if (w == u"CALL") {
            Next();
            auto s = MakeStmt(TStmtKind::skExpr, pos);
            // Call needs parentheses around arguments, since only a designator is read; anything
            // left on the line fails as the end of the statement is checked.
            s->Expr = Designator();
            return s;
        }
        if (w == u"SET" || w == u"LET") {
            Next();
            // Set and Let have no meaning of their own. Each repeated one takes a further nesting
            // level, so a long row of them meets the bound.
            return Statement();
        }
        // A closing word gets here only when no open block was waiting for it, as with a Next that
        // has no For.
        if (w == u"END" || w == u"NEXT" || w == u"LOOP" || w == u"WEND" || w == u"ELSE" || w == u"ELSEIF" ||
            w == u"CASE" || w == u"CATCH" || w == u"FINALLY")
            SyntaxError(pos);
        if (w == u"ON" || w == u"GOTO" || w == u"GOSUB" || w == u"WITH")
            Fail(u"'" + t.Text + u"' is not supported.", pos);
        auto target = Designator();
        // The first "=" of a statement assigns, any later one compares: a = b = c gives a the
        // result of b = c. The designator stops before "=", which is what makes this split
        // possible.
        if (AcceptSym(u"=")) {
            auto s = MakeStmt(TStmtKind::skAssign, pos);
            s->Target = std::move(target);
            s->Expr = Expression();
            return s;
        }
        // Something is left on the line and the name has no argument list yet, so what follows
        // must be the arguments. A target already written with parentheses is not taken this way.
        if (!AtLineEnd() && !IsWord(u"ELSE") &&
            (target->Kind == TExprKind::ekName || target->Kind == TExprKind::ekMember) && !target->HasArgs) {
            // Foo 1, 2: a call without parentheses.
            auto call = MakeExpr(TExprKind::ekApply, pos);
            call->HasArgs = true;
            // Mirrors Postfix: a member keeps its arguments in its own node, while a plain name is
            // wrapped in an apply node. For a member the node prepared above is thrown away.
            if (target->Kind == TExprKind::ekMember) {
                target->HasArgs = true;
                do target->Args.push_back(Expression());
                while (AcceptSym(u","));
                call = std::move(target);
            } else {
                call->Target = std::move(target);
                do call->Args.push_back(Expression());
                while (AcceptSym(u","));
            }
            auto s = MakeStmt(TStmtKind::skExpr, pos);
            s->Expr = std::move(call);
            return s;
        }
        if (!IsCallable(*target)) SyntaxError(pos);
        auto s = MakeStmt(TStmtKind::skExpr, pos);
        s->Expr = std::move(target);
        return s;
    }

    // The loop an Exit or a Continue names: 1 a For, 2 a Do or a While.
    uint8_t LoopKind() {
        if (AcceptWord(u"FOR")) return 1;
        if (AcceptWord(u"DO") || AcceptWord(u"WHILE")) return 2;
        SyntaxError(Peek().Pos);
    }

    // Statements parted by ":" on one line, as after a single-line If's Then or Else.
    void LineStatements(TBlock& block) {
        for (;;) {
            block.push_back(Statement());
            // Only a colon leads on to another statement. A real line end has an empty Text and is
            // left unread, because it ends the whole single-line If.
            if (Peek().Kind != TTok::tkLine || Peek().Text != u":") return;
            Next();
        }
    }

    TStmtPtr If() {
        // Takes the opening word without testing it, so the same code serves If and ElseIf.
        const TPos pos = Next().Pos;
        auto s = MakeStmt(TStmtKind::skIf, pos);
        s->Expr = Expression();
        ExpectWord(u"THEN");
        // Whatever follows Then on its line selects the single-line form. A colon right after Then
        // counts as a line end and selects the block form.
        if (!AtLineEnd()) {
            // The single-line form: statements after Then (and Else) up to the end of the line.
            LineStatements(s->Body);
            if (AcceptWord(u"ELSE")) LineStatements(s->Else);
            // An End If on the same line is allowed but not required: If a Then b = 1 End If. End
            // with any other word after it is an error.
            AcceptWord(u"END") && (ExpectWord(u"IF"), true);
            return s;
        }
        Block(s->Body, {{u"ELSEIF", nullptr}, {u"ELSE", nullptr}, {u"END", u"IF"}});
        if (IsWord(u"ELSEIF")) {
            // An ElseIf becomes an If inside Else. The recursion does not pass through Statement,
            // so the level is taken here; it is held until End If, which means a long chain of
            // ElseIf counts as nesting.
            TNest nest(*this, Peek().Pos);
            s->Else.push_back(If());  // consumes up to and including End If
            return s;
        }
        if (AcceptWord(u"ELSE")) {
            // "Else If" on one line is treated like ElseIf, and a single End If closes the chain.
            // With a line end after Else the next token is that line end, so an If on the
            // following line is an ordinary nested one with its own End If.
            if (IsWord(u"IF")) {
                TNest nest(*this, Peek().Pos);
                s->Else.push_back(If());
                return s;
            }
            Block(s->Else, {{u"END", u"IF"}});
        }
        ExpectWord(u"END");
        ExpectWord(u"IF");
        return s;
    }

    TStmtPtr Select() {
        const TPos pos = Next().Pos;
        ExpectWord(u"CASE");
        auto s = MakeStmt(TStmtKind::skCase, pos);
        s->Expr = Expression();
        EndOfStatement();
        SkipLines();
        while (!IsWord(u"END")) {
            ExpectWord(u"CASE");
            if (AcceptWord(u"ELSE")) {
                // Case Else comes last: the block stops at End Select only, so a further Case
                // would reach Statement and be refused.
                Block(s->Else, {{u"END", u"SELECT"}});
                break;
            }
            TCaseBranch branch;
            do {
                TCaseLabel label;
                if (AcceptWord(u"IS")) {
                    const TOp* op = PeekOp(kComparisons);
                    if (!op) SyntaxError(Peek().Pos);
                    // "Case Is >= 10" stores the operator and puts 10 in Low; "Case 1 To 5" fills
                    // Low and High; a plain value fills Low alone.
                    label.IsOp = *op;
                    Next();
                    label.Low = Expression();
                } else {
                    label.Low = Expression();
                    if (AcceptWord(u"TO")) label.High = Expression();
                }
                branch.Labels.push_back(std::move(label));
            } while (AcceptSym(u","));
            Block(branch.Body, {{u"CASE", nullptr}, {u"END", u"SELECT"}});
            s->Cases.push_back(std::move(branch));
        }
        ExpectWord(u"END");
        ExpectWord(u"SELECT");
        return s;
    }

    // ---- expressions, loosest first: Xor, Or, And, Not, comparisons, &, + -, Mod, \, * /, unary
    // minus, ^.

    TExprPtr Expression() override {
        // Level and its chains take no nesting level themselves, since they go at most twelve
        // calls deep per expression; this one covers them all.
        TNest nest(*this, Peek().Pos);
        return Level(0);
    }

    // Parses an expression of the given looseness, 0 the loosest, by asking for operands one level
    // tighter.
    TExprPtr Level(int level) {
        // The levels of left-associative binary operators; Not (3), the comparisons (4), the sign
        // (10) and ^ (11) have their own rules.
        static constexpr TOpSpelling kXor[] = {{true, u"XOR", TOp::opXor}};
        static constexpr TOpSpelling kOr[] = {{true, u"OR", TOp::opOr}};
        static constexpr TOpSpelling kAnd[] = {{true, u"AND", TOp::opAnd}};
        static constexpr TOpSpelling kConcat[] = {{false, u"&", TOp::opConcat}};
        static constexpr TOpSpelling kAdding[] = {{false, u"+", TOp::opAdd}, {false, u"-", TOp::opSub}};
        static constexpr TOpSpelling kMod[] = {{true, u"MOD", TOp::opMod}};
        static constexpr TOpSpelling kIntDiv[] = {{false, u"\\", TOp::opIntDiv}};
        static constexpr TOpSpelling kMultiplying[] = {{false, u"*", TOp::opMul}, {false, u"/", TOp::opDiv}};
        // Indexed by level. Entries 3 and 4 are empty because the switch handles them, but must
        // stay so that the later ones keep their places. The order is the precedence: 10 Mod 3 * 2
        // is 10 Mod 6 = 4, as * sits at 9 and Mod at 7.
        static constexpr std::span<const TOpSpelling> kBinaryLevels[] = {kXor,    kOr,     kAnd, {},      {},
                                                                         kConcat, kAdding, kMod, kIntDiv, kMultiplying};
        const TPos pos = Peek().Pos;
        switch (level) {
            case 3:
                // Not is looser than the comparisons here, so "Not a = b" is Not (a = b), unlike
                // in the Pascal parser.
                if (AcceptWord(u"NOT")) {
                    TNest nest(*this, pos);
                    return Unary(TOp::opNot, Level(3), pos);
                }
                return Level(4);
            case 4: {
                auto left = Chain(kComparisons, [this] { return Level(5); });
                if (IsWord(u"IS")) Fail(u"'Is' is not supported.", Peek().Pos);
                return left;
            }
            case 10:
                // The sign is looser than the power: -2 ^ 2 reads the minus first and then 2 ^ 2
                // as its operand, which gives -4.
                if (AcceptSym(u"-")) {
                    TNest nest(*this, pos);
                    return Unary(TOp::opNeg, Level(10), pos);
                }
                if (AcceptSym(u"+")) {
                    TNest nest(*this, pos);
                    return Level(10);
                }
                return Level(11);
            case 11: {
                // A chain of powers groups from the left, as every other level does: 2 ^ 3 ^ 2 is
                // 64. The right operand may carry a sign (2 ^ -1) but takes no power of its own.
                auto left = Primary();
                while (IsSym(u"^")) {
                    const TPos p = Next().Pos;
                    TNest nest(*this, p);
                    left = Binary(TOp::opPow, std::move(left), PowerOperand(), p);
                }
                return left;
            }
            default:
                return Chain(kBinaryLevels[level], [this, level] { return Level(level + 1); });
        }
    }

    // The right operand of "^": its signs, then one primary.
    TExprPtr PowerOperand() {
        // Stops after one primary, so the loop in Level picks up the next "^": 2 ^ -3 ^ 2 is (2 ^
        // -3) ^ 2, or 1/64.
        const TPos pos = Peek().Pos;
        if (AcceptSym(u"-")) {
            TNest nest(*this, pos);
            return Unary(TOp::opNeg, PowerOperand(), pos);
        }
        if (AcceptSym(u"+")) {
            TNest nest(*this, pos);
            return PowerOperand();
        }
        return Primary();
    }

    TExprPtr Primary() {
        const TToken& t = Peek();
        TNest nest(*this, t.Pos);
        const TPos pos = t.Pos;
        // Neither a literal nor a parenthesised expression takes an index or a member after it in
        // Basic; only a name goes through Postfix.
        if (t.Kind == TTok::tkNumber || t.Kind == TTok::tkString) return Literal();
        if (AcceptSym(u"(")) {
            auto e = Expression();
            ExpectSym(u")");
            return e;
        }
        if (t.Kind == TTok::tkIdent && !IsReserved(t.Text)) return Designator();
        if (t.Kind == TTok::tkEnd || t.Kind == TTok::tkLine) Fail(u"Expression expected.", pos);
        SyntaxError(pos);
    }

    // Words that end or join expressions. Taking one for a name would hide a missing operand: in
    // "If a And Then" it is THEN that must be refused.
    static bool IsReserved(const TString& w) {
        static const char16_t* const kWords[] = {u"THEN", u"TO",  u"STEP", u"ELSE", u"END",  u"AND",  u"OR",
                                                 u"XOR",  u"MOD", u"IF",   u"DIM",  u"NEXT", u"LOOP", u"WEND"};
        for (const char16_t* k : kWords)
            if (w == k) return true;
        return false;
    }

    TUnit* FUnit = nullptr;
    // Null while the parser is at the top level, where declarations go to the unit's globals.
    std::vector<TVarDecl>* FRoutineLocals = nullptr;
};

}  // namespace

namespace {

// The tokens of a text, in a buffer each thread keeps between compiles: a fresh one would take
// fresh pages from the system for every compile, which costs more than the lexing.
template <class TParser>
std::unique_ptr<TUnit> Parse(const TStringList& lines, bool basic, const TCompileCheck& check) {
    // Each parser type has its own buffer on each thread. The parser holds references into it, so
    // a check called during a compile must not start another compile of the same language on that
    // thread.
    thread_local std::vector<TToken> tokens;
    struct TRelease {
        // Runs on an error as well, so one script's texts and values are not held until the thread
        // compiles again. Capacity is kept for the next compile up to 16384 tokens; one huge
        // script does not pin its memory to the thread.
        ~TRelease() {
            tokens.clear();
            if (tokens.capacity() > 16384) tokens.shrink_to_fit();
        }
    } release;
    tokens.clear();
    // The whole text is lexed before parsing starts, so an invalid character on the last line is
    // reported ahead of a syntax error on the first.
    TLexer(lines, basic, check).Run(tokens);
    TParser parser(tokens, check);
    return parser.Run();
}

}  // namespace

// Throws TCompileError at the first error. The tree holds copies of names and values, so it does
// not depend on the token buffer or on lines after the return.
std::unique_ptr<TUnit> ParsePascal(const TStringList& lines, const TCompileCheck& check) {
    return Parse<TPascalParser>(lines, false, check);
}

std::unique_ptr<TUnit> ParseBasic(const TStringList& lines, const TCompileCheck& check) {
    return Parse<TBasicParser>(lines, true, check);
}

}  // namespace molvex::script
