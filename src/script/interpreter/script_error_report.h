#pragma once
// The script machine's error report as the render calls reach it: an effect
// parameter that a script set and the main effect lacks is a script error.

#include "graphics/frame_queries.h"

namespace zyn::script {

class ScriptErrorReport final : public graphics::ScriptErrorSink {
public:
    void report_script_error(const core::EngineString& text) override;
};

ScriptErrorReport& script_error_report();

}  // namespace zyn::script
