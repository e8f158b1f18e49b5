#include "campaign/troop_preparation.h"

#include "script/records/troop.h"

namespace zyn::campaign {

int32_t troop_default_division(uint64_t flags)
{
    constexpr uint64_t kCavalry = script::kTroopFlagMounted | script::kTroopFlagGuaranteeHorse;
    if ((flags & kCavalry) == kCavalry)
        return kCavalryDivision;
    return (flags & script::kTroopFlagGuaranteeRanged) != 0 ? kArcherDivision : kInfantryDivision;
}

void assign_troop_default_divisions()
{
    for (int32_t t = 0; t < script::troop_count(); ++t) {
        script::Troop& troop = script::get_troop(t);
        troop.troop_class = troop_default_division(troop.flags);
    }
}

}  // namespace zyn::campaign
