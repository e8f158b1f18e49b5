#pragma once
// Reading the configuration keys into the settings and writing them back
// into config_store. Both walk the one key list (config_key.h) in the same
// order, with the same section, key and kind for every setting.

#include "core/text/engine_string.h"

namespace zyn::config {

// Parses the file into config_store (a missing file reads as empty), then
// reads every key through the getter of its kind with the setting's current
// value as the default, applies the key's range, stores the value and sets
// the derived settings. Copies the log's settings into log_settings().
void read_config_keys(const core::EngineString& path);

// Puts every setting back into config_store, then rewrites the file from its
// contents merged with the settings that it set last. The contents are read
// from disk once and kept from then on as this run wrote them; reading the
// file (read_config_keys) or a failed write makes the next write read it
// again. The file is replaced whole or not at all; false (and logged) when
// it was not.
bool write_config_keys(const core::EngineString& path);

}  // namespace zyn::config
