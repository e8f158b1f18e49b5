#pragma once
// Widget kinds (Widget::kind) that code outside the widgets tells apart:
// the presentation runtime (whose value changes reach the scripts) and the
// overlay setters (which apply to some kinds only). The widgets with a
// class of their own name theirs there (FocusWidget::kKind, ...).

#include <cstdint>

namespace zyn::ui {

constexpr int32_t kPlainKind = 0;
constexpr int32_t kButtonKind = 1;
constexpr int32_t kSliderKind = 2;
constexpr int32_t kProgressBarKind = 3;
constexpr int32_t kMeshOverlayKind = 4;
constexpr int32_t kComboBoxKind = 5;
constexpr int32_t kMeshButtonKind = 9;
constexpr int32_t kTextButtonKind = 10;
constexpr int32_t kArrowSelectorKind = 14;

}  // namespace zyn::ui
