#include "script/script_host.h"

#include "script/script_errors.h"

namespace {

// Before the operation sets are installed every opcode is unknown to the
// program, which is what the extension executor answers for one it lacks.
class NoOperations final : public OperationExecutor {
public:
    OperationResult run_operation(const Statement& statement, int64_t*, int32_t, bool) override
    {
        report_script_error("Unrecognized opcode %d", static_cast<int32_t>(statement.opcode()));
        return OperationResult::kTrue;
    }
};

ScriptHost g_default_host;
NoOperations g_no_operations;
ScriptHost* g_host = &g_default_host;
OperationExecutor* g_executor = &g_no_operations;

}  // namespace

ScriptRecordCounts& script_record_counts()
{
    static ScriptRecordCounts counts;
    return counts;
}

ScriptHost& script_host() { return *g_host; }

void set_script_host(ScriptHost* host) { g_host = host != nullptr ? host : &g_default_host; }

OperationExecutor& operation_executor() { return *g_executor; }

void set_operation_executor(OperationExecutor* executor)
{
    g_executor = executor != nullptr ? executor : &g_no_operations;
}
