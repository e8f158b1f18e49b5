#!/usr/bin/env bash
# The order checks themselves: each must reject every form of an upward
# reach planted in a small fixture, naming it, and accept a clean fixture.
# usage: order_checks_test.sh <nm> <link fixture libraries folder> <library>...
# (the fixture libraries are built by tests/CMakeLists.txt, one folder a case;
# the libraries are the build's link order, the lowest first).
set -euo pipefail
tests="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
usage="usage: order_checks_test.sh <nm> <link fixture libraries folder> <library>..."
nm_tool="${1:?$usage}"
link_libraries="${2:?$usage}"
[ $# -gt 2 ] || { echo "$usage"; exit 2; }
order=("${@:3}")
includes="$tests/fixtures/include_order"

source "$tests/check_expectations.sh"

# The include check: folder of the fixture, outcome, what it must report.
include_cases=(
  "clean|pass|include order: 9 includes follow the library order"
  "angle_upward|fail|core/upward.cpp:3: core includes <app/application.h> of the later library app"
  "dot_dot_upward|fail|scene/terrain/upward.cpp:3: scene includes \"../../mission/mission.h\" of the later library mission"
  "dot_dot_inside_path|fail|core/upward.cpp:2: core includes \"core/../app/application.h\" of the later library app"
  "angle_dot_dot|fail|core/upward.cpp:2: core includes <core/../app/application.h> of the later library app"
  "dot_dot_own_library|fail|scene/terrain/chunk.cpp:2: \"../scene.h\" goes through \"..\""
  "macro_include|fail|core/hidden.cpp:3: #include HIDDEN_HEADER: an include the check cannot read"
)
for entry in "${include_cases[@]}"; do
  IFS='|' read -r folder outcome text <<< "$entry"
  expect "include order, $folder" "$outcome" "$text" bash "$tests/check_include_order.sh" "$includes/$folder"
done
# The order the build passes decides: the clean fixture breaks it once app comes before core.
expect "include order, order given" fail "core/log.h:3: core includes \"platform/fs.h\" of the later library platform" \
  bash "$tests/check_include_order.sh" "$includes/clean" app core platform scene
expect "include order, same order given" pass "include order: 9 includes follow the library order" \
  bash "$tests/check_include_order.sh" "$includes/clean" platform core scene app
# A screen's header from a lower library, on the build's order and on the
# check's own: the lower library switches screens through the window stack
# instead. Nor may the stack itself make a screen.
screen_from_operations='operations/show_message.cpp:3: operations includes "windows/message_window.h" of the later library windows'
expect "include order, screen from operations" fail "$screen_from_operations" \
  bash "$tests/check_include_order.sh" "$includes/screen_from_operations" "${order[@]}"
expect "include order, screen from operations, default order" fail "$screen_from_operations" \
  bash "$tests/check_include_order.sh" "$includes/screen_from_operations"
expect "include order, screen from the window stack" fail \
  'ui/window_stack/window_stack.cpp:2: ui includes "windows/message_window.h" of the later library windows' \
  bash "$tests/check_include_order.sh" "$includes/screen_from_window_stack" "${order[@]}"
# The quoted form, the first the check knew.
expect "include order, quoted" fail 'core/upward.cpp:3: core includes "app/application.h" of the later library app' \
  bash "$tests/check_include_order.sh" "$tests/fixtures/include_order_violation"

# The link check: folder of the fixture libraries, outcome, what it must report.
link_cases=(
  "clean|pass|link order: "
  "upward_call|fail|core (core.cpp.o) needs app_request_quit(), defined only in the later library app"
  "upward_variable|fail|core (core.cpp.o) needs app_frame_count, defined only in the later library app"
  "upward_class|fail|core (core.cpp.o) needs vtable for AppWindow, defined only in the later library app"
  "screen_from_operations|fail|operations (operations.cpp.o) needs windows_push_message_window(), defined only in the later library windows"
)
for entry in "${link_cases[@]}"; do
  IFS='|' read -r folder outcome text <<< "$entry"
  pairs=()
  for library in "${order[@]}"; do
    archive="$link_libraries/$folder/lib$library.a"
    [ -f "$archive" ] && pairs+=("$library=$archive")
  done
  expect "link order, $folder" "$outcome" "$text" bash "$tests/check_link_order.sh" "$nm_tool" "${pairs[@]}"
done

exit "$failed"
