// Scripts set parameters of the main shader effect by name: an int, a float,
// a vector or a matrix given as twelve values (three rows of the rotation
// and the translation). While the render thread runs the effect is its
// alone, so the setting travels as a render call that thread carries out in
// order; otherwise it is set here at once. A name the effect lacks is
// reported as a script error on either path.

#include <array>

#include "graphics/render_thread.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "resources/renderer/renderer.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr int32_t kShaderMatrixSide = 4;
constexpr int32_t kShaderMatrixGivenRows = 4;  // three rotation rows, then the translation
constexpr int32_t kShaderMatrixGivenColumns = 3;

// The parameter's name: blanks become underscores.
bool shader_parameter_name(const script::OperationCall& call, core::EngineString& name)
{
    if (!check_string_operand(call, 0))
        return false;
    name = get_string_operand(call, 0);
    name.replace_all(core::EngineString(" "), core::EngineString("_"));
    return true;
}

void set_shader_parameter(graphics::RenderCall& call)
{
    if (graphics::render_thread_mode()) {
        switch (call.kind) {
        case graphics::kRenderCallShaderInt:
            graphics::queue_render_call_with_string(call.kind, call.value, call.text);
            break;
        case graphics::kRenderCallShaderFloat:
            graphics::queue_shader_float(call.float_value, call.text);
            break;
        case graphics::kRenderCallShaderVector:
            graphics::queue_shader_vector(call.vector[0], call.vector[1], call.vector[2], call.vector[3], call.text);
            break;
        default: {
            float matrix[kShaderMatrixSide * kShaderMatrixSide];
            for (size_t i = 0; i < call.matrix.size(); ++i)
                matrix[i] = call.matrix[i];
            graphics::queue_shader_matrix(matrix, call.text);
            break;
        }
        }
        return;
    }
    if (!resources::renderer().set_main_effect_parameter(call))
        script::report_script_error("Unable to find shader parameter named: %s", call.text.c_str());
}

void set_shader_int(script::OperationCall& call)
{
    graphics::RenderCall render_call;
    if (!shader_parameter_name(call, render_call.text))
        return;
    render_call.kind = graphics::kRenderCallShaderInt;
    render_call.value = call.ints[1];
    set_shader_parameter(render_call);
}

void set_shader_float(script::OperationCall& call)
{
    graphics::RenderCall render_call;
    if (!shader_parameter_name(call, render_call.text))
        return;
    render_call.kind = graphics::kRenderCallShaderFloat;
    render_call.float_value = from_fixed_point(call.values[1]);
    set_shader_parameter(render_call);
}

void set_shader_vector(script::OperationCall& call)
{
    graphics::RenderCall render_call;
    if (!shader_parameter_name(call, render_call.text))
        return;
    render_call.kind = graphics::kRenderCallShaderVector;
    for (size_t i = 0; i < render_call.vector.size(); ++i)
        render_call.vector[i] = from_fixed_point(call.values[i + 1]);
    set_shader_parameter(render_call);
}

// Rows (op1, op2, op3, 0), (op4, op5, op6, 0), (op7, op8, op9, 0), (op10, op11, op12, 1).
void set_shader_matrix(script::OperationCall& call)
{
    graphics::RenderCall render_call;
    if (!shader_parameter_name(call, render_call.text))
        return;
    render_call.kind = graphics::kRenderCallShaderMatrix;
    render_call.matrix = {};
    for (int32_t row = 0; row < kShaderMatrixGivenRows; ++row)
        for (int32_t column = 0; column < kShaderMatrixGivenColumns; ++column)
            render_call.matrix[static_cast<size_t>(row * kShaderMatrixSide + column)] = from_fixed_point(
                call.values[1 + row * kShaderMatrixGivenColumns + column]);
    render_call.matrix[static_cast<size_t>(kShaderMatrixSide * kShaderMatrixSide - 1)] = 1.0f;
    set_shader_parameter(render_call);
}

constexpr OperationEntry kShaderParameterOperations[] = {
    {script::kOpSetShaderInt, set_shader_int},
    {script::kOpSetShaderFloat, set_shader_float},
    {script::kOpSetShaderVector, set_shader_vector},
    {script::kOpSetShaderMatrix, set_shader_matrix},
};
static_assert(entries_match(kShaderParameterOperations, kShaderParameterOpcodes));

}  // namespace

std::span<const OperationEntry> shader_parameter_operations() { return kShaderParameterOperations; }

}  // namespace zyn::operations
