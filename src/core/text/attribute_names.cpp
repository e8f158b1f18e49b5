/*
 * Maps attribute and proficiency numbers to text keys and passes the keys to localize, stopping
 * with a fatal error on a number out of range, while the plain id lookup answers such a number
 * with an empty text.
 */
#include "core/text/attribute_names.h"

#include "core/log/log.h"
#include "core/text/language_table.h"

namespace zyn::core {

namespace {

// The position in each table is the number callers pass, so an entry may not move; the range
// checks below repeat the table sizes 4 and 7.
constexpr const char* kAttributeKeys[4] = {"ui_strength", "ui_agility", "ui_intelligence", "ui_charisma"};
constexpr const char* kAttributeShortKeys[4] = {"ui_str", "ui_agi", "ui_int", "ui_cha"};
constexpr const char* kProficiencyIds[7] = {"one_handed_weapons", "two_handed_weapons", "polearms", "archery",
                                            "crossbows",          "throwing",           "firearms"};

}  // namespace

const EngineString& get_attribute_name(int32_t attribute)
{
    if (attribute < 0 || attribute >= 4)
        fatal_error("invalid attribute %d", attribute);
    return localize(EngineString(kAttributeKeys[attribute]));
}

const EngineString& get_attribute_short_name(int32_t attribute)
{
    if (attribute < 0 || attribute >= 4)
        fatal_error("invalid attribute %d", attribute);
    return localize(EngineString(kAttributeShortKeys[attribute]));
}

const EngineString& get_proficiency_name(int32_t proficiency)
{
    if (proficiency < 0 || proficiency >= 7)
        fatal_error("invalid proficiency %d", proficiency);
    // The ids are stored without "ui_" because get_proficiency_id returns them bare; 3 gives
    // "archery", so the key here is "ui_archery".
    return localize(EngineString("ui_").concat_cstr(kProficiencyIds[proficiency]));
}

EngineString get_proficiency_id(int32_t proficiency)
{
    if (proficiency < 0 || proficiency >= 7)
        return EngineString();
    return EngineString(kProficiencyIds[proficiency]);
}

}  // namespace zyn::core
