#pragma once
// Loaders of the module files that the script machine owns: each opens its
// file at the module folder (`module_path`, ending in a separator) and reads
// it whole. A missing file ends the program with "Unable to open file
// <path>", a short one with the reader's end-of-file error. Each returns
// the number of records it read.
//
// scripts.txt, strings.txt, triggers.txt and simple_triggers.txt begin with a
// header of two words and a version; quick_strings.txt has none.

#include <cstdint>

namespace zyn::core {
class EngineString;
}

namespace zyn::script {

class SimpleTriggerList;
class TriggerList;

int32_t load_scripts_file(const core::EngineString& module_path);
int32_t load_strings_file(const core::EngineString& module_path);
int32_t load_quick_strings_file(const core::EngineString& module_path);
// The campaign's lists, named with the prefixes "Game" and "Simple".
int32_t load_triggers_file(const core::EngineString& module_path, TriggerList& triggers);
int32_t load_simple_triggers_file(const core::EngineString& module_path, SimpleTriggerList& simple_triggers);

}  // namespace zyn::script
