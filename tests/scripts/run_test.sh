#!/usr/bin/env bash
# scripts/run as a newcomer meets it, in a scratch checkout of its own: the real script, the built
# corvane and corvane-sandbox, a bootstrap that has nothing to install and a cmake that stands in
# for the build (it answers as CMake and Ninja do, records its arguments, and can be held).
#
#   run_test.sh CASE
#
# CASE is one of the functions named case_* below. The environment names CORVANE_SOURCE_DIR (the
# checkout whose scripts/run is tested), CORVANE_EXECUTABLE and CORVANE_SANDBOX_TOOL. Exit status
# 0 when the case passed, 77 when the machine lacks what it needs (CTest reports a skip), 1
# otherwise.
set -uo pipefail

skip() {
  echo "SKIPPED: $*"
  exit 77
}
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# Stops the case at once: what follows makes no sense after this.
fatal() {
  echo "FAILED: $*" >&2
  exit 1
}

case_name=${1:?a case}
for program in Xvfb trayer xdotool import flock unshare nsenter setsid; do
  command -v "$program" >/dev/null || skip "$program is not installed"
done
if [[ $(id -u) -eq 0 ]]; then
  unshare --mount true 2>/dev/null || skip "this machine allows no mount namespace"
else
  unshare --user --map-root-user --mount true 2>/dev/null ||
    skip "this machine allows no unprivileged user namespace"
fi

# --- The scratch checkout. -------------------------------------------------------------------------

scratch=$(mktemp -d /tmp/corvane-run-test.XXXXXX)
chmod 0755 "$scratch"
checkout=$scratch/checkout
# The run folders go here, so that the case sees every one of them.
temporary=$scratch/tmp
bin=$scratch/bin
calls=$scratch/cmake.calls
hold=$scratch/hold-build
mkdir -p "$checkout/scripts" "$checkout/build/default/src" "$checkout/build/default/sandbox" \
  "$temporary" "$bin"
chmod 1777 "$temporary"
cp "$CORVANE_SOURCE_DIR/scripts/run" "$checkout/scripts/run"
printf '#!/bin/sh\nexit 0\n' >"$checkout/scripts/bootstrap"
chmod 0755 "$checkout/scripts/bootstrap"
ln -s "$CORVANE_EXECUTABLE" "$checkout/build/default/src/corvane"
ln -s "$CORVANE_SANDBOX_TOOL" "$checkout/build/default/sandbox/corvane-sandbox"
cat >"$bin/cmake" <<'EOF'
#!/usr/bin/env bash
printf '%s\n' "$*" >>"$FAKE_CMAKE_CALLS"
cache=build/default/CMakeCache.txt
case $1 in
  --preset)
    made_in=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache" 2>/dev/null)
    if [[ -n $made_in && $made_in != "$PWD/build/default" ]]; then
      echo "CMake Error: The current CMakeCache.txt directory $PWD/$cache is different than the directory $made_in where CMakeCache.txt was created. This may result in binaries being created in the wrong place. If you are not sure, reedit the CMakeCache.txt"
      exit 1
    fi
    echo "CMAKE_CACHEFILE_DIR:INTERNAL=$PWD/build/default" >"$cache"
    echo "-- Build files have been written to: $PWD/build/default"
    ;;
  --build)
    while [[ -e $FAKE_CMAKE_HOLD ]]; do sleep 0.1; done
    for step in 1 2 3; do
      echo "[$step/3] Building CXX object step$step.o"
    done
    if [[ -n ${FAKE_CMAKE_FAILS:-} ]]; then
      echo "FAILED: step3.o"
      exit 1
    fi
    ;;
esac
EOF
chmod 0755 "$bin/cmake"

# scripts/run in the scratch checkout as the machine's user has it, with no display and the
# stand-in cmake first on the PATH; as the user $1 when one is given. A script of its own, so that
# tmux's shell can run it too, and every step execs the next: its pid is the script's.
write_run_command() {
  local user=${1:-}
  {
    echo '#!/bin/sh'
    printf 'exec env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY PATH=%q TMPDIR=%q \\\n' \
      "$bin:$PATH" "$temporary"
    printf '  FAKE_CMAKE_CALLS=%q FAKE_CMAKE_HOLD=%q \\\n' "$calls" "$hold"
    if [[ -n $user ]]; then
      printf '  HOME=/nonexistent setpriv --reuid=%q --regid=%q --clear-groups \\\n' \
        "$user" "$(id -gn "$user")"
    fi
    printf '  %q "$@"\n' "$checkout/scripts/run"
  } >"$scratch/run"
  chmod 0755 "$scratch/run"
}
write_run_command
run_script() {
  "$scratch/run" "$@"
}
unset CORVANE_TEST_JOBS

