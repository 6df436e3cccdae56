/*
 * Binds two kinds of script objects to C++: a native takes its object from call.Self(), reads the
 * arguments or the property index from the call, and hands back a result, if it has one, with
 * call.Return. The command natives work on a TScriptCommand and must report a change of its input,
 * so that the run's memory count stays right. The list natives forward to TScriptStrings. Those
 * that use files first get a descriptor or a writer through ScriptFindFile or ScriptStartFile and
 * then work through it. The two Define functions at the end register the natives, many of them
 * wrapped in Lengthy.
 */
#include <algorithm>
#include <optional>
#include <variant>

#include "api/scripts/ScriptCommand.h"
#include "api/scripts/ScriptNatives.h"
#include "api/scripts/ScriptReference.h"
#include "api/scripts/ScriptStrings.h"
#include "api/scripts/Scripter.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilFileBeneath.h"
#include "foundation/UtilString.h"
#include "security/FileArea.h"
#include "security/FileAreaWriter.h"

// The two classes of the objects every run provides: TInternalCommand (Command1 to Command20)
// and TStrings (Strings1 to Strings20). Indexes count from 0.

namespace molvex {

namespace {

// ---- TInternalCommand ---------------------------------------------------------------------

TScriptCommand& CommandOf(TScriptCall& call) { return *static_cast<TScriptCommand*>(call.Self()); }

// The lines as one text, each followed by a carriage return and a line feed: measured first, and
// refused with the memory limit when the run has no room for it.
TString LinesText(TScriptCall& call, const THttpCommandStrings& lines) {
    // The lines "ab" and "" measure 2 + 2 and 0 + 2, so 6 characters, or 12 bytes, are checked
    // before the text is allocated.
    size_t length = 0;
    for (const TString& line : lines.Lines()) length += line.size() + 2;
    call.Engine().CheckFits(length * sizeof(char16_t));
    TString text;
    text.reserve(length);
    for (const TString& line : lines.Lines()) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

// Keeps two kinds of nothing apart: monostate becomes a default TScriptValue, TInternalNull the
// script's Null. The other alternatives go through a TScriptValue constructor chosen at compile
// time, so a type added to TInternalValue needs a fitting one.
TScriptValue FromInternal(const TInternalValue& value) {
    return std::visit(
        [](const auto& item) -> TScriptValue {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return TScriptValue();
            else if constexpr (std::is_same_v<T, TInternalNull>)
                return TScriptValue::Null();
            else
                return TScriptValue(item);
        },
        value);
}

void SetInputText(TScriptCall& call, TScriptCommand& command, TStringView text) {
    // At most one line per line break, measured before they are made; the lines held now give
    // their bytes back.
    const size_t breaks = static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }));
    // The measure of LineBytes with an upper bound for the number of lines: "a\r\nb" has two break
    // characters, so it counts as three TString objects and 8 bytes of text.
    const size_t bytes = (breaks + 1) * sizeof(TString) + text.size() * sizeof(char16_t);
    // Only the growth has to fit: 500 new bytes over 200 held ask for 300. With 800 held, std::min
    // makes it 0, where a plain size_t subtraction would wrap around to a huge number.
    call.Engine().CheckFits(bytes - std::min(bytes, command.InputBytes()));
    TStringList lines;
    StrSplitLines(text, lines);
    command.Input().Assign(lines);
    // Has to follow Assign, because it counts the lines that are in the input now.
    command.InputChanged();
}

void CommandGetInput(TScriptCall& call) { call.Return(TScriptValue(LinesText(call, CommandOf(call).Input()))); }
void CommandSetInput(TScriptCall& call) { SetInputText(call, CommandOf(call), call.ArgString(0)); }

void CommandAdd(TScriptCall& call) {
    TScriptCommand& command = CommandOf(call);
    THttpCommandStrings& input = command.Input();
    input.Add(call.ArgString(0));
    // Charges the line as it is stored, taken from the back of the input, so that a later recount
    // by InputChanged comes to the same sum.
    command.InputAdded(input.Lines().back());
    // The index of the new line: the first Add to an empty input returns 0.
    call.Return(TScriptValue(static_cast<int32_t>(input.Count() - 1)));
}

void CommandClear(TScriptCall& call) {
    TScriptCommand& command = CommandOf(call);
    command.Clear();
    // Clearing alone would leave the old lines charged to the budget; the recount gives their
    // bytes back.
    command.InputChanged();
}

void CommandFieldCount(TScriptCall& call) { call.Return(TScriptValue(CommandOf(call).Table().FieldCount())); }

