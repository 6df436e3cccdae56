#pragma once

#include <memory>

#include "security/FileArea.h"
#include "security/FileAreaWriter.h"
#include "server/FileCommand.h"

namespace molvex {

// PUT /file/?File=<name>[&CreateDirectory=<bool>][&Overwrite=<bool>]: stores the request body as a
// file of the database's file area. The body goes to a temporary file beside the target, written
// and synced before the database's write lock is taken (the permission checked first, so a refused
// upload writes nothing); under the lock the permission is checked again and the temporary file
// renamed over the target, the lock's only work. A failed upload leaves the old file whole and no
// temporary file behind, and a download under way keeps sending the file it opened.
class TFilePut : public TFileCommand {
public:
    explicit TFilePut(THttpServerContext* context);

    TString Name() const override { return u"Put"; }

protected:
    bool RunBeforeLock() override;
    void Run() override;
    void RunUnlocked() override;
    bool ReadParameter(const TString& name, const TString& value) override;

private:
    // The user may write the file: by its name, by where the name leads and, once the temporary
    // file is made, by the place it goes to; else the refusal is written.
    bool MayWrite();

    bool FCreateDirectory = true;
    bool FOverwrite = true;
    std::unique_ptr<TFileArea> FArea;
    TFileAreaWriter FWriter;
};

}  // namespace molvex
