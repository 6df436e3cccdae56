#include "api/scripts/ScriptReference.h"

#include "command/DataCommand.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr char16_t kShowScriptCommandsFailure[] = u"9CF0BA69-C5C8-42A4-B627-EA386C958244";

struct TRowText {
    const char16_t* Name;
    const char16_t* Kind;
    const char16_t* Syntax;
    const char16_t* ResultType;
    const char16_t* Description;
};

void AddGroup(std::vector<TScriptReferenceRow>& rows, const char16_t* group, std::initializer_list<TRowText> texts) {
    for (const TRowText& text : texts) {
        const bool property = TStringView(text.Kind) == u"Property";
        rows.push_back(
            {text.Name, text.Kind, text.Syntax, property ? u"Get/Set" : u"", text.ResultType, text.Description, group});
    }
}

constexpr const char16_t* F = u"Function";
constexpr const char16_t* P = u"Procedure";
constexpr const char16_t* R = u"Property";
constexpr const char16_t* C = u"Constant";

std::vector<TScriptReferenceRow> BuildRows() {
    std::vector<TScriptReferenceRow> rows;
    AddGroup(
        rows, u"Chars",
        {
            {u"Chr", F, u"Chr(Byte)", u"String", u"Returns the character of the code 'Byte'."},
            {u"CompareStr", F, u"CompareStr(String1, String2, <IgnoreCase>)", u"Integer",
             u"Compares two strings. The return value is less than '0' if 'String1' < 'String2', '0' if "
             u"'String1' = 'String2', or greater than '0' if 'String1' > 'String2'. 'IgnoreCase' is an optional "
             u"paramater. If it is true, the strings are compared without case-sensitivity. The default value "
             u"is false."},
            {u"CompareText", F, u"CompareText(String1, String2)", u"Integer",
             u"Compares two strings without case-sensitivity. The return value is less than '0' if 'String1' < "
             u"'String2', '0' if both are equal, or greater than '0' if 'String1' > 'String2'."},
            {u"Concat", F, u"Concat(String1, String2)", u"String", u"Joins two strings."},
            {u"Copy", F, u"Copy(String ,Index, Count)", u"String",
             u"Returns 'Count' characters of 'String', beginning at 'Index'. The first character has the index "
             u"'1'."},
            {u"Delete", F, u"Delete(String, Index, Count)", u"String",
             u"Returns 'String' without the 'Count' characters beginning at 'Index'. If 'Index' is outside the "
             u"string, it is returned unchanged."},
            {u"ExtractItem", F, u"ExtractItem(String)", u"String",
             u"Returns the part after the first '='. If there is no '=', the whole string is returned."},
            {u"ExtractName", F, u"ExtractName(String)", u"String",
             u"Returns the part before the first '='. If there is no '=', the whole string is returned."},
            {u"ExtractValue", F, u"ExtractValue(String)", u"String",
             u"Returns the part after the first '='. If there is no '=', an empty string is returned."},
            {u"FindAttribute", F, u"FindAttribute(String, Name)", u"String",
             u"Returns the value of the attribute 'Name' in an attribute string like '[Color].[Red],[Size].[XL]'. "
             u"If the attribute is not found, an empty string is returned."},
            {u"Insert", F, u"Insert(Source, Destination, Index)", u"String",
             u"Inserts 'Source' into 'Destination' before the position 'Index' and returns the result."},
            {u"Length", F, u"Length(String or Array)", u"Integer",
             u"Returns the number of characters of a string or the number of elements of an array."},
            {u"LowerCase", F, u"LowerCase(String)", u"String", u"Converts a string to lower case."},
            {u"Pos", F, u"Pos(Substring, String)", u"Integer",
             u"Returns the position of 'Substring' in 'String' with case-sensitivity. If it is not found, '0' "
             u"is returned."},
            {u"StrIn", F, u"StrIn(String, Check1, <Check2>...)", u"Boolean",
             u"Check if a string is equal to one ore more check strings."},
            {u"StrReplace", F, u"StrReplace(String, Old, New)", u"String",
             u"Replaces every occurrence of 'Old' in 'String' by 'New', without case-sensitivity."},
            {u"Trim", F, u"Trim(String)", u"String", u"Removes blanks and control characters at both ends."},
            {u"TrimLeft", F, u"TrimLeft(String)", u"String",
             u"Removes blanks and control characters at the beginning."},
            {u"TrimRight", F, u"TrimRight(String)", u"String", u"Removes blanks and control characters at the end."},
            {u"UpperCase", F, u"UpperCase(String)", u"String", u"Converts a string to upper case."},
        });
    AddGroup(
        rows, u"Class: Command",
        {
            {u".Add", P, u".Add(String)", u"", u"Adds a line to the input of the command."},
            {u".Clear", P, u".Clear", u"", u"Clears the input, the output, the statistic and the result."},
            {u".FieldCount", F, u".FieldCount", u"Integer", u"Returns the number of result fields."},
            {u".FieldIndex", F, u".FieldIndex(FieldName)", u"Integer",
             u"Returns the index of a result field. If the field name is invalid, '-1' is returned."},
            {u".FieldName", F, u".FieldName(FieldIndex)", u"String",
             u"Returns the name of a result field. If the index is out of range, an empty string is returned."},
            {u".FieldSum", F, u".FieldSum(FieldIndex)", u"String",
             u"Returns the sum of a number field over all records. For other fields, '0' is returned."},
            {u".FieldType", F, u".FieldType(Index)", u"String",
             u"Returns the type of a result field: 'None', 'Boolean', 'Double', 'Int64', 'Integer' or 'String'."},
            {u".FieldValue", F, u".FieldValue(RecordIndex, FieldName)", u"Variant",
             u"Returns the a value of the specified record index and field name. If the record index is out of "
             u"range or the field name is invalid, null is returned. The index is '0' based. To process many "
             u"records, it is more efficient to use '.Value'."},
            {u".Input", R, u".Input", u"String", u"Gets or sets the input lines of the command as one text."},
            {u".Output", F, u".Output", u"String", u"Returns the output lines of the command as one text."},
            {u".RecordCount", F, u".RecordCount", u"Integer", u"Returns the number of result records."},
            {u".Run", F, u".Run(<Input>)", u"Boolean",
             u"Runs the command. Optionally the can can be specified in the 'Input' parameter. If the command "
             u"runs successful, 'True' is returned."},
            {u".Statistic", F, u".Statistic", u"String", u"Returns the statistic lines of the command as one text."},
            {u".Value", F, u".Value(RecordIndex, FieldIndex)", u"Variant",
             u"Returns the value of the specified record and field index. If an index is out of range, null is "
             u"returned. Both indexes are '0' based."},
        });
    AddGroup(
        rows, u"Class: Strings",
        {
            {u".Add", F, u".Add(String)", u"Integer", u"Adds a string and returns its index."},
            {u".AddDirectory", P, u".AddDirectory(Directory, <Filter>, <Clear>, <FullPath>)", u"",
             u"Adds the files from a directory. There are three optionals parameters. 'Filter' checks the file "
             u"extension, the default value is '*.*' on a Windows Server and '*' on Linux. 'Clear' deletes all "
             u"strings before load, the default value is 'True'. 'FullPath' adds the path to every file, the "
             u"default value is 'True'."},
            {u".AddFromFile", P, u".AddFromFile(File, <Coding>)", u"",
             u"Adds the lines of a text file. 'Coding' is optional; by default the byte order mark of the file "
             u"decides."},
            {u".Clear", P, u".Clear", u"", u"Deletes all strings."},
            {u".Count", F, u".Count", u"Integer", u"Returns the number of strings."},
            {u".Delete", P, u".Delete(Index)", u"", u"Deletes the string at 'Index'. The index is '0' based."},
            {u".FromAttributeString", P, u".FromAttributeString(String)", u"",
             u"Replaces the strings by the entries of an attribute string like '[Color].[Red],[Size].[XL]', as "
             u"'Name=Value' lines."},
            {u".FromQuotedString", P, u".FromQuotedString(String, <Separator>, <Trim>, <Adjust>, <DeleteEmpty>)", u"",
             u"Splits 'String' into strings, separators inside double quotes do not count. The default "
             u"'Separator' is a tab. 'Trim' trims every part, 'Adjust' removes control characters and "
             u"'DeleteEmpty' skips empty parts; their default value is 'False'."},
            {u".FromRegEx", F, u".FromRegEx(String, RegEx, <Options>)", u"Boolean",
             u"Perl compatible regular expressions. 'String' is converted with 'RegEx' into groups. The possible "
             u"options are 'Anchored', 'CaseLess', 'Extended' 'MultiLine', 'NoAutoCapture', 'SingleLine' and "
             u"'UnGreedy'. If no options set, 'MultiLine,SingleLine,Extended' is used. If RegEx execution was "
             u"succesfull, 'True' is returned."},
            {u".FromString", P, u".FromString(String, <Separator>, <Trim>, <Adjust>, <DeleteEmpty>)", u"",
             u"Splits 'String' into strings. The default 'Separator' is a tab. 'Trim' trims every part, 'Adjust' "
             u"removes control characters and 'DeleteEmpty' skips empty parts; their default value is 'False'."},
            {u".IndexOf", F, u".IndexOf(String)", u"Integer",
             u"Returns the index of a string without case-sensitivity. If it is not found, '-1' is returned."},
            {u".IndexOfName", F, u".IndexOfName(Name)", u"Integer",
             u"Returns the index of the first 'Name=Value' string with the name. If it is not found, '-1' is "
             u"returned."},
            {u".Insert", P, u".Insert(Index, String)", u"",
             u"Inserts a string before 'Index'. It is not allowed on a sorted list."},
            {u".KeyNames", F, u".KeyNames(Index)", u"String",
             u"Returns the name part of the string at 'Index', or the whole string if it has no '='."},
            {u".Line", R, u".Line[Index]", u"String", u"Gets or sets the string at 'Index'. The index is '0' based."},
            {u".LineBreak", R, u".LineBreak", u"String",
             u"Gets or sets the line break of 'Text' and 'SaveToFile'. The default value is carriage return and "
             u"line feed."},
            {u".LoadFromFile", P, u".LoadFromFile(File, <Coding>)", u"",
             u"Replaces the strings by the lines of a text file. 'Coding' is optional; by default the byte order "
             u"mark of the file decides."},
            {u".Names", F, u".Names(Index)", u"String",
             u"Returns the name part of the string at 'Index'. If it has no '=', an empty string is returned."},
            {u".SaveToFile", P, u".SaveToFile(File, <Coding>)", u"",
             u"Saves the strings to a text file. 'Coding' is optional, the default value is 'Utf8'."},
            {u".Sort", P, u".Sort", u"", u"Sorts the strings without case-sensitivity."},
            {u".Sorted", R, u".Sorted", u"Boolean",
             u"Gets or sets if the list is sorted. A sorted list ignores strings it already holds."},
            {u".Text", R, u".Text", u"String", u"Gets or sets all strings as one text."},
            {u".ToString", F, u".ToString(<Separator>, <Trim> ,<Adjust>, <DeleteEmpty>)", u"String",
             u"Joins the strings into one text. The default 'Separator' is a tab. 'Trim', 'Adjust' and "
             u"'DeleteEmpty' work as in 'FromString'."},
            {u".TrailingLineBreak", R, u".TrailingLineBreak", u"Boolean",
             u"Gets or sets if 'Text' ends with a line break. The default value is 'True'."},
            {u".Value", F, u".Value(Name)", u"String",
             u"Returns the value of the first 'Name=Value' string with the name. If it is not found, an empty "
             u"string is returned."},
            {u".Values", R, u".Values[Name]", u"String",
             u"Gets or sets the value of a 'Name=Value' string. Setting an empty value deletes the string."},
            {u".ValueFromIndex", R, u".ValueFromIndex[Index]", u"String",
             u"Gets or sets the value part of the string at 'Index'."},
        });
    AddGroup(rows, u"Constants and Variables",
             {
                 {u"DoubleQuote", C, u"DoubleQuote", u"String", u"Double quote character (#34)."},
                 {u"NewLine", C, u"NewLine", u"String", u"New line character (#10)."},
                 {u"PathDelim", C, u"PathDelim", u"String", u"Path delimiter, '\\' on Windows and '/' on Linux."},
                 {u"Quote", C, u"Quote", u"String", u"Quote character (#39)."},
                 {u"Tab", C, u"Tab", u"String", u"Tab character (#9)."},
             });
    AddGroup(rows, u"Conversion",
             {
                 {u"DateTimeToStr", F, u"DateTimeToStr(DateTime)", u"String",
                  u"Converts a date and time to a string 'YYYY-MM-DD HH:NN:SS'. At midnight, the time is left out."},
                 {u"DateToStr", F, u"DateToStr(Date)", u"String", u"Converts a date to a string 'YYYY-MM-DD'."},
                 {u"FloatToStr", F, u"FloatToStr(Number)", u"String",
                  u"Converts a number to a string with up to 15 significant digits and '.' as decimal separator."},
                 {u"FormatDateTime", F, u"FormatDateTime(Format, DateTime)", u"String",
                  u"Formats a date and time, for example with 'DD.MM.YYYY HH:NN:SS'."},
                 {u"FormatFloat", F, u"FormatFloat(Format, Number)", u"String",
                  u"Formats a number, for example with '#,##0.00'."},
                 {u"IntToHex", F, u"IntToHex(Integer, Digits)", u"String",
                  u"Converts an integer to a hexadecimal string with at least 'Digits' digits."},
                 {u"IntToStr", F, u"IntToStr(Integer)", u"String", u"Converts an integer to a string."},
                 {u"StrToDate", F, u"StrToDate(String)", u"Date", u"Converts a string 'YYYY-MM-DD' to a date."},
                 {u"StrToDateTime", F, u"StrToDateTime(String)", u"DateTime",
                  u"Converts a string 'YYYY-MM-DD HH:NN:SS' to a date and time."},
                 {u"StrToFloat", F, u"StrToFloat(String)", u"Float",
                  u"Converts a string to a number. The decimal separator is '.'."},
                 {u"StrToInt", F, u"StrToInt(String)", u"Integer",
                  u"Converts a string to an integer. An invalid integer raises an error."},
                 {u"StrToIntDef", F, u"StrToIntDef(String, DefaultInteger)", u"Integer",
                  u"Converts a string to an integer. If the string is no valid integer, 'DefaultInteger' is "
                  u"returned."},
                 {u"StrToTime", F, u"StrToTime(String)", u"DateTime", u"Converts a string 'HH:NN:SS' to a time."},
                 {u"TimeToStr", F, u"TimeToStr(DateTime)", u"DateTime", u"Converts a time to a string 'HH:NN:SS'."},
                 {u"VarIsNull", F, u"VarIsNull(Variant)", u"Boolean", u"Returns 'True' if the value is null."},
                 {u"VarToStr", F, u"VarToStr(Variant)", u"String",
                  u"Converts a value to a string. Null becomes an empty string."},
             });
    AddGroup(rows, u"Database",
             {
                 {u"DatabaseVariable", F, u"DatabaseVariable(Variable)", u"String",
                  u"Returns the value of a database variable. If the variable is not found, an empty string is "
                  u"returned."},
             });
    AddGroup(
        rows, u"Date and Time",
        {
            {u"Date", F, u"Date", u"Date", u"Returns the current date."},
            {u"DayOfWeek", F, u"DayOfWeek(DateTime)", u"Integer",
             u"Returns the day of the week, '1' for Monday to '7' for Sunday."},
            {u"DaysBetween", F, u"DaysBetween(Start, End)", u"Integer",
             u"Returns the number of whole days between two dates."},
            {u"DaySpan", F, u"DaySpan(DateTime,DateTime)", u"Float",
             u"Returns the number of days between two dates, with fractions."},
            {u"DecodeDate", P, u"DecodeDate(DateTime, Year, Month, Day)", u"",
             u"Splits a date into 'Year', 'Month' and 'Day'."},
            {u"DecodeDateTime", F, u"DecodeDateTime(DateTime, Year, Month, Day, Hour, Minute, Second, Millisecond)",
             u"", u"Splits a date and time into its parts."},
            {u"DecodeTime", F, u"DecodeTime(DateTime, Hour, Minute, Second, Millisecond)", u"",
             u"Splits a time into 'Hour', 'Minute', 'Second' and 'Millisecond'."},
            {u"EncodeDate", F, u"EncodeDate(Year, Month, Day)", u"Date",
             u"Returns the date of 'Year', 'Month' and 'Day'. Invalid values raise an error."},
            {u"EncodeDateTime", F, u"EncodeDate(Year, Month, Day, Hour, Minute, Second, Millisecond)", u"Date",
             u"Returns the date and time of its parts. Invalid values raise an error."},
            {u"EncodeTime", F, u"EncodeTime(Hour, Minute, Second, Millisecond)", u"DateTime",
             u"Returns the time of its parts. Invalid values raise an error."},
            {u"EndOfMonth", F, u"EndOfMonth(Year, Month)", u"DateTime", u"Returns the last day of a month."},
            {u"HoursBetween", F, u"HoursBetween(Start, End)", u"Integer",
             u"Returns the number of whole hours between two date and time values."},
            {u"IncDay", F, u"IncDay(DateTime, Days)", u"DateTime", u"Adds a number of days."},
            {u"IncHour", F, u"IncHour(DateTime, Hours)", u"DateTime", u"Adds a number of hours."},
            {u"IncMillisecond", F, u"IncMillisecond(DateTime, Milliseconds)", u"DateTime",
             u"Adds a number of milliseconds."},
            {u"IncMinute", F, u"IncMinute(DateTime, Minutes)", u"DateTime", u"Adds a number of minutes."},
            {u"IncMonth", F, u"IncMonth(DateTime, Months)", u"DateTime",
             u"Adds a number of months. A day beyond the end of the month becomes its last day."},
            {u"IncSecond", F, u"IncSecond(DateTime, Seconds)", u"DateTime", u"Adds a number of seconds."},
            {u"IncWeek", F, u"IncWeek(DateTime, Weeks)", u"DateTime", u"Adds a number of weeks."},
            {u"IncYear", F, u"IncYear(DateTime, Years)", u"DateTime", u"Adds a number of years."},
            {u"IsLeapYear", F, u"IsLeapYear(Year)", u"Boolean", u"Returns 'True' for a leap year."},
            {u"MillisecondsBetween", F, u"MillisecondsBetween(Start, End)", u"Integer",
             u"Returns the number of milliseconds between two date and time values."},
            {u"MinutesBetween", F, u"MinutesBetween(Start, End)", u"Integer",
             u"Returns the number of whole minutes between two date and time values."},
            {u"MonthsBetween", F, u"MonthsBetween(Start, End)", u"Integer",
             u"Returns the number of whole months between two dates, a month being 30.4375 days."},
            {u"Now", F, u"Now", u"DateTime", u"Returns the current date and time."},
            {u"SecondsBetween", F, u"SecondsBetween(Start, End)", u"Int64",
             u"Returns the number of whole seconds between two date and time values."},
            {u"Time", F, u"Time", u"DateTime", u"Desc"},
            {u"WeeksBetween", F, u"WeeksBetween(Start, End)", u"Integer",
             u"Returns the number of whole weeks between two dates."},
            {u"YearsBetween", F, u"YearsBetween(Start, End)", u"Integer",
             u"Returns the number of whole years between two dates, a year being 365.25 days."},
        });
    for (int i = 1; i <= 20; ++i) {
        static const TString kNames[20] = {u"Command1",  u"Command2",  u"Command3",  u"Command4",  u"Command5",
                                           u"Command6",  u"Command7",  u"Command8",  u"Command9",  u"Command10",
                                           u"Command11", u"Command12", u"Command13", u"Command14", u"Command15",
                                           u"Command16", u"Command17", u"Command18", u"Command19", u"Command20"};
        rows.push_back({kNames[i - 1].c_str(), u"Object", kNames[i - 1], u"", u"Object",
                        u"Default command, created with the script.", u"Default Commands"});
    }
    for (int i = 1; i <= 20; ++i) {
        static const TString kNames[20] = {u"Strings1",  u"Strings2",  u"Strings3",  u"Strings4",  u"Strings5",
                                           u"Strings6",  u"Strings7",  u"Strings8",  u"Strings9",  u"Strings10",
                                           u"Strings11", u"Strings12", u"Strings13", u"Strings14", u"Strings15",
                                           u"Strings16", u"Strings17", u"Strings18", u"Strings19", u"Strings20"};
        rows.push_back({kNames[i - 1].c_str(), u"Object", kNames[i - 1], u"", u"Object",
                        u"Default string, created with the script.", u"Default Strings"});
    }
    AddGroup(rows, u"File",
             {
                 {u"CopyDirectory", F, u"CopyDirectory(Source, Destination)", u"Boolean",
                  u"Copies a directory with all files and sub-directories. An existing 'Destination' is replaced. If "
                  u"the copy was successful, 'True' is returned."},
                 {u"CopyFile", F, u"CopyFile(Source, Destination, <Overwrite>)", u"Boolean",
                  u"Copies a file. 'Overwrite' is optional, the default value is 'False'. If the copy was successful, "
                  u"'True' is returned."},
                 {u"DeleteFile", F, u"DeleteFile(File)", u"Boolean",
                  u"Deletes a file. If it was deleted, 'True' is returned."},
                 {u"FileExists", F, u"FileExists(File)", u"Boolean", u"Returns 'True' if the file exists."},
                 {u"MoveFile", F, u"MoveFile(Source, Destination, <Delete>)", u"Boolean",
                  u"Moves a file. 'Delete' is optional and allows to replace an existing 'Destination', the default "
                  u"value is 'False'. If the move was successful, 'True' is returned."},
                 {u"RenameFile", F, u"RenameFile(Old, New)", u"Boolean",
                  u"Renames a file or directory. An existing 'New' is not replaced. If the rename was successful, "
                  u"'True' is returned."},
             });
    AddGroup(rows, u"Input/Output",
             {
                 {u"AddOutput", F, u"AddOutput", u"Integer",
                  u"Adds an output record and returns its index. Number fields are '0' and string fields empty."},
                 {u"ClearOutput", P, u"ClearOutput", u"", u"Deletes all output records and fields."},
                 {u"GetInput", F, u"GetInput(Field)", u"Variant",
                  u"Gets the value of an input field with case-sensitivity. If it is not found, null is returned."},
                 {u"GetOutput", F, u"GetOutput(Field, <Record>)", u"Variant",
                  u"Gets the value of an output field. The output fields are defined for the script. 'Record' is an "
                  u"optional paramter. By default, the last record of the output is used, but it is possible to get "
                  u"previous output values."},
                 {u"SetOutput", F, u"SetOutput(Field, Value, <Record>)", u"Integer",
                  u"Sets the value of an output field. 'Record' is optional; by default, the last record of the "
                  u"output is used. If the value was set, 'True' is returned."},
             });
    AddGroup(rows, u"Math",
             {
                 {u"Abs", F, u"Abs(Number)", u"Float", u"Returns the absolute value."},
                 {u"ArcTan", F, u"ArcTan(Number)", u"Float", u"Returns the arc tangent in radians."},
                 {u"Between", F, u"Between(Number, Min, Max)", u"Boolean",
                  u"Returns 'True' if 'Number' is between 'Min' and 'Max', both included."},
                 {u"Ceil", F, u"Ceil(Number)", u"Float", u"Returns the smallest whole number not below 'Number'."},
                 {u"Cos", F, u"Cos(Number)", u"Float", u"Returns the cosine of an angle in radians."},
                 {u"Dec", F, u"Dec(Integer)", u"Integer", u"Returns 'Integer' minus one."},
                 {u"Exp", F, u"Exp(Number)", u"Float", u"Returns e to the power of 'Number'."},
                 {u"Floor", F, u"Floor(Number)", u"Float", u"Returns the largest whole number not above 'Number'."},
                 {u"Frac", F, u"Frac(Number)", u"Float", u"Returns the fractional part."},
                 {u"Inc", F, u"Inc(Integer)", u"Integer", u"Returns 'Integer' plus one."},
                 {u"Int", F, u"Int(Number)", u"Integer", u"Returns the whole part."},
                 {u"Ln", F, u"Ln(Number)", u"Float", u"Returns the natural logarithm."},
                 {u"NullDiv", F, u"NullDiv(Dividend, Divisor, <NullResult>)", u"Float",
                  u"Divides two numbers. The 'NullResult' parameter is optional. It is returned when a division by "
                  u"zero occurs. If 'NullResult' is not set, '0' is returned."},
                 {u"Percent", F, u"Percent(Number1, Number2)", u"Float",
                  u"The percentage of 'Number1' to 'Number2'.For expample 'Percent(50,200)' becomes '25' percent."},
                 {u"PercentDeviation", F, u"PercentDeviation(Number1, Number2)", u"Float",
                  u"Returns the percent deviation of 'Number1' to 'Number2'.For expample 'PercentDeviation(200,300)' "
                  u"becomes '50' percent."},
                 {u"Random", F, u"Random", u"Float", u"Returns a random number, at least '0' and below '1'."},
                 {u"Round", F, u"Round(Number)", u"Integer",
                  u"Rounds to the nearest whole number. Halves are rounded to the even number."},
                 {u"RoundTo", F, u"RoundTo(Number ,Digits)", u"Float",
                  u"Rounds to 'Digits' decimal places. A negative 'Digits' rounds to tens, hundreds and so on."},
                 {u"Sin", F, u"Sin(Number)", u"Float", u"Returns the sine of an angle in radians."},
                 {u"Sqr", F, u"Sqr(Number)", u"Float", u"Returns the square."},
                 {u"Sqrt", F, u"Sqrt(Number)", u"Float", u"Returns the square root."},
                 {u"Trunc", F, u"Trunc(Number)", u"Integer", u"Returns the whole part as an integer."},
             });
    AddGroup(
        rows, u"System",
        {
            {u"GUid", F, u"GUid", u"String", u"Returns a new GUID."},
            {u"RaiseError", P, u"RaiseError(String)", u"", u"Stops the script with the error message 'String'."},
            {u"Shell", P, u"Shell(Command, <Parameter>, <Directory>)", u"",
             u"Executes a shell command and returns at once. 'Parameter' and 'Directory' are optional."},
            {u"ShellWait", F, u"ShellWait(Command, <Parameter>, <Directory>)", u"Boolean/String",
             u"Executes a shell command. 'Command' contains the command. 'Parameter' is optional and contains "
             u"parameters, which are added to the command. 'Directory' is also optional and contains the "
             u"directory, where the command is executed. On Windows, 'True' or 'False' is returned. On Linux, "
             u"the console output is returned. 'ShellWait' waits, until the shell command is finished."},
            {u"SystemPlatform", F, u"SystemPlatform", u"String", u"Returns the system platform, 'Windows' or 'Linux'."},
        });
    return rows;
}

}  // namespace

