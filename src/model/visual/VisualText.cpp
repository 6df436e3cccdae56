/*
 * Turns the written form of a visual, nested function calls with literals, into the lines that
 * describe its items. TVisualLexer first reads the whole text into a flat list of tokens, checking
 * names against VisualNames() and giving each function a new id. ParseVisualText then rebuilds the
 * nesting from the start and end tokens, links functions to their inputs by id, places them on a
 * grid if asked and writes the lines. The lines are written last, so a text that fails leaves them
 * empty and sets the error.
 */
#include "model/visual/VisualText.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/UtilString.h"
#include "model/visual/VisualRegistry.h"

namespace molvex {

namespace {

enum class TVisualValueKind : uint8_t { vvComma, vvEmpty, vvFunctionEnd, vvFunctionStart, vvNumber, vvText };

// Id is filled for function starts alone. Value holds the function's name or the literal's text.
struct TVisualValue {
    TVisualValueKind Kind;
    TString Id;
    int32_t Level = -1;
    TString Value;
};

// A function whose closing bracket is still to come. Parameters counts the arguments read so far,
// which tells whether the next one falls on an item input.
struct TVisualParseFunction {
    TString Name;
    int32_t ItemInputs = 0;
    int32_t Parameters = 0;
};

struct TVisualFunction {
    TString Name;
    TString Id;
    int32_t Level = 0;
    int32_t Row = 0;
    int32_t Column = 0;
    int32_t PositionX = 0;
    int32_t PositionY = 0;
    // In the order written: the id of a function, the text of a plain literal, or an empty string
    // for an empty argument.
    TStringList Inputs;
};

bool EmptyWord(TStringView token) {
    const TString key = StrUpperTrim(token);
    return key == u"EMPTY" || key == u"NIL" || key == u"NONE" || key == u"NOTHING";
}

// Reads the text into tokens: functions with their new ids, literals (wrapped into Number and Text
// functions where they fall on an item input), empty arguments and commas.
class TVisualLexer {
public:
    bool Read(TStringView text, TString& error, TVisualBound& bound) {
        for (size_t i = 0; i < text.size(); ++i) {
            // Checked before each character, so reading stops soon after a limit is passed instead
            // of at the end of the text.
            if (TooLarge(error, bound)) return false;
            const char16_t c = text[i];
            if (FQuoted) {
                if (c != u'"') {
                    FToken.push_back(c);
                } else if (i + 1 < text.size() && text[i + 1] == u'"') {
                    // Inside quotes a doubled quote stands for one quote character; the second is
                    // skipped here so that it does not end the text.
                    FToken.push_back(u'"');
                    ++i;
                } else {
                    // Must come before FQuoted is cleared: Flush sees by it that the token was
                    // quoted, so "12" in quotes stays a text while a bare 12 becomes a number.
                    Flush();
                    FQuoted = false;
                }
                continue;
            }
            // Outside quotes spaces vanish even within a word, so a text that needs them has to be
            // quoted.
            if (c == u' ') continue;
            if (c == u'(') {
                if (!StartFunction(error)) return false;
            } else if (c == u')') {
                if (--FDepth < 0) {
                    error = u"Invalid brackets.";
                    return false;
                }
                // The last argument has no comma after it. It is flushed before the end token and
                // before FOpen is popped, so that it still belongs to the function being closed.
                Flush();
                Add(TVisualValueKind::vvFunctionEnd, TString());
                if (!FOpen.empty()) FOpen.pop_back();
            } else if (c == u',') {
                Flush();
                Add(TVisualValueKind::vvComma, TString());
            } else if (c == u'"') {
                FQuoted = true;
            } else {
                FToken.push_back(c);
            }
        }
        Flush();
        // The last character and the flush may have added tokens since the check in the loop.
        if (TooLarge(error, bound)) return false;
        if (FDepth != 0) {
            error = u"Invalid brackets.";
            return false;
        }
        return true;
    }

    const std::vector<TVisualValue>& Tokens() const { return FTokens; }

private:
    void Add(TVisualValueKind kind, TString value, TString id = TString(), int32_t level = -1) {
        if (kind == TVisualValueKind::vvFunctionStart) ++FFunctions;
        FTokens.push_back(TVisualValue{kind, std::move(id), level, std::move(value)});
    }

    // A text nested or long past what a group may hold is not read on: its tokens would cost the
    // server what the group then refuses.
    bool TooLarge(TString& error, TVisualBound& bound) const {
        // Widened before the multiplication, so the product is computed as size_t.
        constexpr size_t kTokens = static_cast<size_t>(kVisualMaxItems) * kVisualLinesPerItem;
        if (FDepth <= kVisualMaxDepth && FFunctions <= kVisualMaxItems && FTokens.size() <= kTokens) return false;
        error = u"Visual too large.";
        // When both limits are passed, the depth is the one reported.
        bound = FDepth > kVisualMaxDepth ? kVisualDepthBound : kVisualItemsBound;
        return true;
    }

    void CountArgument() {
        if (!FOpen.empty()) ++FOpen.back().Parameters;
    }

    void Flush() {
        const bool afterComma = !FTokens.empty() && FTokens.back().Kind == TVisualValueKind::vvComma;
        const bool afterStart = !FTokens.empty() && FTokens.back().Kind == TVisualValueKind::vvFunctionStart;
        double number = 0;
        // An argument left out, or written as one of the empty words, after a comma keeps its
        // place as an Empty token. Directly after the opening bracket nothing is added, so F() has
        // no arguments, while F(a,) has two.
        if ((FToken.empty() || EmptyWord(FToken)) && (afterComma || afterStart)) {
            if (afterComma) {
                Add(TVisualValueKind::vvEmpty, u"Empty");
                CountArgument();
            }
        } else if (FQuoted) {
            Literal(TVisualValueKind::vvText, FToken);
        } else if (StrTryNumber(FToken, number)) {
            Literal(TVisualValueKind::vvNumber, FloatToStr(number));
        } else if (!FToken.empty()) {
            Literal(TVisualValueKind::vvText, FToken);
        }
        FToken.clear();
    }

