#!/usr/bin/env bash
# Runs the program under address-space limits (prlimit --as) on Xvfb and drives a watched run of
# 9,999 numbers in each: Start, the question answered 是, then waits for the end. Prints one line
# per run and a table per limit:
#   works      the time box "耗时 :" appeared
#   box        the out-of-memory box "错误" appeared
#   no-start   the program ended before its window was shown
#   ended      the program ended later without either box
#   no-question  Start brought no question within 20 s
#   hung       neither box, and no CPU time used for 60 s
# Needs Xvfb and xdotool.
#
#   bench/address_limit_runs.sh [-p program] [-n runs] [-j parallel] [-s folder] [MiB...]
# Default: build/phonegen, 1 run, 3 in parallel, limits 150 200 ... 700. With -s, the threads'
# stacks of a hung program are written to the folder (needs gdb).
set -uo pipefail

program=build/phonegen
runs=1
parallel=3
stacks_dir=""
while getopts "p:n:j:s:" option; do
  case $option in
  p) program=$OPTARG ;;
  n) runs=$OPTARG ;;
  j) parallel=$OPTARG ;;
  s) stacks_dir=$(realpath "$OPTARG") ;;
  *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
limits=("$@")
[ ${#limits[@]} -gt 0 ] || limits=(150 200 250 300 350 400 450 500 550 600 650 700)
for tool in Xvfb xdotool prlimit iconv; do
  command -v $tool >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }

work=$(mktemp -d)
servers=()
cleanup() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# The program reads config.ini beside itself: a copy of it with a count of 9,999.
cp "$program" "$work/phonegen"
printf '[配置文件]\r\n生成次数=9999\r\n' | iconv -f UTF-8 -t GBK >"$work/config.ini"

# One X server per parallel slot.
displays=()
for ((slot = 0; slot < parallel; slot++)); do
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display-$slot" 2>/dev/null &
  servers+=($!)
  for ((i = 0; i < 100; i++)); do
    [ -s "$work/display-$slot" ] && break
    sleep 0.1
  done
  [ -s "$work/display-$slot" ] || { echo "Xvfb did not start" >&2; exit 1; }
  displays+=(":$(head -1 "$work/display-$slot")")
done

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }

visible() { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1; }

# run <display> <limit MiB> <log file> [<stacks file>]: prints the outcome.
run() {
  local display=$1 limit=$2 log=$3 stacks=$4 pid window="" question="" outcome="" ticks
  local last_ticks since
  export DISPLAY=$display
  prlimit --as=$((limit << 20)) -- "$work/phonegen" 2>"$log" &
  pid=$!
  for ((i = 0; i < 200; i++)); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "no-start(rc=$?)"; return; }
    [ -n "$(visible "$pid" 错误)" ] && { kill -9 "$pid"; wait "$pid" 2>/dev/null; echo box; return; }
    window=$(visible "$pid" 手机号码生成器)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { kill -9 "$pid"; wait "$pid" 2>/dev/null; echo "no-window"; return; }
  # Start, until the question shows (a click before the window takes input is lost). The
  # question answers itself 是 after 8 s; Return on its focused 是 is quicker.
  for ((i = 0; i < 100; i++)); do
    ((i % 25 == 0)) && xdotool mousemove --window "$window" 120 226 click 1
    sleep 0.2
    question=$(visible "$pid" 温馨提示)
    [ -n "$question" ] && break
  done
  if [ -z "$question" ]; then
    outcome=no-question
    [ -n "$stacks" ] && gdb -p "$pid" -batch -ex "thread apply all bt" >"$stacks" 2>&1
  else
    xdotool windowfocus "$question" key Return 2>/dev/null
  fi
  last_ticks=$(cpu_ticks "$pid")
  since=$SECONDS
  while [ -z "$outcome" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      outcome="ended(rc=$?)"
      break
    fi
    [ -n "$(visible "$pid" 耗时)" ] && { outcome=works; break; }
    [ -n "$(visible "$pid" 错误)" ] && { outcome=box; break; }
    ticks=$(cpu_ticks "$pid")
    if [ "$ticks" != "$last_ticks" ]; then
      last_ticks=$ticks
      since=$SECONDS
    elif ((SECONDS - since >= 60)); then
      outcome=hung
      [ -n "$stacks" ] && gdb -p "$pid" -batch -ex "thread apply all bt" >"$stacks" 2>&1
      break
    fi
    sleep 0.5
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "$outcome"
}

# Each job: limit and run number; results land in $work/results.
jobs_list=()
for limit in "${limits[@]}"; do
  for ((r = 1; r <= runs; r++)); do jobs_list+=("$limit $r"); done
done
: >"$work/results"
slot_loop() {
  local slot=$1 index limit r outcome
  for ((index = slot; index < ${#jobs_list[@]}; index += parallel)); do
    read -r limit r <<<"${jobs_list[$index]}"
    outcome=$(run "${displays[$slot]}" "$limit" "$work/log-$limit-$r" "$stacks_dir${stacks_dir:+/stacks-$limit-$r}")
    if grep -q "Thread creation error" "$work/log-$limit-$r"; then outcome+="+thread-error"; fi
    [ -n "$stacks_dir" ] && cp "$work/log-$limit-$r" "$stacks_dir/stderr-$limit-$r"
    echo "$limit MiB run $r: $outcome"
    echo "$limit ${outcome%%(*}" >>"$work/results"
  done
}
slots=()
for ((slot = 0; slot < parallel; slot++)); do
  slot_loop "$slot" &
  slots+=($!)
done
wait "${slots[@]}"

echo
printf '%-6s %s\n' MiB outcomes
for limit in "${limits[@]}"; do
  printf '%-6s %s\n' "$limit" "$(awk -v l="$limit" '$1 == l {print $2}' "$work/results" | sort | uniq -c |
    awk '{printf "%s %s, ", $1, $2}' | sed 's/, $//')"
done