const std::vector<TScriptReferenceRow>& ScriptReferenceRows() {
    static const std::vector<TScriptReferenceRow> rows = BuildRows();
    return rows;
}

void ShowScriptCommands(TDataCommand& command) {
    command.Guarded(kShowScriptCommandsFailure, [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t count = 0;
        for (const TScriptReferenceRow& row : ScriptReferenceRows()) {
            command.WriteString(row.Name);
            command.WriteString(row.Kind);
            command.WriteString(row.Syntax);
            command.WriteString(row.GetSet);
            command.WriteString(row.ResultType);
            command.WriteString(row.Description);
            command.WriteString(row.Group);
            ++count;
        }
        command.EndRecords(count);
    });
}

TTextEncoding EncodingByName(TStringView name) {
    static const struct {
        const char16_t* Name;
        TTextEncoding Encoding;
    } kNames[] = {{u"Ansi", TTextEncoding::teAnsi},
                  {u"Ascii", TTextEncoding::teAscii},
                  {u"BigEndianUnicode", TTextEncoding::teUtf16BE},
                  {u"Unicode", TTextEncoding::teUtf16LE},
                  {u"Utf16", TTextEncoding::teUtf16LE},
                  {u"Utf-16", TTextEncoding::teUtf16LE},
                  {u"Utf7", TTextEncoding::teUtf7},
                  {u"Utf-7", TTextEncoding::teUtf7},
                  {u"Utf8", TTextEncoding::teUtf8},
                  {u"Utf-8", TTextEncoding::teUtf8}};
    for (const auto& entry : kNames)
        if (StrSame(name, entry.Name)) return entry.Encoding;
    return TTextEncoding::teUtf8;
}

}  // namespace molvex
