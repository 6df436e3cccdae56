#pragma once

#include "model/objects/PermissionedList.h"
#include "model/texts/Text.h"

namespace molvex {

class TDataCommand;
class TModelDatabase;

// The texts of one database: the text and text permission commands, the role and user cascades,
// and the list and object files under Texts. Its key word is "Text".
class TTextList : public TPermissionedList<TText, &TText::WriteRecord> {
public:
    TTextList(TIdentifier* parent, TModelDatabase& database);

    TText& Text(size_t index) const { return At(index); }

    // ---- Texts ---------------------------------------------------------------------------------
    // Neither the show commands nor the edits need a permission on the text; its lines do.
    void GetText(TDataCommand& command) const;
    void SetText(TDataCommand& command);

private:
    std::unique_ptr<TText> NewObject() const override;
};

}  // namespace molvex
