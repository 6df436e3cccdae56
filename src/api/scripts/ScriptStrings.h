#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class TScriptBudget;

// The string list a script works with as Strings1 to Strings20: lines with name=value access,
// splitting and joining, a regular expression's groups and text files. Comparisons of lines and
// names ignore case and follow the collation; a sorted list keeps itself sorted and takes no line
// it already holds. Indexes count from 0; one out of range reads as "" and changes nothing.
//
// The lines count against the run's memory budget: a change that would pass it throws
// TScriptLimit, and the list gives its bytes back as it shrinks or ends. A text made of the lines,
// or lines made of a text, are measured before they are made, so a result too large for the
// budget is refused without being built.
//
// Work that grows faster than the lines (sorting, a regular expression's tries) asks the run's
// stop check as it goes: it throws TScriptLimit when the run is halted or out of time, and the
// lines are then as they were.
class TScriptStrings {
public:
    explicit TScriptStrings(std::shared_ptr<TScriptBudget> budget = nullptr);
    ~TScriptStrings();
    TScriptStrings(const TScriptStrings&) = delete;
    TScriptStrings& operator=(const TScriptStrings&) = delete;

    // The run's question whether it must end, throwing when it must; none asks nothing.
    void SetStopCheck(std::function<void()> check) { FStopCheck = std::move(check); }

    const TStringList& Lines() const { return FLines; }
    int32_t Count() const { return static_cast<int32_t>(FLines.size()); }

    TString Line(int32_t index) const;
    // Nothing happens in a sorted list.
    void SetLine(int32_t index, TString value);
    const TString& LineBreak() const { return FLineBreak; }
    void SetLineBreak(TString value) { FLineBreak = std::move(value); }
    bool Sorted() const { return FSorted; }
    // Setting it true sorts the list at once.
    void SetSorted(bool value);
    bool TrailingLineBreak() const { return FTrailingLineBreak; }
    void SetTrailingLineBreak(bool value) { FTrailingLineBreak = value; }
    // Every line followed by LineBreak, the last one only with TrailingLineBreak.
    TString Text() const;
    // Split at CR, LF or CR LF while LineBreak is CR LF, at LineBreak otherwise.
    void SetText(TStringView text);
    TString ValueFromIndex(int32_t index) const;
    // An empty value deletes the line; nothing happens in a sorted list.
    void SetValueFromIndex(int32_t index, TStringView value);
    TString Values(TStringView name) const;
    // Replaces the value of the first line of that name, appends name=value, or deletes the line
    // for an empty value; nothing happens in a sorted list.
    void SetValues(TStringView name, TStringView value);

    // The index of the line: its sorted place in a sorted list (the line held already when it was
    // there).
    int32_t Add(TString line);
    void Clear();
    void Delete(int32_t index);
    // Below 0 counts as 0, past the count as the count. Throws EScriptError in a sorted list.
    void Insert(int32_t index, TString line);
    int32_t IndexOf(TStringView line) const;
    int32_t IndexOfName(TStringView name) const;
    // The name part, or the whole line without "=".
    TString KeyNames(int32_t index) const;
    // The name part; "" without "=".
    TString Names(int32_t index) const;
    void Sort();

    void FromString(TStringView text, TStringView separator, bool trim, bool adjust, bool deleteEmpty);
    void FromQuotedString(TStringView text, TStringView separator, bool trim, bool adjust, bool deleteEmpty);
    // The whole first match and its groups up to the last that took part; false and no lines
    // without a match. A pattern that does not compile throws EScriptError with the reason.
    bool FromRegEx(TStringView text, TStringView pattern, TStringView options);
    // [Color].[Red],[Size].[XL] gives Color=Red and Size=XL.
    void FromAttributeString(TStringView text);
    TString ToString(TStringView separator, bool trim, bool adjust, bool deleteEmpty) const;

    // Files, by a path the caller has already confined. Without an encoding, reading takes the one
    // the file's byte-order mark names (ANSI without one) and writing takes UTF-8; writing puts the
    // mark of its encoding first. Failures change nothing: AddFromFile adds nothing, LoadFromFile
    // keeps the lines (but empties the list for a missing file), SaveToFile leaves the old file.
    void AddFromFile(TStringView path, std::optional<TTextEncoding> encoding);
    void LoadFromFile(TStringView path, std::optional<TTextEncoding> encoding);
    bool SaveToFile(TStringView path, std::optional<TTextEncoding> encoding) const;
    // The bytes SaveToFile writes.
    std::string FileBytes(std::optional<TTextEncoding> encoding) const;
    // Appends lines as they come. A sorted list ends as if Add had taken them one by one, but
    // sorts them first and merges them in at once.
    void AddLines(const TStringList& lines);

private:
    static size_t LineBytes(const TString& line) { return sizeof(TString) + line.size() * sizeof(char16_t); }
    void Charge(size_t bytes);
    void Release(size_t bytes);
    // Throws TScriptLimit when the budget has no room for that many bytes more.
    void CheckFits(size_t bytes) const;
    // Before the lines are replaced by the parts of a text split at most breaks times.
    void CheckSplit(TStringView text, size_t breaks) const;
    // The length of the lines joined by a separator, with one after the last line or not.
    size_t JoinedLength(size_t separatorLength, bool trailing) const;
    void Put(size_t index, TString line);
    void InsertAt(size_t index, TString line);
    void Erase(size_t index);
    // The place of line in the sorted list; true when an equal line is there.
    bool Find(TStringView line, size_t& index) const;
    void Assign(TStringList lines);
    void SplitText(TStringView text, TStringList& lines) const;
    // The stop check every kCheckInterval calls.
    void CheckStop(size_t& calls) const;
    // The places of the lines in their stable order by the collation.
    std::vector<size_t> SortedOrder(const TStringList& lines) const;
    bool ReadFile(TStringView path, std::optional<TTextEncoding> encoding, TStringList& lines);

    static constexpr size_t kCheckInterval = 256;

    std::shared_ptr<TScriptBudget> FBudget;
    std::function<void()> FStopCheck;
    size_t FBytes = 0;
    TStringList FLines;
    TString FLineBreak = u"\r\n";
    bool FSorted = false;
    bool FTrailingLineBreak = true;
};

}  // namespace molvex
