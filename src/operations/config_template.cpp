#include "operations/operations.h"

#include "app/message_log.h"

namespace zv {

// Not built yet.
OperationStatus GenerateConfigTemplate(const std::string&) {
    PrintMessage("!This command is not available yet");
    return OperationStatus::Refused;
}

}  // namespace zv