void CommandFieldIndex(TScriptCall& call) {
    // A name the table does not have gives a negative number, the case CommandFieldValue tests
    // for.
    call.Return(TScriptValue(CommandOf(call).Table().FindFieldIndex(call.ArgString(0))));
}

void CommandFieldName(TScriptCall& call) {
    const TInternalCommandTable& table = CommandOf(call).Table();
    const int32_t index = call.ArgInteger(0);
    // With three fields, 0 to 2 are valid; -1 and 3 give an empty text. Both bounds are needed,
    // since the script may pass any integer and Fields() is indexed directly.
    call.Return(TScriptValue(index >= 0 && index < table.FieldCount() ? table.Fields()[index].Name : TString()));
}

void CommandFieldSum(TScriptCall& call) {
    call.Return(TScriptValue(CommandOf(call).Table().FieldSum(call.ArgString(0))));
}

void CommandFieldType(TScriptCall& call) {
    const TInternalCommandTable& table = CommandOf(call).Table();
    const int32_t index = call.ArgInteger(0);
    // Keeps the range rule of FieldName: an index outside the fields gives an empty text in place
    // of a type name.
    call.Return(TScriptValue(index >= 0 && index < table.FieldCount() ? FieldTypeName(table.Fields()[index].FieldType)
                                                                      : TString()));
}

void CommandFieldValue(TScriptCall& call) {
    const TInternalCommandTable& table = CommandOf(call).Table();
    const int32_t field = table.FindFieldIndex(call.ArgString(1));
    // The arguments are the record number and then the field name. An unknown field gives Null
    // without asking the table for a value; the record number is passed on as given.
    call.Return(field < 0 ? TScriptValue::Null() : FromInternal(table.GetValue(call.ArgInteger(0), field)));
}

// Joined by LinesText, so the last line ends in a line break too.
void CommandOutput(TScriptCall& call) { call.Return(TScriptValue(LinesText(call, CommandOf(call).Output()))); }

void CommandRecordCount(TScriptCall& call) { call.Return(TScriptValue(CommandOf(call).Table().RecordCount())); }

// A command may take long: the run's limits and its halt are looked at before it and after it,
// so that a loop of slow commands ends at the deadline and not thousands of calls later.
void CommandRun(TScriptCall& call) {
    call.Engine().CheckStop();
    TScriptCommand& command = CommandOf(call);
    // With a text, Run replaces the input first, just as assigning Input does; without one it
    // executes the lines already there, for example those collected with Add.
    if (call.ArgCount() == 1) SetInputText(call, command, call.ArgString(0));
    // An answer that does not fit does not throw in here: ReserveAnswer returns false and sets a
    // flag, which therefore has to be read once Run is back.
    const bool done = command.Run();
    // An answer too large for the run ends it, as any other result too large does.
    if (command.Refused()) throw TScriptLimit{TScriptStop::stMemory};
    // Stands before Return, so a run that was halted or passed its time limit during the command
    // ends here and does not go on with the result.
    call.Engine().CheckStop();
    call.Return(TScriptValue(done));
}

void CommandStatistic(TScriptCall& call) { call.Return(TScriptValue(LinesText(call, CommandOf(call).Statistic()))); }

void CommandValue(TScriptCall& call) {
    // Record number first, then field number, both passed on as given; the value found is
    // converted as in FieldValue.
    call.Return(FromInternal(CommandOf(call).Table().GetValue(call.ArgInteger(0), call.ArgInteger(1))));
}

// ---- TStrings -----------------------------------------------------------------------------

TScriptStrings& StringsOf(TScriptCall& call) { return *static_cast<TScriptStrings*>(call.Self()); }

// A missing argument gives nullopt, which leaves the choice of encoding to the method that reads
// or writes; a given name is looked up by EncodingByName. Arguments count from 0, so for index 1 a
// call with one argument has none.
std::optional<TTextEncoding> CodingArgument(TScriptCall& call, int32_t index) {
    if (call.ArgCount() <= index) return std::nullopt;
    return EncodingByName(call.ArgString(index));
}

// Returns a copy, not a reference: the callers pass literals, so fallback refers to a temporary
// that is gone at the end of their expression.
TString OptionalText(TScriptCall& call, int32_t index, const TString& fallback) {
    return call.ArgCount() > index ? call.ArgString(index) : fallback;
}

// The argument is read only when the call has it. The defaults of the script's methods thus stand
// in the natives that call this.
bool OptionalFlag(TScriptCall& call, int32_t index, bool fallback) {
    return call.ArgCount() > index ? call.ArgBoolean(index) : fallback;
}

