# Shared helpers of the set-up scripts: installing missing Debian packages and configuring builds.
# Sourced by the scripts in scripts/ (bash).
# shellcheck shell=bash

GW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
GW_JOBS=${GW_JOBS:-$(nproc 2>/dev/null || echo 2)}

gw_say() { printf '%s\n' "gatewarden: $*" >&2; }

# Run a command as root: directly when we are root, through sudo otherwise.
gw_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Packages named in the given list files (one per line, # comments) that dpkg does not report installed.
gw_missing_packages() {
  local f pkg
  for f in "$@"; do
    [ -f "$f" ] || continue
    while read -r pkg _; do
      case "$pkg" in ''|'#'*) continue ;; esac
      dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q 'install ok installed' || printf '%s\n' "$pkg"
    done < "$f"
  done | sort -u
}

GW_APT_UPDATED=0
gw_apt_install() {
  [ "$#" -gt 0 ] || return 0
  if ! command -v apt-get >/dev/null 2>&1; then
    gw_say "apt-get is not available; please install: $*"
    return 1
  fi
  case " $* " in *':i386 '*)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      gw_root dpkg --add-architecture i386 && GW_APT_UPDATED=0
    fi ;;
  esac
  gw_say "installing: $*"
  if [ "$GW_APT_UPDATED" -eq 0 ]; then
    gw_root apt-get update -qq >/dev/null && GW_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive gw_root apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# Install the required package lists (failure is fatal) and the optional ones (best effort).
# Required lists: scripts/packages/<name>.txt; optional lists: scripts/packages/optional-<name>.txt.
# `gw_install_deps play` installs only what building and playing the desktop game needs
# (scripts/packages/desktop.txt); without an argument, every list (what the tests need too).
# shellcheck disable=SC2120  # the argument is optional: without one, every list is installed
gw_install_deps() {
  local req=() opt=() f
  if [ "${1:-}" = "play" ]; then
    req=("$GW_ROOT/scripts/packages/desktop.txt")
  else
    for f in "$GW_ROOT"/scripts/packages/*.txt; do
      case "$(basename "$f")" in optional-*) opt+=("$f") ;; *) req+=("$f") ;; esac
    done
  fi
  local missing
  missing=$(gw_missing_packages "${req[@]}")
  if [ -n "$missing" ]; then
    # shellcheck disable=SC2086  # one word per package name, which never holds a space
    gw_apt_install $missing || { gw_say "could not install the required packages"; return 1; }
  fi
  for f in ${opt[@]+"${opt[@]}"}; do
    missing=$(gw_missing_packages "$f")
    if [ -n "$missing" ]; then
      # The list's first comment line names the checks that go without it.
      # shellcheck disable=SC2086  # one word per package name, which never holds a space
      gw_apt_install $missing ||
        gw_say "$(basename "$f") could not be installed ($missing), so these checks are skipped: $(sed -n '1s/^# *//p' "$f")"
    fi
  done
  return 0
}

# Configure (once) and build a tree: gw_build DIR [cmake -D options...]
gw_build() {
  local dir=$1; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$GW_ROOT" -B "$dir" -G "Unix Makefiles" "$@" >/dev/null || return 1
  else
    cmake "$dir" "$@" >/dev/null || return 1
  fi
  if ! cmake --build "$dir" -j "$GW_JOBS" >"$dir/build.log" 2>&1; then
    grep -E -A3 'error|Error' "$dir/build.log" | head -n 80
    gw_say "build in $dir failed; full log: $dir/build.log"
    return 1
  fi
}
