#include "model/dimensions/TextRowWriter.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/Identifier.h"
#include "command/UtilImportExport.h"
#include "foundation/UtilString.h"
#include "model/dimensions/UtilModelText.h"
#include "security/UtilFileArea.h"

namespace molvex {

TTextRowWriter::TTextRowWriter(const TTextRowFormat& format) : FFormat(format) {}

bool TTextRowWriter::Open(TDataCommand& command, TStringView file, TTextEncoding coding) {
    TString path;
    if (!DatabaseFilePath(command.Output(), command.Database().get(), file, path, nullptr, true)) return false;
    if (FWriter.Open(path, coding, true)) return true;
    ExportError(command.Output(), FWriter.Error());
    return false;
}

void TTextRowWriter::First(TStringView text, bool brackets, bool quoted) {
    FLine.clear();
    AppendTextField(FLine, text, brackets, quoted && FFormat.Quoted);
}

void TTextRowWriter::Add(TStringView text, bool brackets, bool quoted) {
    FLine += FFormat.FieldSeparator;
    AppendTextField(FLine, text, brackets, quoted && FFormat.Quoted);
}

void TTextRowWriter::AddAttributes(const TAttributeArray& attributes) {
    FLine += FFormat.FieldSeparator;
    AppendAttributes(FLine, attributes, FFormat.Quoted);
}

void TTextRowWriter::AddNumber(double number) {
    if (FNumberText.empty() || !(number == FNumber)) {
        FNumber = number;
        FNumberText = FloatToStr(number);
        if (FFormat.DecimalSeparator != u'.')
            std::replace(FNumberText.begin(), FNumberText.end(), u'.', FFormat.DecimalSeparator);
    }
    Add(FNumberText, false, false);
}

void TTextRowWriter::AddCaptionWords(const std::array<bool, 10>& captions) {
    for (size_t c = 0; c < captions.size(); ++c)
        if (captions[c]) Add(u"Caption" + IntToStr(int64_t(c) + 1), false);
}

void TTextRowWriter::AddCaptions(const std::array<bool, 10>& captions, const TIdentifier& object, bool brackets) {
    for (size_t c = 0; c < captions.size(); ++c)
        if (captions[c]) Add(object.Caption(c), brackets);
}

void TTextRowWriter::WriteHeader() { FWritten = FWriter.WriteLine(FLine); }

void TTextRowWriter::WriteRow() {
    FWritten = FWriter.WriteLine(FLine);
    ++FRecords;
}

void TTextRowWriter::Finish(TDataCommand& command) {
    if (!FWriter.Close() || !FWritten) return ExportError(command.Output(), FWriter.Error());
    command.Statistic().Value(u"Records", FRecords);
    command.Output().Ok();
}

}  // namespace molvex
