#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// The values a JSON-RPC id (and other loosely typed values) can hold; monostate is "empty".
using TJsonVariant = std::variant<std::monostate, int64_t, double, TString, bool>;

// The JSON string literal of a text. Quote, backslash and control characters are escaped, and so
// is every code unit above 127, so the literal is plain ASCII; the slash is left as it is.
std::string JsonString(TStringView text);
// Appends the literal to a buffer, for writers that build large answers.
void JsonAppendString(std::string& out, TStringView text);
std::string JsonBoolean(bool value);
std::string JsonVariant(const TJsonVariant& value);
std::string JsonParameterType(THttpCommandParameterKind kind);
std::string JsonFieldType(TFieldKind kind);
// False when the documented default has no JSON form.
bool JsonParameterDefault(THttpCommandParameterKind kind, TStringView text, std::string& json);
void JsonAddComma(std::vector<std::string>& lines);
void JsonRemoveComma(std::vector<std::string>& lines);

}  // namespace molvex
