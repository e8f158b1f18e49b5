# The shared verdict of the tests of the repository's check scripts; sourced.
# expect runs a check and compares its exit and output with what the case
# wants; any mismatch sets failed=1, which the test hands back as its exit.
failed=0
# expect <case> <expected exit: pass|fail> <text the output must hold> <command>...
expect() {
  local name="$1" outcome="$2" text="$3"
  shift 3
  local output status=0
  output="$("$@" 2>&1)" || status=$?
  if [ "$outcome" = pass ] && [ "$status" -ne 0 ]; then
    echo "FAIL $name: refused a clean fixture:"; echo "$output"; failed=1
  elif [ "$outcome" = fail ] && [ "$status" -eq 0 ]; then
    echo "FAIL $name: accepted a planted violation:"; echo "$output"; failed=1
  elif [[ "$output" != *"$text"* ]]; then
    echo "FAIL $name: the output does not say: $text"; echo "$output"; failed=1
  else
    echo "ok   $name"
  fi
}
