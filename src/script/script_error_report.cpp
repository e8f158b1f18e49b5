/*
 * Gives callers one shared sink that forwards each text as a "%s" argument, never as a format.
 */
#include "script/script_error_report.h"

#include "core/engine_string.h"
#include "script/script_errors.h"

ScriptErrorReport& script_error_report()
{
    static ScriptErrorReport report;
    return report;
}

void ScriptErrorReport::report_script_error(const EngineString& text) { ::report_script_error("%s", text.c_str()); }
