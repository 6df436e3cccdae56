/*
 * Splits expression text into tokens, one per call of Next, choosing by the first character after
 * white space: a letter starts a word, a digit a number, a quote a string, and the rest are
 * operators. The current token's kind, text and value stay readable until the following call.
 * Token texts are views into the source, which must therefore outlive the lexer. Lexical errors
 * return false with a message.
 */
#include "model/formulas/ExpressionLexer.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

// Includes the Unicode spaces, such as the no-break space 0xA0 and the ideographic space 0x3000,
// which text pasted from elsewhere may contain.
bool IsSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
// ASCII letters and the underscore only; an accented letter outside quotes is an invalid
// character.
bool IsLetter(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

}  // namespace

TExpressionLexer::TExpressionLexer(TStringView text) : FSource(text) {
    // A code unit 0 ends the text.
    size_t zero = FSource.find(u'\0');
    if (zero != TStringView::npos) FSource = FSource.substr(0, zero);
}

bool TExpressionLexer::Next(TString& error) {
    while (FPos < FSource.size() && IsSpace(FSource[FPos])) ++FPos;
    // Cleared first, so operators and the end of the text carry no text of the token before. Once
    // at the end, further calls give Eof again.
    FText = {};
    if (FPos >= FSource.size()) {
        FToken = TExpressionToken::Eof;
        return true;
    }
    const size_t start = FPos;
    const char16_t c = FSource[FPos];
    if (IsLetter(c)) {
        while (FPos < FSource.size() && (IsLetter(FSource[FPos]) || IsDigit(FSource[FPos]))) ++FPos;
        FText = FSource.substr(start, FPos - start);
        struct TWord {
            const char16_t* Word;
            TExpressionToken Token;
        };
        static constexpr TWord kWords[] = {{u"and", TExpressionToken::And},
                                           {u"or", TExpressionToken::Or},
                                           {u"xor", TExpressionToken::Xor},
                                           {u"not", TExpressionToken::Not}};
        FToken = TExpressionToken::Ident;
        for (const TWord& w : kWords) {
            TStringView word(w.Word);
            if (word.size() != FText.size()) continue;
            bool same = true;
            // Setting bit 0x20 turns an ASCII capital into its small letter, so "AND" matches
            // "and". Digits already have the bit and an underscore becomes 0x7F, so neither can
            // pass for a letter. The length check above keeps "order" an identifier.
            for (size_t i = 0; i < word.size() && same; ++i) same = (FText[i] | 0x20) == word[i];
            if (same) FToken = w.Token;
        }
        return true;
    }
    // A number starts with a digit: ".5" begins with a Dot token, and a leading minus is a token
    // of its own.
    if (IsDigit(c)) return ReadNumber(error);
    if (c == '\'' || c == '"') {
        // The string ends at the next quote of the same kind, and there is no escape. The other
        // kind may stand inside, as in "it's", while 'it''s' gives two string tokens.
        size_t close = FSource.find(c, FPos + 1);
        if (close == TStringView::npos) {
            error = u"Unterminated string found";
            return false;
        }
        FText = FSource.substr(FPos + 1, close - FPos - 1);
        FPos = close + 1;
        FToken = TExpressionToken::String;
        return true;
    }
    // The position moves past c before the switch, so only the two-character operators have to
    // step again.
    ++FPos;
    // 0 can stand for the end of the text, because the constructor cut the source at its first 0.
    const char16_t next = FPos < FSource.size() ? FSource[FPos] : 0;
    switch (c) {
        case '+':
            FToken = TExpressionToken::Plus;
            return true;
        case '-':
            FToken = TExpressionToken::Minus;
            return true;
        case '*':
            FToken = TExpressionToken::Star;
            return true;
        case '/':
            FToken = TExpressionToken::Slash;
            return true;
        case '=':
            FToken = TExpressionToken::Equal;
            return true;
        case '(':
            FToken = TExpressionToken::LeftParen;
            return true;
        case ')':
            FToken = TExpressionToken::RightParen;
            return true;
        case '[':
            FToken = TExpressionToken::LeftBracket;
            return true;
        case ']':
            FToken = TExpressionToken::RightBracket;
            return true;
        case '.':
            FToken = TExpressionToken::Dot;
            return true;
        case ',':
            FToken = TExpressionToken::Comma;
            return true;
        case ';':
            FToken = TExpressionToken::Semicolon;
            return true;
        // A lone exclamation mark gives the same token as <>; an equal sign after it is read as a
        // token of its own.
        case '!':
            FToken = TExpressionToken::NotEqual;
            return true;
        case '<':
            // The longer operators are tried first, so "<=" does not fall apart into Less and
            // Equal.
            if (next == '>')
                ++FPos, FToken = TExpressionToken::NotEqual;
            else if (next == '=')
                ++FPos, FToken = TExpressionToken::LessEqual;
            else
                FToken = TExpressionToken::Less;
            return true;
        case '>':
            if (next == '=')
                ++FPos, FToken = TExpressionToken::GreaterEqual;
            else
                FToken = TExpressionToken::Greater;
            return true;
        case ':':
            // A colon is valid only as part of ":=".
            if (next == '=') {
                ++FPos;
                FToken = TExpressionToken::Assign;
                return true;
            }
            error = u"Invalid operator in source (:" + (next ? TString(1, next) : TString()) + u")";
            return false;
        default:
            error = u"Invalid character in source (#" + IntToStr(c) + u")";
            return false;
    }
}

