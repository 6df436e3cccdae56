#pragma once

#include "command/DataCommand.h"
#include "model/tables/query/RecordRequest.h"

namespace molvex::test {

// A record operation run as a table command runs it: the command's lines bound into the request,
// then the operation on the request with the command as its answer.
template <typename TOperations>
void RunBound(TOperations&& operations,
              void (std::remove_cvref_t<TOperations>::*operation)(const TRecordRequest&, TDataCommand&),
              TDataCommand& command) {
    (operations.*operation)(TRecordRequest::Bind(command), command);
}

}  // namespace molvex::test
