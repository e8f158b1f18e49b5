/*
 * Implements how typed cells compare, how long text is shortened for display, and how a cell is
 * made from its type number. Each comparison first casts the other cell to its own class and
 * answers false when that fails, so the caller needs another rule to order such a pair. Sorting
 * works on the stored values, not on the shown text, so a shortened text still sorts by its full
 * content.
 */
#include "ui/widgets/table_cells.h"

#include <strings.h>

#include "core/log/log.h"
#include "ui/text/ui_font.h"

namespace zyn::ui {
namespace {

constexpr char kEllipsis[] = "...";
constexpr int32_t kShortestCut = 4;  // characters, the "..." included

template <class Cell>
const Cell* same_type(const TableCell& other)
{
    return dynamic_cast<const Cell*>(&other);
}

// The byte length of the text without its last UTF-8 character.
int32_t without_last_character(const core::EngineString& text, int32_t length)
{
    // Continuation bytes have the form 10xxxxxx and are stepped over back to the lead byte: for
    // "aé" (61 C3 A9) length 3 gives 1. A length of 0 gives 0.
    int32_t start = length - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return start < 0 ? 0 : start;
}

}  // namespace

bool CheckCell::less(const TableCell& other) const
{
    const CheckCell* cell = same_type<CheckCell>(other);
    return cell && !value && cell->value;
}

bool CheckCell::equals(const TableCell& other) const
{
    const CheckCell* cell = same_type<CheckCell>(other);
    return cell && value == cell->value;
}

bool IntegerCell::less(const TableCell& other) const
{
    const IntegerCell* cell = same_type<IntegerCell>(other);
    return cell && value < cell->value;
}

bool IntegerCell::equals(const TableCell& other) const
{
    const IntegerCell* cell = same_type<IntegerCell>(other);
    return cell && value == cell->value;
}

bool Count64Cell::less(const TableCell& other) const
{
    const Count64Cell* cell = same_type<Count64Cell>(other);
    return cell && value < cell->value;
}

bool Count64Cell::equals(const TableCell& other) const
{
    const Count64Cell* cell = same_type<Count64Cell>(other);
    return cell && value == cell->value;
}

bool TextCell::less(const TableCell& other) const
{
    const TextCell* cell = same_type<TextCell>(other);
    if (!cell)
        return false;
    // Handled before strcasecmp, which would put an empty text first. Two empty texts are not less
    // either way.
    if (value.empty() || cell->value.empty())
        return !value.empty() && cell->value.empty();
    return strcasecmp(value.c_str(), cell->value.c_str()) < 0;
}

bool TextCell::equals(const TableCell& other) const
{
    const TextCell* cell = same_type<TextCell>(other);
    // Case matters here but not in less(): "Abc" and "abc" are unequal, yet neither sorts before
    // the other.
    return cell && value == cell->value;
}

// The fit uses the cell's current text scale, offset and extent, so these must be set before the
// value; a later change does not shorten the text again by itself.
void TextCell::set_value(const core::EngineString& new_value)
{
    value = new_value;
    core::EngineString shown = to_text();
    const UiFont* layout = layout_font();
    const auto fits = [&](const core::EngineString& candidate) {
        return layout->text_width(candidate, text_scale) + text_offset.x <= extent_max.x;
    };
    // Without a font the width cannot be measured, and the text is shown whole.
    if (layout && !fits(shown)) {
        core::EngineString kept = shown;
        core::EngineString cut = kept.concat_cstr(kEllipsis);
        // Each pass drops one whole character and tries again: "abcd..." becomes "abc...", then
        // "ab...", then "a...", whose four characters end the loop.
        while (!fits(cut) && cut.count_utf8_chars() > kShortestCut) {
            kept.set_length(without_last_character(kept, kept.get_length()));
            cut = kept.concat_cstr(kEllipsis);
        }
        if (fits(cut))
            shown = cut;
    }
    set_text(shown);
}

bool PairCell::less(const TableCell& other) const
{
    const PairCell* cell = same_type<PairCell>(other);
    if (!cell)
        return false;
    // The second number counts only on a tie: 1/9 sorts before 2/0, and 2/3 before 2/5.
    return first != cell->first ? first < cell->first : second < cell->second;
}

bool PairCell::equals(const TableCell& other) const
{
    const PairCell* cell = same_type<PairCell>(other);
    return cell && first == cell->first && second == cell->second;
}

void PairCell::set_value(int32_t first_value, int32_t second_value)
{
    first = first_value;
    second = second_value;
    show_value();
}

core::EngineString PairCell::to_text() const { return core::EngineString::format("%d/%d", first, second); }

std::unique_ptr<TableCell> make_table_cell(int32_t type)
{
    // CellType has a fixed underlying type, so casting any int32 to it is valid; a number without
    // an enumerator matches no case and reaches the fatal error.
    switch (static_cast<CellType>(type)) {
    case CellType::check:
        return std::make_unique<CheckCell>();
    case CellType::integer:
        return std::make_unique<IntegerCell>();
    case CellType::count64:
        return std::make_unique<Count64Cell>();
    case CellType::text:
        return std::make_unique<TextCell>();
    case CellType::pair:
        return std::make_unique<PairCell>();
    }
    core::fatal_error("Unknown cell type: %d", type);
}

}  // namespace zyn::ui
