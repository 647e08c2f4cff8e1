# Sourced by scripts/test, from the project's root: the suites run quietly into one log. On the screen each has
# its progress in one line (rewritten in place on a terminal; elsewhere dots, an F where something failed); at
# the end come each failure with its output, what did not run and why, the log's name, and last one count of
# everything: "N passed, N failed" (", N skipped" when a test was skipped).

vorti_log=/dev/null
vorti_passed=0
vorti_failed=0
vorti_skipped=0
vorti_not_run=() # "what: why", each
vorti_failures='' # the failures' reports, each with its output
vorti_tty=false
vorti_progress_open=false

# vorti_report_start LOG: the log, emptied; whether the screen is a terminal.
vorti_report_start() {
  vorti_log=$1
  : >"$vorti_log"
  if [ -t 1 ]; then vorti_tty=true; else vorti_tty=false; fi
}

# The progress line. vorti_progress_begin LABEL starts it. On a terminal vorti_progress_show TEXT rewrites it;
# elsewhere vorti_progress_dots DONE TOTAL adds the dots due at DONE of TOTAL (one a test, at most 50 in all),
# and vorti_progress_dot one dot. vorti_progress_end TEXT ends it. A dot is an F when something failed since the
# last one.
vorti_progress_begin() {
  vorti_progress_label=$1
  vorti_progress_open=true
  vorti_dots=0
  vorti_dot=.
  if $vorti_tty; then
    vorti_columns=${COLUMNS:-$(tput cols 2>/dev/null || echo 80)}
    [[ "$vorti_columns" =~ ^[0-9]+$ ]] && [ "$vorti_columns" -ge 20 ] || vorti_columns=80
    vorti_progress_show "..."
  else
    printf '%s: ' "$1"
  fi
}
vorti_progress_show() {
  $vorti_tty || return 0
  local text="$vorti_progress_label: $1"
  printf '\r\033[K%s' "${text:0:vorti_columns-1}"
}
vorti_progress_dots() {
  $vorti_tty && return 0
  local due=$(($2 > 50 ? $1 * 50 / $2 : $1))
  while [ "$vorti_dots" -lt "$due" ]; do vorti_progress_dot; done
}
vorti_progress_dot() {
  $vorti_tty && return 0
  printf '%s' "$vorti_dot"
  vorti_dot=.
  vorti_dots=$((vorti_dots + 1))
}
vorti_progress_end() {
  $vorti_progress_open || return 0
  vorti_progress_open=false
  if $vorti_tty; then
    printf '\r\033[K%s: %s\n' "$vorti_progress_label" "$1"
  else
    [ "$vorti_dots" -eq 0 ] || printf ' '
    printf '%s\n' "$1"
  fi
}

# vorti_counts PASSED FAILED [SKIPPED]: "N passed, N failed", and ", N skipped" when any was.
vorti_counts() {
  printf '%s passed, %s failed' "$1" "$2"
  [ "${3:-0}" -eq 0 ] || printf ', %s skipped' "$3"
}

# vorti_failure TITLE OUTPUT: a failure, for the report at the end; a blank line ends each.
vorti_failure() {
  vorti_failures+="---- $1 ----"$'\n'
  [ -z "$2" ] || vorti_failures+="${2%$'\n'}"$'\n'
  vorti_failures+=$'\n'
}

# vorti_running DONE FAILED NAME: the progress line's text while a suite runs.
vorti_running() {
  printf '%s' "$1"
  [ "$2" -eq 0 ] || printf ' (%s failed)' "$2"
  printf ': %s' "$3"
}

