#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"
#include "model/dimensions/ItemChanges.h"

namespace molvex {

class THttpCommand;
class TDimension;

// "Import Dimension": the file (or a pattern of files), the columns of the item's name, captions
// and attributes (0-based, -1 for none) and how the lines are read. Contains and Skip come as the
// client wrote them, HTML character references undecoded. No coding: each file's byte order mark
// decides.
struct TDimensionImportOptions {
    TString File{};
    bool Adjust = true;
    int32_t Attribute = -1;
    std::array<int32_t, 10> Captions{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool Clear = false;
    std::optional<TTextEncoding> Coding{};
    TString Contains{};
    bool CreateItems = true;
    TString EmptyItem{};
    char16_t FieldSeparator = u'\t';
    int32_t Headers = 0;
    bool IgnoreErrors = false;
    int32_t Item = -1;
    int32_t MaxRecords = 0;
    bool Quoted = false;
    TString Skip{};
};

// Reads items of one dimension from text files of the database's file area, one line per item:
// an item that exists takes the captions and attributes of the columns given, a new one is made
// with them. The import is all or nothing: the lines of every file are read first, and the
// dimension changes only when all of them went through (with IgnoreErrors, those that did).
// Lives for one command.
class TDimensionImport {
public:
    TDimensionImport(TDimension& dimension, const TDimensionImportOptions& options);

    // Imports every file the options name, in the order of their names, and answers "OK" with
    // the statistic lines "<file>: New", "<file>: Records" and "<file>: Errors" of each, counting
    // each file's own lines; or the error of the first file or line that failed, the dimension
    // then as it was.
    void Import(THttpCommand& command);

private:
    bool ImportFile(THttpCommand& command, const TString& path, const TString& name);
    bool ImportLine(THttpCommand& command, TStringView line, const TString& name);
    // The error lines that name the failed line: File, Line, an empty line and the line.
    bool LineFailed(THttpCommand& command, TStringView line, const TString& name) const;
    // Captions and attributes of the columns given into FCaptions and FAttributes; false with the
    // error written.
    bool ReadTexts(THttpCommand& command, TStringView line, const TString& name);

    TDimension& FDimension;
    const TDimensionImportOptions& FOptions;
    TString FContains;
    TString FSkip;
    size_t FColumns = 0;
    TItemChanges FChanges;
    // The fields of the row being read: views into it or into FFieldBuffers.
    std::vector<TStringView> FFields;
    TStringList FFieldBuffers;
    TString FNameBuffer;
    // The longest item name the server allows, read once for all lines.
    int32_t FMaxNameLength;
    std::array<TStringView, 10> FCaptions{};
    std::array<TString, 10> FCaptionBuffers{};
    TAttributeArray FAttributes;
    TStringList FStatistic;
    int64_t FLineCount = 0;
    int64_t FNewRecords = 0;
    int64_t FRecords = 0;
    int64_t FErrors = 0;
};

}  // namespace molvex