void StringsGetLine(TScriptCall& call) { call.Return(TScriptValue(StringsOf(call).Line(call.Index(0).ToInteger()))); }
// In an indexed setter Index(0) is the index and ArgString(0) the value assigned: setting Line at
// 2 to "x" calls SetLine(2, "x").
void StringsSetLine(TScriptCall& call) { StringsOf(call).SetLine(call.Index(0).ToInteger(), call.ArgString(0)); }
void StringsGetLineBreak(TScriptCall& call) { call.Return(TScriptValue(StringsOf(call).LineBreak())); }
void StringsSetLineBreak(TScriptCall& call) { StringsOf(call).SetLineBreak(call.ArgString(0)); }
void StringsGetSorted(TScriptCall& call) { call.Return(TScriptValue(StringsOf(call).Sorted())); }
void StringsSetSorted(TScriptCall& call) { StringsOf(call).SetSorted(call.ArgBoolean(0)); }
void StringsGetText(TScriptCall& call) { call.Return(TScriptValue(StringsOf(call).Text())); }
void StringsSetText(TScriptCall& call) { StringsOf(call).SetText(call.ArgString(0)); }
void StringsGetTrailing(TScriptCall& call) { call.Return(TScriptValue(StringsOf(call).TrailingLineBreak())); }
void StringsSetTrailing(TScriptCall& call) { StringsOf(call).SetTrailingLineBreak(call.ArgBoolean(0)); }

void StringsGetValueFromIndex(TScriptCall& call) {
    call.Return(TScriptValue(StringsOf(call).ValueFromIndex(call.Index(0).ToInteger())));
}

void StringsSetValueFromIndex(TScriptCall& call) {
    StringsOf(call).SetValueFromIndex(call.Index(0).ToInteger(), call.ArgString(0));
}

// The index is a text here, the name to look up, while Line and ValueFromIndex take a number.
void StringsGetValues(TScriptCall& call) {
    call.Return(TScriptValue(StringsOf(call).Values(call.Index(0).ToString())));
}
void StringsSetValues(TScriptCall& call) { StringsOf(call).SetValues(call.Index(0).ToString(), call.ArgString(0)); }

void StringsAdd(TScriptCall& call) { call.Return(TScriptValue(StringsOf(call).Add(call.ArgString(0)))); }

// The names of the files of a directory of the file area that match the filter; names that lead
// out of the area or to files closed to the user are left out. The folder is listed through the
// descriptor it was found as.
void StringsAddDirectory(TScriptCall& call) {
    TScriptStrings& strings = StringsOf(call);
    TScripter& scripter = ScripterOf(call);
    const TString directory = call.ArgString(0);
    const TString filter = OptionalText(call, 1, u"*");
    // Done before the folder is looked up: with the flag at its default, a folder that is not
    // found leaves an empty list; with false, the old lines stay.
    if (OptionalFlag(call, 2, true)) strings.Clear();
    const bool fullPath = OptionalFlag(call, 3, true);
    const TFileArea area(ScriptDatabase(scripter));
    // Must live until FileList is done, since DescriptorPath leads to the folder through this open
    // descriptor.
    const TFileDescriptor folder = ScriptFindFile(scripter, area, directory, true);
    if (!folder) return;
    TString prefix = FileToSlash(directory);
    // "docs" becomes "docs/" and gives "docs/a.txt". An empty directory gets no slash, because
    // "/a.txt" would be an absolute name, which ScriptFilePath refuses.
    if (!prefix.empty() && !prefix.ends_with(u'/')) prefix += u'/';
    TStringList names, lines;
    FileList(names, DescriptorPath(folder.Get()), filter, true, false);
    for (const TString& name : names) {
        TString ignored;
        // Only the yes or no matters here, so the path is dropped. The files are tested one by
        // one, as a folder open to the user may hold files that are not.
        if (!ScriptFilePath(scripter, prefix + name, ignored)) continue;
        // Even the longer form is relative to the file area, so a script can hand such a line to
        // LoadFromFile as it stands. The bare name would lack its folder there.
        lines.push_back(fullPath ? prefix + name : name);
    }
    // A sorted list takes them all at once.
    strings.AddLines(lines);
}

void StringsAddFromFile(TScriptCall& call) {
    TScripter& scripter = ScripterOf(call);
    const TFileArea area(ScriptDatabase(scripter));
    // Where LoadFromFile empties the list for a file it cannot use, this leaves the lines as they
    // were.
    if (const TFileDescriptor file = ScriptFindFile(scripter, area, call.ArgString(0)))
        StringsOf(call).AddFromFile(DescriptorPath(file.Get()), CodingArgument(call, 1));
}

