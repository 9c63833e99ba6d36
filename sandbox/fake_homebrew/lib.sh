# Shared by the scripts of the fake Homebrew prefix: where its state lives, and the call log.
# The harness puts the prefix in place of "@PREFIX@" when it installs the scripts.

fake_prefix="@PREFIX@"
fake_state="$fake_prefix/var/homebrew/fake"

# Takes the fake's lock for the rest of the calling script, so that calls made at the same time
# (the version switch stops every version at once) neither interleave their log records nor lose
# each other's state changes; then logs the call.
#
# Two logs: calls.log holds one readable line per call ("sudo " in front when it came through the
# sudo shim, every argument as bash's printf %q writes it); calls.argv holds the same calls as
# NUL-terminated fields (argument count, "sudo" or "plain", tool, arguments) so that the tests
# read back exactly the words that arrived, whatever they hold.
fake_begin() {
  local tool=$1
  shift
  # A slower Homebrew for the benchmarks: every call takes this many seconds more, outside the
  # lock, so calls made at the same time still overlap.
  if [[ -n ${CORVANE_FAKE_DELAY:-} ]]; then
    sleep "$CORVANE_FAKE_DELAY"
  fi
  exec 9>>"$fake_state/lock"
  flock 9
  local marker=plain
  if [[ ${CORVANE_FAKE_SUDO:-} == 1 ]]; then
    marker=sudo
  fi
  {
    if [[ $marker == sudo ]]; then
      printf 'sudo '
    fi
    printf '%s' "$tool"
    if (($#)); then
      printf ' %q' "$@"
    fi
    printf '\n'
  } >>"$fake_state/calls.log"
  {
    printf '%s\0%s\0%s\0' "$#" "$marker" "$tool"
    if (($#)); then
      printf '%s\0' "$@"
    fi
  } >>"$fake_state/calls.argv"
}

fake_under_sudo() {
  [[ ${CORVANE_FAKE_SUDO:-} == 1 ]]
}

fake_fail() {
  echo "Error: $*" >&2
  exit 1
}