// Next calls this with FPos on a digit, so the result of the first digits() needs no check. "12"
// gives an Integer; "2.5" and "1e5" give a Float, as either a fraction or an exponent is enough.
bool TExpressionLexer::ReadNumber(TString& error) {
    const size_t start = FPos;
    auto digits = [&] {
        size_t from = FPos;
        while (FPos < FSource.size() && IsDigit(FSource[FPos])) ++FPos;
        return FPos > from;
    };
    digits();
    bool isFloat = false;
    // A dot right after the digits belongs to the number, so "1." and "1.Name" fail instead of
    // giving a Dot token.
    if (FPos < FSource.size() && FSource[FPos] == '.') {
        ++FPos;
        if (!digits()) {
            error = u"Invalid floating-point constant - expected one or more digits after \".\"";
            return false;
        }
        isFloat = true;
    }
    // Likewise an e right after the digits must begin an exponent: "2e" is an error, not a 2 and a
    // name.
    if (FPos < FSource.size() && (FSource[FPos] == 'e' || FSource[FPos] == 'E')) {
        ++FPos;
        if (FPos < FSource.size() && (FSource[FPos] == '+' || FSource[FPos] == '-')) ++FPos;
        if (!digits()) {
            error = u"Invalid floating-point constant - expected one or more digits as part of exponent";
            return false;
        }
        isFloat = true;
    }
    FText = FSource.substr(start, FPos - start);
    // The C functions need a terminated narrow string. The text holds only digits, a dot, an e and
    // a sign, so the narrowing loses nothing.
    std::string ascii(FText.begin(), FText.end());
    // strtoll sets errno only on failure, so an older ERANGE would otherwise be taken for an
    // overflow.
    errno = 0;
    if (isFloat) {
        FToken = TExpressionToken::Float;
        FFloat = std::strtod(ascii.c_str(), nullptr);
        // Only overflow is refused: 1e400 becomes infinite and fails, while a value too small for
        // a double passes as what strtod returns.
        if (std::isinf(FFloat)) {
            error = u"'" + TString(FText) + u"' is not a valid floating point value";
            return false;
        }
        return true;
    }
    FToken = TExpressionToken::Integer;
    long long v = std::strtoll(ascii.c_str(), nullptr, 10);
    // 9223372036854775807 is the largest integer accepted. The minus sign is not part of the
    // literal, so the limit is the same for negated numbers.
    if (errno == ERANGE) {
        error = u"'" + TString(FText) + u"' is not a valid integer value";
        return false;
    }
    FInteger = v;
    return true;
}

TString TExpressionLexer::TokenName(TExpressionToken token) {
    switch (token) {
        case TExpressionToken::Eof:
            return u"<eof>";
        case TExpressionToken::Ident:
            return u"<ident>";
        case TExpressionToken::Integer:
            return u"<integer>";
        case TExpressionToken::Float:
            return u"<float>";
        case TExpressionToken::String:
            return u"<string>";
        case TExpressionToken::Plus:
            return u"\"+\"";
        case TExpressionToken::Minus:
            return u"\"-\"";
        case TExpressionToken::Star:
            return u"\"*\"";
        case TExpressionToken::Slash:
            return u"\"/\"";
        case TExpressionToken::Equal:
            return u"\"=\"";
        case TExpressionToken::NotEqual:
            // Messages show this form also when the source has an exclamation mark.
            return u"\"<>\"";
        case TExpressionToken::Less:
            return u"\"<\"";
        case TExpressionToken::LessEqual:
            return u"\"<=\"";
        case TExpressionToken::Greater:
            return u"\">\"";
        case TExpressionToken::GreaterEqual:
            return u"\">=\"";
        case TExpressionToken::LeftParen:
            return u"\"(\"";
        case TExpressionToken::RightParen:
            return u"\")\"";
        case TExpressionToken::LeftBracket:
            return u"\"[\"";
        case TExpressionToken::RightBracket:
            return u"\"]\"";
        case TExpressionToken::Dot:
            return u"\".\"";
        case TExpressionToken::Comma:
            return u"\",\"";
        case TExpressionToken::Semicolon:
            return u"\";\"";
        case TExpressionToken::Assign:
            return u"\":=\"";
        case TExpressionToken::And:
            return u"\"and\"";
        case TExpressionToken::Or:
            return u"\"or\"";
        case TExpressionToken::Xor:
            return u"\"xor\"";
        case TExpressionToken::Not:
            return u"\"not\"";
    }
    // Reached only for a value outside the enumeration.
    return {};
}

}  // namespace molvex