void StringsClear(TScriptCall& call) { StringsOf(call).Clear(); }
void StringsCount(TScriptCall& call) { call.Return(TScriptValue(StringsOf(call).Count())); }
void StringsDelete(TScriptCall& call) { StringsOf(call).Delete(call.ArgInteger(0)); }
void StringsFromAttributeString(TScriptCall& call) { StringsOf(call).FromAttributeString(call.ArgString(0)); }

void StringsFromQuotedString(TScriptCall& call) {
    // Only the first argument is required: the second defaults to a tab, the three flags to false.
    StringsOf(call).FromQuotedString(call.ArgString(0), OptionalText(call, 1, u"\t"), OptionalFlag(call, 2, false),
                                     OptionalFlag(call, 3, false), OptionalFlag(call, 4, false));
}

void StringsFromRegEx(TScriptCall& call) {
    call.Return(
        TScriptValue(StringsOf(call).FromRegEx(call.ArgString(0), call.ArgString(1), OptionalText(call, 2, u""))));
}

void StringsFromString(TScriptCall& call) {
    // The defaults are those of FromQuotedString; a change to one set makes the two methods differ
    // for calls with arguments left out.
    StringsOf(call).FromString(call.ArgString(0), OptionalText(call, 1, u"\t"), OptionalFlag(call, 2, false),
                               OptionalFlag(call, 3, false), OptionalFlag(call, 4, false));
}

void StringsIndexOf(TScriptCall& call) { call.Return(TScriptValue(StringsOf(call).IndexOf(call.ArgString(0)))); }
void StringsIndexOfName(TScriptCall& call) {
    call.Return(TScriptValue(StringsOf(call).IndexOfName(call.ArgString(0))));
}
void StringsInsert(TScriptCall& call) { StringsOf(call).Insert(call.ArgInteger(0), call.ArgString(1)); }
void StringsKeyNames(TScriptCall& call) { call.Return(TScriptValue(StringsOf(call).KeyNames(call.ArgInteger(0)))); }

// A name outside the area, or one closed to the user, reads as a missing file: an empty list.
void StringsLoadFromFile(TScriptCall& call) {
    TScripter& scripter = ScripterOf(call);
    const TFileArea area(ScriptDatabase(scripter));
    // The variable lives to the end of the if statement, which keeps the descriptor open while the
    // file is read through its path.
    if (const TFileDescriptor file = ScriptFindFile(scripter, area, call.ArgString(0)))
        StringsOf(call).LoadFromFile(DescriptorPath(file.Get()), CodingArgument(call, 1));
    else
        StringsOf(call).Clear();
}

void StringsNames(TScriptCall& call) { call.Return(TScriptValue(StringsOf(call).Names(call.ArgInteger(0)))); }

void StringsSaveToFile(TScriptCall& call) {
    TScripter& scripter = ScripterOf(call);
    const TString name = call.ArgString(0);
    const TFileArea area(ScriptDatabase(scripter), true);
    TFileAreaWriter writer;
    TString error;
    // Start, write and commit, each only when the step before succeeded. The order of the &&
    // operands also keeps FileBytes from building the whole content for a name that was refused.
    if (ScriptStartFile(scripter, area, name, writer) &&
        writer.Write(StringsOf(call).FileBytes(CodingArgument(call, 1)), error))
        ScriptCommitFile(scripter, name, writer, true);
}

void StringsSort(TScriptCall& call) { StringsOf(call).Sort(); }

void StringsToString(TScriptCall& call) {
    call.Return(TScriptValue(StringsOf(call).ToString(OptionalText(call, 0, u"\t"), OptionalFlag(call, 1, false),
                                                      OptionalFlag(call, 2, false), OptionalFlag(call, 3, false))));
}

// The same lookup as reading the Values property, offered as a method.
void StringsValue(TScriptCall& call) { call.Return(TScriptValue(StringsOf(call).Values(call.ArgString(0)))); }

}  // namespace

