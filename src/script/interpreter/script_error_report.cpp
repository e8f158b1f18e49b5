/*
 * Hands finished text to the script error log through a "%s" format, so a percent sign in it stays
 * plain text.
 */
#include "script/interpreter/script_error_report.h"

#include "core/text/engine_string.h"
#include "script/interpreter/script_errors.h"

namespace zyn::script {

ScriptErrorReport& script_error_report()
{
    static ScriptErrorReport report;
    return report;
}

void ScriptErrorReport::report_script_error(const core::EngineString& text)
{
    ::zyn::script::report_script_error("%s", text.c_str());
}

}  // namespace zyn::script
