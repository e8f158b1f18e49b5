#pragma once
// The script machine's error report as the render calls reach it: an effect
// parameter that a script set and the main effect lacks is a script error.

#include "graphics/frame_queries.h"

class ScriptErrorReport final : public ScriptErrorSink {
public:
    void report_script_error(const EngineString& text) override;
};

ScriptErrorReport& script_error_report();
