// A material's shading copied onto another, and the module's item kinds,
// troops and parties read again while the game runs, from their file or
// from another file of the module's folder that the script names.

#include <optional>
#include <string>

#include "campaign/game.h"
#include "core/files/current_module.h"
#include "core/files/module_data_files.h"
#include "extension/extension_families.h"
#include "operations/presentations/overlay_operands.h"
#include "platform/fs/file_system.h"
#include "resources/files/record_lookups.h"
#include "resources/materials/material.h"
#include "resources/resource_manager.h"
#include "script/interpreter/script_errors.h"
#include "script/loading/module_record_files.h"

namespace zyn::extension {

namespace {

core::EngineString material_name(const core::EngineString& text)
{
    core::EngineString name = text;
    name.replace_all(core::EngineString(" "), core::EngineString("_"));
    return name;
}

// 4700: target, source.
void copy_material_shading(script::OperationCall& call)
{
    std::optional<core::EngineString> target_text = operations::checked_text(call, 0);
    std::optional<core::EngineString> source_text = target_text ? operations::checked_text(call, 1) : std::nullopt;
    if (!source_text)
        return;
    const core::EngineString target_name = material_name(*target_text);
    const core::EngineString source_name = material_name(*source_text);
    resources::ResourceManager& manager = resources::resource_manager();
    resources::Material* target = manager.find_material(target_name);
    resources::Material* source = manager.find_material(source_name);
    if (target == nullptr || source == nullptr) {
        script::report_script_error("Invalid material %s", (target == nullptr ? target_name : source_name).c_str());
        return;
    }
    target->shader_name = source->shader_name;
    target->shader = source->shader;
    target->specular_colour = source->specular_colour;
    target->power = source->power;
}

// The file a reload reads: a new name (when rename is set) must be one file
// of the module's folder, and the file must be there, so that a script's
// typo refuses the reload instead of ending the game.
bool choose_reload_file(script::OperationCall& call, core::EngineString& kept_name)
{
    core::EngineString file_name = kept_name;
    if (call.values[0] != 0 && call.operand_count() > 1) {
        std::optional<core::EngineString> text = operations::checked_text(call, 1);
        if (!text)
            return false;
        if (text->empty() || !core::is_safe_folder_name(*text)) {
            script::report_script_error("%s is not a file of the module's folder", text->c_str());
            return false;
        }
        file_name = *text;
    }
    const core::EngineString path = core::module_selection().module_path.concat_cstr(file_name.c_str());
    if (!platform::file_exists(path.c_str())) {
        script::report_script_error("Unable to open file %s", path.c_str());
        return false;
    }
    kept_name = file_name;
    return true;
}

// 4701: rename, file.
void reload_item_kinds(script::OperationCall& call)
{
    core::EngineString& file = core::module_data_files().item_kinds_file;
    if (!choose_reload_file(call, file))
        return;
    (void)script::load_item_kinds_file(core::module_selection().module_path, file);
    resources::look_up_item_kind_skeletons();
}

// 4702: rename, file.
void reload_troops(script::OperationCall& call)
{
    core::EngineString& file = core::module_data_files().troops_file;
    if (choose_reload_file(call, file))
        (void)script::load_troops_file(core::module_selection().module_path, file);
}

// 4703: rename, file.
void reload_parties(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    core::EngineString& file = core::module_data_files().parties_file;
    if (game != nullptr && choose_reload_file(call, file))
        (void)game->load_parties();
}

constexpr operations::OperationEntry kModuleFileOperationsTable[] = {
    {script::kOpCopyMaterialShading, copy_material_shading},
    {script::kOpReloadItemKinds, reload_item_kinds},
    {script::kOpReloadTroops, reload_troops},
    {script::kOpReloadParties, reload_parties},
};
static_assert(operations::entries_match(kModuleFileOperationsTable, kModuleFileOpcodes));

}  // namespace

std::span<const operations::OperationEntry> module_file_operations() { return kModuleFileOperationsTable; }

}  // namespace zyn::extension
