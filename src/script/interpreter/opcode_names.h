#pragma once
// The opcodes' names: what a module's readable source calls each operation
// (the module writer compiles them to their opcodes) and what a report of a
// statement can show. A name is the opcode constant's own name in snake case
// without its "kOp" ("kOpStoreSum" is "store_sum").

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "script/interpreter/opcodes.h"

namespace zyn::script {

struct OpcodeName {
    Opcode opcode;
    std::string_view name;
};

// Every named opcode, in the order opcodes.h lists them.
[[nodiscard]] std::span<const OpcodeName> opcode_names();

// The opcode of a name, compared whole and case-sensitively; none when no
// opcode has that name.
[[nodiscard]] std::optional<Opcode> find_opcode_by_name(std::string_view name);

// The name of an opcode (the low 28 bits of a statement's opcode word); empty
// when the opcode has none.
[[nodiscard]] std::string_view find_opcode_name(uint32_t opcode);

}  // namespace zyn::script
