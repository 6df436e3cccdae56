#pragma once

#include <cstdint>

#include "foundation/TypeString.h"

namespace molvex {

enum class TExpressionToken : uint8_t {
    Eof,
    Ident,
    Integer,
    Float,
    String,
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    Dot,
    Comma,
    Semicolon,
    Assign,
    And,
    Or,
    Xor,
    Not,
};

// Reads one token at a time on demand, so an expression fails at the first place it goes wrong
// rather than at a bad character further on.
class TExpressionLexer {
public:
    explicit TExpressionLexer(TStringView text);

    // Reads the next token; false with the message on a lexical error.
    bool Next(TString& error);

    TExpressionToken Token() const { return FToken; }
    // The identifier's or string's text, or a number literal as written.
    TStringView Text() const { return FText; }
    int64_t IntegerValue() const { return FInteger; }
    double FloatValue() const { return FFloat; }

    // The name that messages give a token kind.
    static TString TokenName(TExpressionToken token);

private:
    bool ReadNumber(TString& error);

    TStringView FSource;
    size_t FPos = 0;
    TExpressionToken FToken = TExpressionToken::Eof;
    TStringView FText;
    int64_t FInteger = 0;
    double FFloat = 0;
};

}  // namespace molvex
