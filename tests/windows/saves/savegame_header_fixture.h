#pragma once
// The bytes of a savegame's header, as the save window reads them: magic,
// savegame version, module version, save name, player name, player level
// and campaign hours, followed by a few bytes standing in for the state.

#include <cstdint>
#include <string>

namespace zyn::windows {

struct SavegameHeaderFixture {
    uint32_t magic = 0x52565351u;  // "QSVR"
    int32_t version = 1174;
    int32_t module_version = 3;
    std::string save_name = "Before the bridge";
    float hours = 49.5f;
};

[[nodiscard]] std::string savegame_header_bytes(const SavegameHeaderFixture& header);

}  // namespace zyn::windows