# vorti_run_ctest JUNIT CTEST_ARGUMENT...: ctest, with JUnit's XML in JUNIT; its output goes to the log. Each
# failed test is reported with its output, each skipped one listed with its reason. Returns ctest's status.
vorti_run_ctest() {
  local junit=$1 line rest name reason finished total passed=0 failed=0 skipped=0 status start=$SECONDS reasons
  local report blocks
  shift
  reasons=$(mktemp)
  rm -f "$junit"
  vorti_progress_begin ctest
  # A result line: "  12/345 Test  #67: NAME ....   Passed    0.01 sec", or ***Failed, ***Skipped, ***Timeout,
  # ***Exception: SegFault, ***Not Run (Disabled)... in place of Passed.
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$vorti_log"
    [[ "$line" =~ ^\ *([0-9]+)/([0-9]+)\ Test\ +#[0-9]+:\  ]] || continue
    finished=${BASH_REMATCH[1]}
    total=${BASH_REMATCH[2]}
    rest=${line#*: }
    name=${rest%% .*}
    [ "$name" != "$rest" ] || name=${rest%%  *}
    if [[ "$rest" =~ \ Passed\ +[0-9.]+\ sec$ ]]; then
      passed=$((passed + 1))
    elif [[ "$rest" =~ \*\*\*(Skipped|Not\ Run\ \(Disabled\)) ]]; then
      skipped=$((skipped + 1))
    else
      failed=$((failed + 1))
      vorti_dot=F
      reason=${rest##*\*\*\*}
      [[ "$reason" =~ ^(.*[^ ])\ +[0-9.]+\ sec$ ]] && reason=${BASH_REMATCH[1]}
      printf '%s\t%s\n' "$name" "$reason" >>"$reasons"
    fi
    vorti_progress_show "$(vorti_running "$finished/$total" "$failed" "$name")"
    vorti_progress_dots "$finished" "$total"
  done < <(ctest "$@" --output-junit "$junit" 2>&1)
  wait $! && status=0 || status=$?
  vorti_progress_end "$(vorti_counts "$passed" "$failed" "$skipped") in $((SECONDS - start)) s"
  vorti_passed=$((vorti_passed + passed))
  vorti_failed=$((vorti_failed + failed))
  vorti_skipped=$((vorti_skipped + skipped))

  if [ -f "$junit" ]; then
    report=$(mktemp)
    vorti_ctest_junit "$reasons" "$junit" >"$report"
    while IFS= read -r line; do vorti_not_run+=("$line"); done < <(sed -n 's/^skipped\t//p' "$report")
    blocks=$(sed -n 's/^failed\t//p' "$report" | tr '\036' '\n')
    [ -z "$blocks" ] || vorti_failures+=$blocks$'\n\n'
    rm -f "$report"
  fi
  # ctest stopped for a reason of its own (no test found, an error in a test's set-up): that is a failure too.
  if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
    vorti_failed=$((vorti_failed + 1))
    vorti_failure "ctest ended with exit code $status" "$(grep -v '^ *Start ' "$vorti_log" | tail -n 20)"
  fi
  rm -f "$reasons"
  return "$status"
}

# vorti_ctest_junit REASONS JUNIT: from ctest's JUnit XML, "skipped<TAB>NAME: WHY" for each skipped test (what
# it printed, GoogleTest's frame left aside) and "failed<TAB>REPORT" for each failed one, the report's lines
# joined by \036. REASONS has "NAME<TAB>REASON" for each failed test, as ctest's result line said.
vorti_ctest_junit() {
  awk -v reasons="$1" '
    BEGIN {
      while ((getline line < reasons) > 0) { i = index(line, "\t"); reason[substr(line, 1, i - 1)] = substr(line, i + 1) }
    }
    function unescape(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "'\''", s)
      gsub(/&amp;/, "\\&", s)
      return s
    }
    function keep(s) {
      output = output s "\036"
      if (s !~ /^(\[|Running main\(\)|Note: Google Test filter|$)/) why = why (why == "" ? "" : " ") s
    }
    /<testcase / {
      name = $0; sub(/.*<testcase name="/, "", name); sub(/" classname=.*/, "", name); name = unescape(name)
      skip = 0; fail = / status="fail"/; why = ""; output = ""
    }
    /<skipped/ { skip = 1 }
    /<failure/ { fail = 1 }
    /<system-out>/ { out = 1; sub(/.*<system-out>/, "") }
    out { line = $0; if (sub(/<\/system-out>.*/, "", line)) out = 0; if (out || line != "") keep(unescape(line)) }
    /<\/testcase>/ && skip { print "skipped\t" name ": " (why == "" ? "(no reason given)" : why) }
    /<\/testcase>/ && fail && !skip { print "failed\t---- " name (name in reason ? " (" reason[name] ")" : "") " ----\036" output }
  ' "$2"
}

# vorti_run_checks LABEL COMMAND...: a test program that prints "ok NAME" or "FAIL NAME: WHY" for each check
# (and may say more in lines of its own, "LABEL: ..."); its output goes to the log. Its failed checks are
# reported with whatever else it printed; a program that failed with no failed check counts as one failure.
# Returns its status.
vorti_run_checks() {
  local label=$1 line name passed=0 failed=0 status fails='' other='' start=$SECONDS
  shift
  vorti_progress_begin "$label"
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$vorti_log"
    case "$line" in
      "ok "*)
        passed=$((passed + 1))
        name=${line#ok }
        ;;
      "FAIL "*)
        failed=$((failed + 1))
        vorti_dot=F
        fails+=$line$'\n'
        name=${line#FAIL }
        ;;
      "$label: "*) continue ;;
      *)
        other+=$line$'\n'
        continue
        ;;
    esac
    vorti_progress_show "$(vorti_running "$((passed + failed))" "$failed" "${name#"${name%%[! ]*}"}")"
    vorti_progress_dot
  done < <("$@" 2>&1)
  wait $! && status=0 || status=$?
  if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
    failed=1
    fails="$label ended with exit code $status"$'\n'
  fi
  vorti_progress_end "$(vorti_counts "$passed" "$failed") in $((SECONDS - start)) s"
  vorti_passed=$((vorti_passed + passed))
  vorti_failed=$((vorti_failed + failed))
  [ "$failed" -eq 0 ] || vorti_failure "$label" "$fails$other"
  return "$status"
}

# vorti_report_end: the failures, what did not run, the log's name and last the count. In CI (CI=true)
# something that did not run fails the run: returns 1 then.
vorti_report_end() {
  local status=0
  vorti_progress_end ""
  [ -z "$vorti_failures" ] || printf '\n%s' "$vorti_failures"
  if [ ${#vorti_not_run[@]} -gt 0 ]; then
    echo "Did not run (${#vorti_not_run[@]}):"
    printf '  %s\n' "${vorti_not_run[@]}"
    if [ "${CI:-}" = "true" ]; then
      echo "scripts/test: in CI everything must be built and run"
      status=1
    fi
  fi
  echo "The whole log: $vorti_log"
  vorti_counts "$vorti_passed" "$vorti_failed" "$vorti_skipped"
  echo
  return "$status"
}
