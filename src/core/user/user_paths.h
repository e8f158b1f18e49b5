#pragma once
// The per-user folders: the game's folder below the user's application-data
// folder (language.txt, profiles) and below the user's documents folder
// (configuration, the module's scene objects and savegames, screenshots,
// characters, the extension's storage). Each builder returns a new path and
// makes every folder that the path names before the name; a folder that
// cannot be made is not reported (the caller's file operation then fails).
//
// The module and the name may come from outside (a server, the registry, a
// script, a player): a module name must be one folder name, and the name a
// relative path without "..". A builder given anything else logs a warning
// and returns the empty text, which opens no file.

#include "core/text/engine_string.h"

namespace zyn::core {

// True for a relative path none of whose pieces (between '/' or '\') is
// "..", that does not start with a separator and names no drive ("C:").
bool is_safe_relative_path(const EngineString& name);

EngineString get_app_data_path(const EngineString& name);          // APPDATA/TITLE/name
EngineString get_documents_path(const EngineString& name);         // DOCUMENTS/TITLE/name
EngineString get_module_documents_path(const EngineString& name);  // DOCUMENTS/TITLE/MODULE/name
// The same for a given module name rather than the current module.
EngineString get_module_documents_path_for(const EngineString& module_name, const EngineString& name);
EngineString get_scene_obj_path(const EngineString& name);         // DOCUMENTS/TITLE/MODULE/SceneObj/name
EngineString get_module_savegames_path(const EngineString& name);  // DOCUMENTS/TITLE/MODULE/Savegames/name
EngineString get_characters_path();                                // DOCUMENTS/TITLE/Characters/

}  // namespace zyn::core
