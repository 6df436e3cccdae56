#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace molvex {

using TSpecificationLines = std::vector<std::string>;

// The line writer of the API documents. A line is the indentation of its depth and its content;
// every member and element line ends with "," and closing an object or array takes the "," off
// the last line written, so optional members can be left out freely. Keys are given as they stand
// between the quotation marks; values as JSON text. Formatted: two blanks per depth and one after
// ":"; compact: neither, and the finished text is one line.
class TSpecificationWriter {
public:
    explicit TSpecificationWriter(bool formatted);

    bool Formatted() const { return FFormatted; }
    // The document's own lines; sections written elsewhere are appended to it with Append.
    TSpecificationLines& Main() { return FMain; }

    // "key": value,
    void Value(TSpecificationLines& lines, int depth, std::string_view key, std::string_view json) const;
    // "key": "text", with the text as a JSON string literal.
    void Text(TSpecificationLines& lines, int depth, std::string_view key, std::u16string_view text) const;
    // "key": [],
    void EmptyArray(TSpecificationLines& lines, int depth, std::string_view key) const;
    // "key": { or "key": [
    void Open(TSpecificationLines& lines, int depth, std::string_view key, char bracket) const;
    // { or [ as an element, or as the root at depth 0.
    void OpenElement(TSpecificationLines& lines, int depth, char bracket) const;
    // value, as an element.
    void Element(TSpecificationLines& lines, int depth, std::string_view json) const;
    // Takes the "," off the last line and writes the closing bracket.
    void Close(TSpecificationLines& lines, int depth, char bracket) const;
    // "key": ["a", "b"], of JSON string literals; nothing for an empty list.
    void TextArray(TSpecificationLines& lines, int depth, std::string_view key,
                   const std::vector<std::u16string>& texts) const;

    static void Append(TSpecificationLines& lines, TSpecificationLines& section);
    // The main lines joined by CR LF (formatted) or run together (compact), without the last ",".
    std::string Finish();

private:
    const std::string& Indent(int depth) const;
    std::string KeyLine(int depth, std::string_view key) const;

    bool FFormatted;
    std::string FSeparator;
    std::vector<std::string> FIndents;
    TSpecificationLines FMain;
};

}  // namespace molvex
