/*
 * Builds JSON text as a list of lines and joins them at the end. The writing methods append to a
 * list given by the caller, so sections can grow apart and be merged with Append before Finish
 * joins the main lines. Indents and separator are prepared in the constructor, which leaves the
 * line break in Finish as the one later choice by format.
 */
#include "api/description/SpecificationWriter.h"

#include <iterator>

#include "foundation/UtilJson.h"

namespace molvex {

namespace {

// The documents reach depth 10; the spare depths cost nothing.
constexpr int kIndentCount = 16;

// The cast keeps UTF-8 bytes from 0x80 up from being negative where char is signed; they would
// otherwise count as control characters.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// Compact mode stores empty indents, so Indent works alike in both modes.
TSpecificationWriter::TSpecificationWriter(bool formatted) : FFormatted(formatted), FSeparator(formatted ? " " : "") {
    for (int depth = 0; depth < kIndentCount; ++depth)
        FIndents.push_back(formatted ? std::string(static_cast<size_t>(2 * depth), ' ') : std::string());
}

// The depth must not be negative. From depth 16 on, lines are indented like depth 15, by 30
// blanks.
const std::string& TSpecificationWriter::Indent(int depth) const {
    return FIndents[static_cast<size_t>(depth < kIndentCount ? depth : kIndentCount - 1)];
}

// The key is not escaped here. At depth 1 the key "type" gives two blanks, the quoted key, a colon
// and a blank when formatted, and just the quoted key and colon when compact.
std::string TSpecificationWriter::KeyLine(int depth, std::string_view key) const {
    std::string line = Indent(depth);
    line += '"';
    line += key;
    line += "\":";
    line += FSeparator;
    return line;
}

void TSpecificationWriter::Value(TSpecificationLines& lines, int depth, std::string_view key,
                                 std::string_view json) const {
    std::string line = KeyLine(depth, key);
    line += json;
    line += ',';
    lines.push_back(std::move(line));
}

void TSpecificationWriter::Text(TSpecificationLines& lines, int depth, std::string_view key,
                                std::u16string_view text) const {
    std::string line = KeyLine(depth, key);
    JsonAppendString(line, text);
    line += ',';
    lines.push_back(std::move(line));
}

void TSpecificationWriter::EmptyArray(TSpecificationLines& lines, int depth, std::string_view key) const {
    Value(lines, depth, key, "[]");
}

void TSpecificationWriter::Open(TSpecificationLines& lines, int depth, std::string_view key, char bracket) const {
    std::string line = KeyLine(depth, key);
    line += bracket;
    lines.push_back(std::move(line));
}

void TSpecificationWriter::OpenElement(TSpecificationLines& lines, int depth, char bracket) const {
    lines.push_back(Indent(depth) + bracket);
}

void TSpecificationWriter::Element(TSpecificationLines& lines, int depth, std::string_view json) const {
    std::string line = Indent(depth);
    line += json;
    line += ',';
    lines.push_back(std::move(line));
}

void TSpecificationWriter::Close(TSpecificationLines& lines, int depth, char bracket) const {
    JsonRemoveComma(lines);
    std::string line = Indent(depth);
    line += bracket;
    line += ',';
    lines.push_back(std::move(line));
}

void TSpecificationWriter::TextArray(TSpecificationLines& lines, int depth, std::string_view key,
                                     const std::vector<std::u16string>& texts) const {
    if (texts.empty()) return;
    Open(lines, depth, key, '[');
    for (const std::u16string& text : texts) Element(lines, depth + 1, JsonString(text));
    Close(lines, depth, ']');
}

// Moved strings have no defined content, so the section is cleared. Its last comma stays, for a
// following entry or for Close to remove.
void TSpecificationWriter::Append(TSpecificationLines& lines, TSpecificationLines& section) {
    lines.insert(lines.end(), std::make_move_iterator(section.begin()), std::make_move_iterator(section.end()));
    section.clear();
}

std::string TSpecificationWriter::Finish() {
    JsonRemoveComma(FMain);
    size_t size = 0;
    // Two bytes per line allow for CR LF; compact text needs less.
    for (const std::string& line : FMain) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    const std::string_view breakText = FFormatted ? "\r\n" : "";
    for (size_t i = 0; i < FMain.size(); ++i) {
        if (i > 0) text += breakText;
        text += FMain[i];
    }
    FMain.clear();
    size_t first = 0;
    while (first < text.size() && IsBlankOrControl(text[first])) ++first;
    size_t last = text.size();
    while (last > first && IsBlankOrControl(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace molvex
