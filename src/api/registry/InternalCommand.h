#pragma once

#include <memory>

#include "api/registry/InternalCommandTable.h"
#include "command/DataCommand.h"
#include "command/HttpCommandStream.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TypeCommand.h"

namespace molvex {

// One API command call made from inside the server, by a script or a calculation step, in the
// name of the command that runs them: its input lines, and what came back, the output and
// statistic lines and the records in a table. The call answers as a record stream, which is read
// back here; nothing goes to a client.
class TInternalCommand {
public:
    // ccInternal: the called command takes its declared lock; ccInternalLocked: the caller holds
    // the lock already.
    explicit TInternalCommand(THttpCommandCategory category) : FCategory(category) {}
    virtual ~TInternalCommand() = default;
    TInternalCommand(const TInternalCommand&) = delete;
    TInternalCommand& operator=(const TInternalCommand&) = delete;

    THttpCommandCategory Category() const { return FCategory; }
    // The command the calls run for: its session and request context. Not owned.
    TDataCommand* DataCommand() const { return FDataCommand; }
    void SetDataCommand(TDataCommand* command) { FDataCommand = command; }
    THttpCommandStrings& Input() { return FInput; }
    THttpCommandStrings& Output() { return FOutput; }
    THttpCommandStrings& Statistic() { return FStatistic; }
    const THttpCommandStrings& Input() const { return FInput; }
    const THttpCommandStrings& Output() const { return FOutput; }
    const THttpCommandStrings& Statistic() const { return FStatistic; }
    TInternalCommandTable& Table() { return FTable; }
    const TInternalCommandTable& Table() const { return FTable; }

    void Clear();
    // Runs the input as one command call in the caller's session, unless the input names a Uid.
    // True when the called command succeeded. Output, statistic and table are replaced when a
    // command ran and kept when none did (empty input).
    bool Run();
    // True when the first output line is "OK"; an empty output reads as failure and gets a line
    // saying so.
    bool Success();
    // Reads an answer stream from its start into output, statistic and table. A stream that ends
    // early or holds an impossible count stops the reading without going past its end: false, with
    // the error line first in the output.
    bool ReadStream(THttpCommandStream& stream);

protected:
    // Executes the command of the lines; false when none was made. The command of the call
    // before comes in, renewed for these lines when they name the same command again; any
    // other is made anew.
    virtual bool ExecuteCommand(const THttpCommandStrings& lines, std::unique_ptr<TDataCommand>& command);
    // The memory of the answers read back, for an owner that counts it (a script's run): asked
    // for the bytes of each part before the part is kept, and of each record's texts as they are
    // read. False refuses the answer: the call fails with "Memory limit exceeded." and keeps
    // nothing of it. Everything asked for is given back at once when the answer is cleared.
    virtual bool ReserveAnswer(size_t /*bytes*/) { return true; }
    virtual void ReleaseAnswer() {}

private:
    void ClearResult();
    // Takes the answer's lines as they are; false when they are refused.
    bool TakeLines(const THttpCommandStrings& output, const THttpCommandStrings& statistic);
    void RefuseAnswer();

    // The command of the last call and the name it was made for: a script calling one command
    // over and over renews it instead of making it (and its parameters) each time.
    std::unique_ptr<TDataCommand> FKept;
    TString FKeptName;

    THttpCommandCategory FCategory;
    TDataCommand* FDataCommand = nullptr;
    THttpCommandStrings FInput;
    THttpCommandStrings FOutput;
    THttpCommandStrings FStatistic;
    TInternalCommandTable FTable;
};

}  // namespace molvex
