#pragma once

#include "server/FileCommand.h"

namespace molvex {

// GET or HEAD /file/?File=<name>: sends a file of the database's file area. The read lock is held
// for the checks and the open alone; the file goes out afterwards from the open descriptor, so a
// client that stops reading holds back no writer, and a file replaced meanwhile (uploads rename a
// new file over it) still goes out whole as it was opened.
class TFileGet : public TFileCommand {
public:
    explicit TFileGet(THttpServerContext* context);
    ~TFileGet() override;

    TString Name() const override { return u"Get"; }

protected:
    void Run() override;
    void RunUnlocked() override;

private:
    void CloseFile();

    int FFile = -1;
};

}  // namespace molvex
