#pragma once

namespace molvex {

class TDataCommand;

// The runs of the Global/File commands. Every name a request gives goes through FileAreaPath, so
// nothing outside the database's file area is ever reached; a name of the area's root itself
// (".", "\") counts as empty. Answers show names with "\" separators.
void RunCreateDirectory(TDataCommand& command);
void RunDeleteDirectory(TDataCommand& command);
void RunDeleteFile(TDataCommand& command);
void RunFileExists(TDataCommand& command);
void RunGetFile(TDataCommand& command);
void RunMoveFile(TDataCommand& command);
void RunRenameFile(TDataCommand& command);
void RunSetFile(TDataCommand& command);
void RunShowFile(TDataCommand& command);
void RunShowFiles(TDataCommand& command);

}  // namespace molvex
