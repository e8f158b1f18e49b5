#pragma once
// The cells of a table's rows: widgets holding a typed value, shown as text,
// that compare with the cells of the same column for sorting.
//
//   type  value            sorts                                   shows
//   0     bool             false before true                       "X" or nothing
//   1     int32            signed                                  decimal
//   2     uint64           unsigned 64-bit                         decimal
//   3     text             non-empty before empty, then case-      the text, cut to the cell
//                          insensitively                           with "..." where it can be
//   4     two int32 a, b   a, then b                               "a/b"

#include <cstdint>
#include <memory>

#include "core/text/engine_string.h"
#include "ui/widget.h"

namespace zyn::ui {

enum class CellType : int32_t { check = 0, integer = 1, count64 = 2, text = 3, pair = 4 };

class TableCell : public Widget {
public:
    // Against a cell of another type both are false.
    [[nodiscard]] virtual bool less(const TableCell& other) const = 0;
    [[nodiscard]] virtual bool equals(const TableCell& other) const = 0;
    [[nodiscard]] virtual core::EngineString to_text() const = 0;
    [[nodiscard]] virtual CellType type() const = 0;
    // Shows to_text().
    void show_value() { set_text(to_text()); }
};

class CheckCell final : public TableCell {
public:
    void set_value(bool on)
    {
        value = on;
        show_value();
    }
    [[nodiscard]] bool less(const TableCell& other) const override;
    [[nodiscard]] bool equals(const TableCell& other) const override;
    [[nodiscard]] core::EngineString to_text() const override { return core::EngineString(value ? "X" : ""); }
    [[nodiscard]] CellType type() const override { return CellType::check; }
    bool value = false;
};

class IntegerCell final : public TableCell {
public:
    void set_value(int32_t number)
    {
        value = number;
        show_value();
    }
    [[nodiscard]] bool less(const TableCell& other) const override;
    [[nodiscard]] bool equals(const TableCell& other) const override;
    [[nodiscard]] core::EngineString to_text() const override { return core::EngineString(value); }
    [[nodiscard]] CellType type() const override { return CellType::integer; }
    int32_t value = 0;
};

class Count64Cell final : public TableCell {
public:
    void set_value(uint64_t number)
    {
        value = number;
        show_value();
    }
    [[nodiscard]] bool less(const TableCell& other) const override;
    [[nodiscard]] bool equals(const TableCell& other) const override;
    [[nodiscard]] core::EngineString to_text() const override { return core::EngineString(value); }
    [[nodiscard]] CellType type() const override { return CellType::count64; }
    uint64_t value = 0;
};

class TextCell final : public TableCell {
public:
    // Stores the text and shows it fitted: too wide for the cell, it is cut
    // with "..." (down to one character and "..."); when even that does not
    // fit, the whole text shows.
    void set_value(const core::EngineString& new_value);
    [[nodiscard]] bool less(const TableCell& other) const override;
    [[nodiscard]] bool equals(const TableCell& other) const override;
    [[nodiscard]] core::EngineString to_text() const override { return value; }
    [[nodiscard]] CellType type() const override { return CellType::text; }
    core::EngineString value;
};

class PairCell final : public TableCell {
public:
    void set_value(int32_t first_value, int32_t second_value);
    [[nodiscard]] bool less(const TableCell& other) const override;
    [[nodiscard]] bool equals(const TableCell& other) const override;
    [[nodiscard]] core::EngineString to_text() const override;
    [[nodiscard]] CellType type() const override { return CellType::pair; }
    int32_t first = 0;
    int32_t second = 0;
};

// A cell of that type with its zero value; a type outside 0..4 is a fatal
// error ("Unknown cell type: %d"): cell types come from the engine's own code.
[[nodiscard]] std::unique_ptr<TableCell> make_table_cell(int32_t type);

}  // namespace zyn::ui
