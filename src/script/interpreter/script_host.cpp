#include "script/interpreter/script_host.h"

#include "core/seam.h"
#include "script/interpreter/script_errors.h"

namespace zyn::script {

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

}  // namespace

ScriptRecordCounts& script_record_counts()
{
    static ScriptRecordCounts counts;
    return counts;
}

core::Seam<ScriptHost>& script_host_seam()
{
    static ScriptHost no_game;
    static core::Seam<ScriptHost> seam("script: host", no_game);
    return seam;
}
ScriptHost& script_host() { return script_host_seam().get(); }
void set_script_host(ScriptHost* host) { script_host_seam().set(host); }

core::Seam<OperationExecutor>& operation_executor_seam()
{
    static NoOperations no_operations;
    static core::Seam<OperationExecutor> seam("script: operation executor", no_operations);
    return seam;
}
OperationExecutor& operation_executor() { return operation_executor_seam().get(); }
void set_operation_executor(OperationExecutor* executor) { operation_executor_seam().set(executor); }

namespace {

// Made now, so all_seams() lists them before a script runs.
[[maybe_unused]] const bool g_seams_made = (script_host_seam(), operation_executor_seam(), true);

}  // namespace

}  // namespace zyn::script