# Waits up to $3 seconds (60) for the file $1 to hold the text $2.
await_text() {
  local step
  for ((step = 0; step < ${3:-60} * 10; step++)); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to 30 seconds for the process $1 (a child of this shell) to end; its exit status in
# ended_with, or false when it still runs.
await_end() {
  local step
  for ((step = 0; step < 300; step++)); do
    if ! kill -0 "$1" 2>/dev/null; then
      ended_with=0
      wait "$1" || ended_with=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The pids of the processes whose working folder lies in the scratch checkout: everything
# scripts/run started stays there.
processes_of_the_run() {
  local entry folder
  for entry in /proc/[0-9]*; do
    folder=$(readlink "$entry/cwd" 2>/dev/null) || continue
    [[ $folder == "$checkout" || $folder == "$checkout"/* ]] && echo "${entry#/proc/}"
  done
}

# Nothing of a run is left: no process (its X server and tray host included), no session file,
# no run folder; and Corvane's log holds no sanitizer report. Other runs on the machine may have
# a server on the same display number by now: only the working folder tells the run's own.
expect_nothing_left() {
  local step left
  for ((step = 0; step < 100; step++)); do
    left=$(processes_of_the_run)
    [[ -z $left ]] && break
    sleep 0.1
  done
  if [[ -n $left ]]; then
    fail "processes of the run are left: $(ps -o pid=,ppid=,sid=,stat=,args= -p "${left//$'\n'/,}")"
  fi
  [[ -e $checkout/build/sandbox/session ]] && fail "the session file is left"
  if [[ -n $(ls -A "$temporary") ]]; then
    fail "run folders are left: $(ls -A "$temporary")"
  fi
  if grep -E 'ERROR: (Address|Leak|Thread)Sanitizer|runtime error:' \
    "$checkout/build/corvane-run.log" 2>/dev/null; then
    fail "Corvane's log holds a sanitizer report"
  fi
}

started=()
# Starts scripts/run in a session of its own (as from a terminal: a group of its own for Ctrl-C)
# with its output in $1; its pid in run_pid.
start_run() {
  local output=$1
  shift
  # A background command of a script starts with INT ignored, and a script cannot trap what it
  # started ignoring: a terminal's Ctrl-C would reach it.
  setsid env --default-signal=INT "$scratch/run" "$@" >"$output" 2>&1 &
  run_pid=$!
  started+=("$run_pid")
}
# Whatever a failed case left running is ended with it.
end_started() {
  local pid
  for pid in "${started[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap end_started EXIT

# The display scripts/run said it started.
display_in() {
  sed -n 's/^scripts\/run: Corvane runs on the virtual display \(:[0-9]*\) .*/\1/p' "$1"
}

# --- The cases. -----------------------------------------------------------------------------------

# Ends a running sandbox with a signal, as a user does (Ctrl-C is INT to the whole group; a
# kill is TERM to the script; a closed terminal HUP), and checks how it ended. While it runs,
# what another terminal asks of it works: an address is handed over, --display names its display,
# and the phpinfo page Corvane makes stays in the sandbox's own /tmp.
case_EndsWithTheSignalsStatusAndSaysSo() {
  local signal number target output display session_pid page previous
  for signal in INT:2:group TERM:15:script HUP:1:script; do
    IFS=: read -r signal number target <<<"$signal"
    output=$scratch/run-$signal.out
    start_run "$output"
    await_text "$output" "Corvane keeps running" 120 || fatal "no sandbox ran ($signal): $(cat "$output")"
    display=$(display_in "$output")

    [[ $(run_script --display 2>&1) == "$display" ]] ||
      fail "--display did not name $display: $(run_script --display 2>&1)"
    local said
    said=$(run_script corvane://phpinfo 2>&1) || fail "the address was not taken: $said"
    [[ $said == "scripts/run: handed corvane://phpinfo to the sandbox's Corvane" ]] ||
      fail "what the hand-over said: $said"
    session_pid=$(sed -n 's/^pid=//p' "$checkout/build/sandbox/session")
    page=
    for _ in $(seq 300); do
      page=$(nsenter --target "$session_pid" --mount -- sh -c 'ls -d /tmp/corvane_phpinfo.*' 2>/dev/null)
      [[ -n $page ]] && break
      sleep 0.1
    done
    [[ -n $page ]] || fail "no phpinfo page in the sandbox's /tmp"
    [[ -n $page && -e $page ]] && fail "the phpinfo page $page is in the machine's /tmp"

    if [[ $target == group ]]; then
      kill "-$signal" -- "-$run_pid"
    else
      kill "-$signal" "$run_pid"
    fi
    await_end "$run_pid" || fatal "scripts/run did not end on $signal"
    [[ $ended_with -eq $((128 + number)) ]] ||
      fail "scripts/run ended on $signal with status $ended_with, not $((128 + number))"
    [[ $(tail -n 1 "$output") =~ ^scripts/run:\ everything\ has\ stopped\;\ Corvane\'s\ exit\ status\ was\ [0-9]+$ ]] ||
      fail "the last line after $signal: $(tail -n 1 "$output")"
    expect_nothing_left
    if [[ -n ${previous:-} ]]; then
      cmp -s "$previous" "$checkout/build/corvane-run.previous.log" ||
        fail "the previous run's log was not kept as build/corvane-run.previous.log"
    fi
    previous=$scratch/corvane-run-$signal.log
    cp "$checkout/build/corvane-run.log" "$previous"
  done
}

# A closed terminal: scripts/run started from a shell in tmux, whose session is killed. The
# hang-up reaches every shell on the terminal, more than once; it has to end all the run
# started, whichever arrives first.
case_AClosedTerminalEndsEverything() {
  command -v tmux >/dev/null || skip "tmux is not installed"
  local socket=corvane-run-test-$$ round
  local output=$scratch/pane.out
  for round in 1 2; do
    tmux -L "$socket" -f /dev/null new-session -d -x 200 -y 50 \
      "bash --norc --noprofile -i" || fatal "tmux did not start"
    tmux -L "$socket" pipe-pane -o "cat >>'$output'"
    tmux -L "$socket" send-keys -l "cd '$checkout' && '$scratch/run'"
    tmux -L "$socket" send-keys Enter
    if ! await_text "$output" "Corvane keeps running" 120; then
      tmux -L "$socket" kill-server
      fatal "no sandbox ran in tmux: $(cat "$output")"
    fi
    tmux -L "$socket" kill-server
    local before=$failures
    expect_nothing_left
    if ((failures > before)); then
      echo "what the terminal showed:" >&2
      tr -d '\r' <"$output" | sed 's/\x1b\[K//g' >&2
      tail -n 5 "$checkout/build/corvane-run.log" >&2
    fi
    : >"$output"
  done
}

# As an ordinary user: the sandbox starts in a user namespace, and an address reaches it.
case_RunsForAnOrdinaryUser() {
  [[ $(id -u) -eq 0 ]] || skip "switching to an ordinary user needs root"
  setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups \
    unshare --user --map-root-user --mount true 2>/dev/null ||
    skip "this machine allows no unprivileged user namespace"
  chown -R nobody "$checkout"
  write_run_command nobody
  local output=$scratch/nobody.out said
  start_run "$output"
  await_text "$output" "Corvane keeps running" 120 || fatal "no sandbox ran: $(cat "$output")"
  said=$(run_script corvane://list 2>&1) || fail "the address was not taken: $said"
  [[ $said == "scripts/run: handed corvane://list to the sandbox's Corvane" ]] ||
    fail "what the hand-over said: $said"
  kill -TERM "$run_pid"
  await_end "$run_pid" || fatal "scripts/run did not end on TERM"
  [[ $ended_with -eq 143 ]] || fail "scripts/run ended with status $ended_with, not 143"
  expect_nothing_left
}

# While a sandbox starts (it builds), neither an address nor a second start believe a session
# that a run which did not end cleanly left behind: its pid now belongs to another process, in
# a namespace that is not the sandbox's. The address waits for the sandbox and reaches it.
case_WaitsForTheSandboxThatStarts() {
  local output=$scratch/run.out address=$scratch/address.out stranger
  touch "$hold"
  start_run "$output"
  await_text "$output" "building Corvane" 30 || fatal "the run did not start building: $(cat "$output")"
  # The process that has the pid the session names now: one with an empty /usr/local.
  setsid unshare --mount --propagation private -- \
    bash -c 'mount -t tmpfs tmpfs /usr/local && exec sleep 300' &
  stranger=$!
  started+=("$stranger")
  for _ in $(seq 100); do
    [[ $(readlink "/proc/$stranger/ns/mnt") != "$(readlink /proc/self/ns/mnt)" ]] && break
    sleep 0.1
  done
  mkdir -p "$checkout/build/sandbox"
  printf 'run=%s\npid=%s\nmnt=%s\ndisplay=:99\nruntime=/tmp/corvane-runtime\nhome=%s\nxauthority=\n' \
    "an-old-run" "$stranger" "$(readlink "/proc/$stranger/ns/mnt")" \
    "$checkout/build/sandbox/home" >"$checkout/build/sandbox/session"

  local second status=0
  second=$(run_script 2>&1) || status=$?
  [[ $status -eq 1 && $second == *"a sandbox is starting already"* ]] ||
    fail "a second start while one builds said (status $status): $second"

  run_script corvane://list >"$address" 2>&1 &
  local address_pid=$!
  await_text "$address" "the sandbox is starting" 30 ||
    fail "the address did not wait for the sandbox: $(cat "$address")"
  rm -f "$hold"
  await_end "$address_pid" || fatal "the address was never handed over"
  [[ $ended_with -eq 0 ]] || fail "the address ended with status $ended_with: $(cat "$address")"
  [[ $(tail -n 1 "$address") == "scripts/run: handed corvane://list to the sandbox's Corvane" ]] ||
    fail "what the address said: $(cat "$address")"
  grep -q "Saving first-time preferences\|\[FAIL\]" "$address" &&
    fail "a Corvane of its own ran for the address: $(cat "$address")"

  kill -TERM "$run_pid"
  await_end "$run_pid" || fatal "scripts/run did not end on TERM"
  [[ $ended_with -eq 143 ]] || fail "scripts/run ended with status $ended_with, not 143"
  expect_nothing_left
}

# The build shows its steps on one line of the terminal and runs as many jobs as
# CORVANE_TEST_JOBS says; a value that is no number is refused before anything runs.
case_TheBuildShowsItsStepsAndKeepsToTheJobs() {
  command -v script >/dev/null || skip "script (util-linux) is not installed"
  local output=$scratch/terminal.out status=0
  FAKE_CMAKE_FAILS=1 CORVANE_TEST_JOBS=3 script -qec "$scratch/run" /dev/null >"$output" 2>&1 ||
    status=$?
  [[ $status -ne 0 ]] || fail "a failed build ended with status 0"
  grep -q $'\r\e\[Kscripts/run: building, step 3 of 3' "$output" ||
    fail "no updating progress line: $(cat -A "$output")"
  grep -qx -- "--build --preset default --parallel 3 --target corvane corvane-sandbox" "$calls" ||
    fail "the build did not keep to 3 jobs: $(cat "$calls")"
  grep -q "the build failed" "$output" || fail "the failure was not told: $(cat "$output")"
  grep -q '^FAILED: step3.o' "$output" || fail "the build's own failure was not shown"

  : >"$calls"
  status=0
  output=$(CORVANE_TEST_JOBS=many timeout 60 "$scratch/run" 2>&1) || status=$?
  [[ $status -eq 2 && $output == *"CORVANE_TEST_JOBS must be a positive whole number"* ]] ||
    fail "CORVANE_TEST_JOBS=many gave status $status: $output"
  [[ -s $calls ]] && fail "cmake ran although the jobs were refused"
  expect_nothing_left
}

# A checkout moved after its first build: its build cache names the old folder, which CMake
# refuses; the run makes it anew and starts, with or without --fresh.
case_AMovedCheckoutBuilds() {
  local flag output status
  for flag in "" --fresh; do
    echo "CMAKE_CACHEFILE_DIR:INTERNAL=/elsewhere/checkout/build/default" \
      >"$checkout/build/default/CMakeCache.txt"
    mkdir -p "$checkout/build/default/CMakeFiles"
    output=$scratch/moved${flag}.out
    status=0
    run_script --screenshot-only $flag >"$output" 2>&1 || status=$?
    [[ $status -eq 0 ]] || fail "the moved checkout's run ${flag:-without a flag} ended with $status: $(cat "$output")"
    grep -q "its build cache is made anew" "$output" ||
      fail "the stale cache was not told ${flag:-without a flag}: $(cat "$output")"
    grep -q "screenshot saved" "$output" || fail "no screenshot ${flag:-without a flag}"
    expect_nothing_left
  done
}

declare -F "case_$case_name" >/dev/null || fatal "no case $case_name"
"case_$case_name"
if ((failures)); then
  echo "$failures check(s) of $case_name failed" >&2
  exit 1
fi
echo "passed: $case_name"