// Members whose work grows with the answer, the list or a file are lengthy; Run looks at the
// limits itself, before and after its command.
const TScriptClass& DefineCommandClass(TScriptLibrary& library) {
    // CommandOf casts call.Self() without a check, so its natives may be registered only for a
    // class whose objects are TScriptCommand.
    TScriptClass& command = library.DefineClass(u"TInternalCommand");
    command.DefineProperty(u"Input", 0, Lengthy<CommandGetInput>, Lengthy<CommandSetInput>);
    command.DefineMethod(u"Add", 1, 0, CommandAdd);
    command.DefineMethod(u"Clear", 0, 0, CommandClear);
    command.DefineMethod(u"FieldCount", 0, 0, CommandFieldCount);
    command.DefineMethod(u"FieldIndex", 1, 0, CommandFieldIndex);
    command.DefineMethod(u"FieldName", 1, 0, CommandFieldName);
    command.DefineMethod(u"FieldSum", 1, 0, Lengthy<CommandFieldSum>);
    command.DefineMethod(u"FieldType", 1, 0, CommandFieldType);
    command.DefineMethod(u"FieldValue", 2, 0, CommandFieldValue);
    command.DefineMethod(u"Output", 0, 0, Lengthy<CommandOutput>);
    command.DefineMethod(u"RecordCount", 0, 0, CommandRecordCount);
    // The numbers are the most arguments a call may have and how many of them may be left out: Run
    // takes one or none, which is why CommandRun looks at ArgCount.
    command.DefineMethod(u"Run", 1, 1, CommandRun);
    command.DefineMethod(u"Statistic", 0, 0, Lengthy<CommandStatistic>);
    command.DefineMethod(u"Value", 2, 0, CommandValue);
    return command;
}

const TScriptClass& DefineStringsClass(TScriptLibrary& library) {
    // StringsOf casts without a check as well, so these natives need objects that are
    // TScriptStrings.
    TScriptClass& strings = library.DefineClass(u"TStrings");
    // For a property the number counts its indexes: 1 for Line, ValueFromIndex and Values, whose
    // natives read call.Index(0), and 0 for the others.
    strings.DefineProperty(u"Line", 1, StringsGetLine, StringsSetLine);
    strings.DefineProperty(u"LineBreak", 0, StringsGetLineBreak, StringsSetLineBreak);
    strings.DefineProperty(u"Sorted", 0, StringsGetSorted, Lengthy<StringsSetSorted>);
    strings.DefineProperty(u"Text", 0, Lengthy<StringsGetText>, Lengthy<StringsSetText>);
    strings.DefineProperty(u"TrailingLineBreak", 0, StringsGetTrailing, StringsSetTrailing);
    strings.DefineProperty(u"ValueFromIndex", 1, StringsGetValueFromIndex, StringsSetValueFromIndex);
    strings.DefineProperty(u"Values", 1, Lengthy<StringsGetValues>, Lengthy<StringsSetValues>);
    strings.DefineMethod(u"Add", 1, 0, Lengthy<StringsAdd>);
    // One to four arguments: the directory is required, the other three have their defaults in
    // StringsAddDirectory. Change the numbers here and the defaults there together, or the native
    // may read an argument that the call does not have.
    strings.DefineMethod(u"AddDirectory", 4, 3, Lengthy<StringsAddDirectory>);
    strings.DefineMethod(u"AddFromFile", 2, 1, Lengthy<StringsAddFromFile>);
    strings.DefineMethod(u"Clear", 0, 0, StringsClear);
    strings.DefineMethod(u"Count", 0, 0, StringsCount);
    strings.DefineMethod(u"Delete", 1, 0, Lengthy<StringsDelete>);
    strings.DefineMethod(u"FromAttributeString", 1, 0, Lengthy<StringsFromAttributeString>);
    strings.DefineMethod(u"FromQuotedString", 5, 4, Lengthy<StringsFromQuotedString>);
    strings.DefineMethod(u"FromRegEx", 3, 1, Lengthy<StringsFromRegEx>);
    strings.DefineMethod(u"FromString", 5, 4, Lengthy<StringsFromString>);
    strings.DefineMethod(u"IndexOf", 1, 0, Lengthy<StringsIndexOf>);
    strings.DefineMethod(u"IndexOfName", 1, 0, Lengthy<StringsIndexOfName>);
    strings.DefineMethod(u"Insert", 2, 0, Lengthy<StringsInsert>);
    strings.DefineMethod(u"KeyNames", 1, 0, StringsKeyNames);
    strings.DefineMethod(u"LoadFromFile", 2, 1, Lengthy<StringsLoadFromFile>);
    strings.DefineMethod(u"Names", 1, 0, StringsNames);
    strings.DefineMethod(u"SaveToFile", 2, 1, Lengthy<StringsSaveToFile>);
    strings.DefineMethod(u"Sort", 0, 0, Lengthy<StringsSort>);
    strings.DefineMethod(u"ToString", 5, 5, Lengthy<StringsToString>);
    strings.DefineMethod(u"Value", 1, 0, Lengthy<StringsValue>);
    return strings;
}

}  // namespace molvex
