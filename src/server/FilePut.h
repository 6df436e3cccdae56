#pragma once

#include "server/FileCommand.h"

namespace molvex {

// PUT /file/?File=<name>[&CreateDirectory=<bool>][&Overwrite=<bool>]: stores the request body as a
// file of the database's file area, under the database's write lock. The body goes to a temporary
// file beside the target, which is synced and then renamed over it: a failed write leaves the old
// file whole, and a download under way keeps sending the file it opened.
class TFilePut : public TFileCommand {
public:
    explicit TFilePut(THttpServerContext* context);

    TString Name() const override { return u"Put"; }

protected:
    void Run() override;
    bool ReadParameter(const TString& name, const TString& value) override;

private:
    bool FCreateDirectory = true;
    bool FOverwrite = true;
};

}  // namespace molvex