    void Literal(TVisualValueKind kind, TString value) {
        // Decided before this argument is counted. With one item input, F(5,7) makes a Number
        // function of the 5 and leaves the 7 a plain value of F.
        const bool item = !FOpen.empty() && FOpen.back().Parameters < FOpen.back().ItemInputs;
        if (item)
            Add(TVisualValueKind::vvFunctionStart, kind == TVisualValueKind::vvNumber ? u"Number" : u"Text",
                NewGuidText());
        Add(kind, std::move(value));
        if (item) Add(TVisualValueKind::vvFunctionEnd, TString());
        CountArgument();
    }

    bool StartFunction(TString& error) {
        ++FDepth;
        const auto& names = VisualNames();
        const auto found = names.find(StrUpperTrim(FToken));
        if (found == names.end()) {
            error = u"Function '" + FToken + u"' is invalid.";
            return false;
        }
        // Counts the call as an argument of the enclosing function, so it must run before the new
        // function is pushed to FOpen.
        CountArgument();
        Add(TVisualValueKind::vvFunctionStart, found->second.Name, NewGuidText(), static_cast<int32_t>(FOpen.size()));
        FOpen.push_back(TVisualParseFunction{found->second.Name, found->second.ItemInputs, 0});
        FToken.clear();
        return true;
    }

    TString FToken;
    bool FQuoted = false;
    int32_t FDepth = 0;
    // The functions made so far, the Number and Text items of literals too.
    int32_t FFunctions = 0;
    std::vector<TVisualParseFunction> FOpen;
    std::vector<TVisualValue> FTokens;
};

}  // namespace

bool ParseVisualText(TStringView text, TStringList& lines, bool addPosition, bool visualPrefix, TString& error,
                     TVisualBound& bound) {
    lines.clear();
    error.clear();
    bound = TVisualBound();
    TVisualLexer lexer;
    if (!lexer.Read(text, error, bound)) return false;
    const std::vector<TVisualValue>& tokens = lexer.Tokens();
    if (tokens.empty()) return true;
    if (tokens.front().Kind != TVisualValueKind::vvFunctionStart) {
        error = u"Function not at start.";
        return false;
    }

    // Functions stand in the order they open, so a function comes before those nested in it. The
    // stack holds indexes, as references would dangle when the vector grows.
    std::vector<TVisualFunction> functions;
    std::vector<size_t> open;
    for (const TVisualValue& token : tokens) {
        switch (token.Kind) {
            case TVisualValueKind::vvFunctionStart:
                if (!open.empty()) functions[open.back()].Inputs.push_back(token.Id);
                functions.emplace_back();
                functions.back().Name = token.Value;
                functions.back().Id = token.Id;
                open.push_back(functions.size() - 1);
                // Taken from the stack and not from the token, because the functions made for
                // literals carry no level there.
                functions.back().Level = static_cast<int32_t>(open.size()) - 1;
                break;
            case TVisualValueKind::vvFunctionEnd:
                if (!open.empty()) open.pop_back();
                break;
            case TVisualValueKind::vvNumber:
            case TVisualValueKind::vvText:
                // For a wrapped literal the innermost open function is its own Number or Text,
                // which thus gets the value as its input.
                if (!open.empty()) functions[open.back()].Inputs.push_back(token.Value);
                break;
            case TVisualValueKind::vvEmpty:
                if (!open.empty()) functions[open.back()].Inputs.emplace_back();
                break;
            case TVisualValueKind::vvComma:
                break;
        }
    }

    // Rows by depth, the outermost function at the bottom; each row filled from the left.
    if (addPosition) {
        int32_t deepest = 0;
        for (const TVisualFunction& function : functions) deepest = std::max(deepest, function.Level);
        std::vector<int32_t> columns(static_cast<size_t>(deepest) + 1, 0);
        for (TVisualFunction& function : functions) {
            function.Row = deepest - function.Level;
            // Columns are counted per level in the order of the text. In F(1,2) with two item
            // inputs, F gets row 1, column 0 and so 24, 96; the two numbers share row 0 at 24, 24
            // and 168, 24.
            function.Column = columns[static_cast<size_t>(function.Level)]++;
            function.PositionX = function.Column * 144 + 24;
            function.PositionY = function.Row * 72 + 24;
        }
    }

    const TString prefix = visualPrefix ? u"VISUAL" : u"";
    // Backwards, so that an item's inputs are listed before the item that names their ids. The
    // test decrements after comparing, which lets an unsigned index stop at 0.
    for (size_t i = functions.size(); i-- > 0;) {
        const TVisualFunction& function = functions[i];
        lines.push_back(prefix + u"ITEM=" + function.Name);
        lines.push_back(prefix + u"ITEMID=" + function.Id);
        for (const TString& input : function.Inputs) lines.push_back(prefix + u"ITEMINPUT=" + input);
        if (addPosition) {
            lines.push_back(prefix + u"ITEMX=" + IntToStr(function.PositionX));
            lines.push_back(prefix + u"ITEMY=" + IntToStr(function.PositionY));
        }
    }
    return true;
}

}  // namespace molvex
