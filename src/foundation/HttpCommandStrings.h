#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// The lines of a command's raw text, input, output and statistic. A line's name is its text
// before the first "=", its value the text after it; name lookups ignore case. A line may carry a
// reference to an object it names; the list does not own it.
class THttpCommandStrings {
public:
    size_t Count() const { return FLines.size(); }
    bool Empty() const { return FLines.empty(); }
    const TString& operator[](size_t index) const { return FLines[index]; }
    const TStringList& Lines() const { return FLines; }
    const void* Object(size_t index) const { return FObjects[index]; }

    void Add(TString line, const void* object = nullptr);
    void Insert(size_t index, TString line, const void* object = nullptr);
    void Set(size_t index, TString line);
    // The line to change in place, its object kept.
    TString& Line(size_t index) { return FLines[index]; }
    void Delete(size_t index);
    void Clear();
    // The lines, moved out; the list is left empty.
    TStringList TakeLines();
    void Assign(const TStringList& lines);
    // Room for that many lines, for a list filled with a known number of lines.
    void Reserve(size_t count);
    // Cut to count lines, or grown to them with empty lines.
    void Resize(size_t count);
    void Sort();  // by the locale's rules ignoring case, as the statistic lines are shown

    static TString NameOf(TStringView line);
    static TString ValueOf(TStringView line);
    // Index of the first line whose name equals the name ignoring case; -1 when none.
    int IndexOfName(TStringView name) const;
    // Value of the first line with that name; empty when none.
    TString ValueByName(TStringView name) const;

    // Answer lines.
    void AddTab(TStringView text);
    void Ok();
    void AddOk();
    void Error(TStringView text);
    void AddError(TStringView text);
    void Value(TStringView name, bool value, const void* object = nullptr);
    void Value(TStringView name, int32_t value, const void* object = nullptr);
    void Value(TStringView name, int64_t value, const void* object = nullptr);
    void Value(TStringView name, double value, const void* object = nullptr);
    void Value(TStringView name, TStringView value, const void* object = nullptr);
    void Value(TStringView name, const char16_t* value, const void* object = nullptr) {
        Value(name, TStringView(value), object);
    }
    void DeleteName(TStringView name);
    void DeleteUid();

private:
    TStringList FLines;
    std::vector<const void*> FObjects;
};

}  // namespace molvex
