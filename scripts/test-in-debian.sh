#!/usr/bin/env bash
# Runs scripts/test.sh as root inside a fresh Debian root (debootstrap, minbase) of the given
# release, on a clean clone of the current commit: what a new user of that release gets from the
# README's test command. The root lives in a temporary folder under ${TMPDIR:-/var/tmp} (a few GB)
# and is removed at the end, whatever the outcome. Needs root (uses sudo otherwise).
# Usage: scripts/test-in-debian.sh [release, default trixie]
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
cd -- "$(dirname -- "$0")/.."
release=${1:-trixie}
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

scripts/setup.sh debootstrap git
# Run through sudo, this is root reading a repository that another user owns.
git_here() { git -c safe.directory='*' "$@"; }
commit=$(git_here rev-parse HEAD)
if [ -n "$(git_here status --porcelain --untracked-files=no)" ]; then
  echo "Note: uncommitted changes are not tested; testing commit $commit."
fi

# The Debian archive this machine's apt uses, when this machine runs Debian: the first http(s)
# source of its own release, in the one-line or the deb822 format. Empty otherwise, which leaves
# debootstrap's default.
host_mirror() {
  local id codename
  # shellcheck source=/dev/null
  id=$(. /etc/os-release && echo "${ID:-}")
  # shellcheck source=/dev/null
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ "$id" = debian ] && [ -n "$codename" ] || return 0
  local lists=() sources=()
  shopt -s nullglob
  [ -f /etc/apt/sources.list ] && lists+=(/etc/apt/sources.list)
  lists+=(/etc/apt/sources.list.d/*.list)
  sources=(/etc/apt/sources.list.d/*.sources)
  shopt -u nullglob
  {
    if [ ${#lists[@]} -gt 0 ]; then
      sed -E 's/#.*//; s/\[[^]]*\]//' "${lists[@]}" |
        awk -v c="$codename" '$1 == "deb" && $3 == c { print $2 }'
    fi
    if [ ${#sources[@]} -gt 0 ]; then
      awk -v c="$codename" '
        BEGIN { RS = ""; FS = "\n" }
        {
          types = ""; uris = ""; suites = ""; enabled = ""; key = ""
          for (i = 1; i <= NF; i++) {
            line = $i
            if (line ~ /^#/)
              continue
            if (line ~ /^[ \t]/)
              value = line
            else if (match(line, /^[A-Za-z-]+:/)) {
              key = tolower(substr(line, 1, RLENGTH - 1))
              value = substr(line, RLENGTH + 1)
            } else
              continue
            if (key == "types") types = types " " value
            else if (key == "uris") uris = uris " " value
            else if (key == "suites") suites = suites " " value
            else if (key == "enabled") enabled = enabled " " tolower(value)
          }
          if (enabled ~ /no/ || (types " ") !~ / deb / || (suites " ") !~ (" " c " "))
            next
          n = split(uris, uri, /[ \t]+/)
          for (j = 1; j <= n; j++)
            if (uri[j] != "")
              print uri[j]
        }' "${sources[@]}"
    fi
  } | grep -E '^https?://' | head -n 1 || true
}

base=${TMPDIR:-/var/tmp}
# debootstrap passes the root's path on to its tools unquoted.
case $base in
  *[[:space:]]*)
    echo "debootstrap cannot make a root in a folder whose path holds a blank: $base. Set TMPDIR to another folder." >&2
    exit 1
    ;;
esac
root=$(mktemp -d -- "$base/phonegen-$release.XXXXXX")
# The root of a system: every user reaches its files (the tests act as user 65534 too).
chmod 755 "$root"

# Everything mounted below the root, deepest first, one a line. The kernel writes a blank, a tab,
# a line feed and a backslash in a mount point as an octal escape.
mounts_below_root() {
  ROOT="$root/" awk '
    function unescape(s,   out, i) {
      out = ""
      while ((i = index(s, "\\")) > 0) {
        out = out substr(s, 1, i - 1) sprintf("%c", substr(s, i + 1, 1) * 64 + substr(s, i + 2, 1) * 8 + substr(s, i + 3, 1))
        s = substr(s, i + 4)
      }
      return out s
    }
    { m = unescape($5) }
    index(m, ENVIRON["ROOT"]) == 1 { print m }' /proc/self/mountinfo | sort -r
}

# Processes whose root directory is the Debian root (its path holds no blank, see above).
processes_in_root() {
  find /proc -mindepth 2 -maxdepth 2 -name root -type l -printf '%h\t%l\n' 2>/dev/null |
    ROOT=$root awk -F '\t' '$2 == ENVIRON["ROOT"] { sub(/^\/proc\//, "", $1); print $1 }' || true
}

# Whether any process of the given process group is still running (zombies, which only wait to be
# reaped, left out).
group_running() {
  local stat line state pgrp
  for stat in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null <"$stat" || continue
    # Past the command name, which may hold blanks and parentheses: state, parent, group.
    read -r state _ pgrp _ <<<"${line##*) }"
    [ "$pgrp" = "$1" ] && [ "$state" != Z ] && return 0
  done
  return 1
}

# The step running in the background (see run); empty between steps. Each step is a session and a
# process group of its own, so that one signal reaches all of its processes (downloads, dpkg,
# chroot, the tests) at once; started from a shell without job control, setsid does not fork, so
# the group's number is the step's.
child=""
run() {
  setsid "$@" </dev/null &
  child=$!
  wait "$child"
  child=""
}

# Ends the running step's whole process group: TERM, then KILL for what is left after 3 seconds.
# (A process stuck in the kernel may outlive even that; the wait ends after 10 seconds.)
stop_step() {
  local tenths
  [ -n "$child" ] || return 0
  kill -s TERM -- "-$child" 2>/dev/null || true
  for tenths in {1..100}; do
    group_running "$child" || break
    [ "$tenths" -ne 30 ] || kill -s KILL -- "-$child" 2>/dev/null || true
    sleep 0.1
  done
  wait "$child" 2>/dev/null || true
  child=""
}

cleanup() {
  local status=$? m pids round signal
  # A second signal (a terminal or a time limit may send one to every process) must not cut
  # the cleanup short.
  trap - EXIT
  trap '' INT TERM HUP
  stop_step
  # Whatever still runs inside the root, having left the step's group: TERM, KILL after 2 seconds.
  for round in {1..30}; do
    pids=$(processes_in_root)
    [ -n "$pids" ] || break
    signal=TERM
    [ "$round" -le 20 ] || signal=KILL
    # shellcheck disable=SC2086
    kill -s "$signal" $pids 2>/dev/null || true
    sleep 0.1
  done
  while IFS= read -r m; do
    umount -- "$m" 2>/dev/null || umount -l -- "$m" || true
  done < <(mounts_below_root)
  if [ -n "$(mounts_below_root)" ]; then
    echo "Still mounted below $root; left in place." >&2
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mirror=$(host_mirror)
echo "== Debian $release root in $root${mirror:+ from $mirror}"
run debootstrap --variant=minbase "$release" "$root" ${mirror:+"$mirror"}

for d in proc sys dev dev/pts; do
  mount --bind "/$d" "$root/$d"
  # Nothing mounted in here shows up in the machine's own tree.
  mount --make-private "$root/$d"
done
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

git_here clone --quiet --no-hardlinks --upload-pack="git -c safe.directory='*' upload-pack" \
  "$PWD" "$root/root/phonegen"
git_here -C "$root/root/phonegen" checkout --quiet --detach "$commit"

echo "== scripts/test.sh in Debian $release"
run chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c 'cd /root/phonegen && scripts/test.sh'
echo "== Debian $release: passed"
