#!/bin/sh
# The window's memory after its first view: starts the program under Xvfb
# on a fresh data folder, waits until its page has drawn (the memory of
# the program and of its web and network processes has not moved for three
# seconds), and prints each one's resident memory and their sum in MB.
#
#   bench/window_memory.sh [path to vantorium]   (default: the bench build's)
#
# Run it where nothing else loads the machine; `taskset -c 0,1` in front
# gives the two-core figure.
set -eu
program=${1:-build/bench/apps/desktop/vantorium}
[ -x "$program" ] || { echo "window_memory: no program at $program" >&2; exit 1; }
if [ -z "${WINDOW_MEMORY_INNER:-}" ]; then
  export WINDOW_MEMORY_INNER=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" "$0" "$program"
fi

data=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT
VANTORIUM_DATA_DIR=$data "$program" >"$data.log" 2>&1 &
pid=$!
started=$(date +%s%N)

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
child() { for c in $(pgrep -P "$pid" 2>/dev/null); do
            case $(cat "/proc/$c/comm" 2>/dev/null) in $1*) echo "$c"; return;; esac
          done; echo 0; }

last=0 still=0 waited=0
while [ "$still" -lt 30 ] && [ "$waited" -lt 600 ]; do
  sleep 0.1
  waited=$((waited + 1))
  web=$(child WebKitWebProces) net=$(child WebKitNetworkPr)
  [ "$web" = 0 ] && continue
  total=$(( $(rss_kb "$pid") + $(rss_kb "$web") + $(rss_kb "$net") ))
  # Still: within 1 MB of the last sample.
  if [ $((total - last)) -lt 1024 ] && [ $((last - total)) -lt 1024 ]; then
    still=$((still + 1))
  else
    still=0
  fi
  last=$total
done
settled=$(( ($(date +%s%N) - started) / 1000000 - 3000 ))
program_mb=$(( $(rss_kb "$pid") / 1024 ))
web_mb=$(( $(rss_kb "$web") / 1024 ))
net_mb=$(( $(rss_kb "$net") / 1024 ))
echo "program ${program_mb} MB, web process ${web_mb} MB, network process ${net_mb} MB," \
     "total $((program_mb + web_mb + net_mb)) MB (settled about ${settled} ms after start)"
rm -f "$data.log"
