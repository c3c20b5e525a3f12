#!/usr/bin/env bash
# Downloads one file (1 GiB by default) from the loopback test server with
# curl and with the agent's downloader (tools/dl-bench) in interleaved
# rounds (curl, downloader, curl, downloader, ...), checks every copy byte for
# byte, and compares each side's best round.
#
# The compared figure is processor time (user + system) of the client
# process alone, as GNU time reports it for curl and for dl-bench: on a
# shared machine it moves far less than wall time, and the loopback server,
# which competes with the client for the same cores, is counted for neither
# side. The downloader's time includes its loopback relay thread (dl-bench's
# per-thread figures show its share): the relay is part of the design, so its
# hop is counted, and its copies are what the processor goal allows for.
#
# Goals: the downloader's best processor time at most 2.5x curl's best; its
# best wall time at most 1.25x curl's best; its peak memory under 64 MiB and
# not growing with the file size (its largest peak at the full size at most
# 8 MiB above its largest at a sixteenth of it, which each round downloads as
# well). Bests of interleaved rounds, so that a busy moment of a shared
# machine falls on one round of one side, not on the verdict.
# Prints each round, each side's best, the ratios, a REPORT line in the
# widget-library benchmarks' format, and "goal: met" or "goal: missed"; exits
# 1 when a goal is missed or a copy differs, 2 when it cannot run.
#
#   bench/download_vs_curl.sh [BUILD_DIR] [SIZE_MIB] [ROUNDS]
#   (defaults: build/release, 1024, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
size_mib=${2:-1024}
rounds=${3:-5}
cpu_goal=2.5
wall_goal=1.25
peak_goal_mib=64
growth_goal_mib=8
[[ $size_mib =~ ^[1-9][0-9]*$ ]] || { echo "SIZE_MIB must be a positive whole number" >&2; exit 2; }
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "ROUNDS must be a positive whole number" >&2; exit 2; }
small_mib=$(( size_mib / 16 > 0 ? size_mib / 16 : 1 ))
server_bin=$build/tools/http-test-server/http-test-server
dl_bin=$build/tools/dl-bench/dl-bench
for b in "$server_bin" "$dl_bin"; do
  [[ -x $b ]] || { echo "missing $b (build the http-test-server and dl-bench targets)" >&2; exit 2; }
done
command -v curl >/dev/null || { echo "curl not found" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs GNU time (/usr/bin/time)" >&2; exit 2; }

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The agent's log stays off and out of the user's folders.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config

head -c $((size_mib * 1024 * 1024)) /dev/urandom > "$work/body"
head -c $((small_mib * 1024 * 1024)) "$work/body" > "$work/small"
"$server_bin" --file /body="$work/body" --file /small="$work/small" > "$work/server.out" &
server_pid=$!
for _ in $(seq 100); do [[ -s $work/server.out ]] && break; sleep 0.05; done
base=$(head -n1 "$work/server.out")
[[ -n $base ]] || { echo "server did not start" >&2; exit 2; }

# Warm the page cache for the served files so no round pays for it.
cat "$work/body" "$work/small" > /dev/null

# Runs one client under GNU time; its figures ("wall user sys peak_kib") are
# the last line of $work/time (an exit status line may come before them).
timed() {
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@"
}
figures() { tail -n1 "$work/time"; }

# One file of figures per side, a line "cpu wall user sys peak_kib" per round.
: > "$work/curl.rounds"
: > "$work/dl.rounds"
: > "$work/small.rounds"
printf 'download: %d MiB from the loopback test server, %d interleaved rounds (curl first)\n' "$size_mib" "$rounds"
for round in $(seq "$rounds"); do
  timed curl -sS --fail -o "$work/curl.out" "$base/body" || { echo "curl failed in round $round" >&2; exit 1; }
  read -r wall user sys peak <<<"$(figures)"
  cmp -s "$work/body" "$work/curl.out" || { echo "curl copy differs in round $round" >&2; exit 1; }
  rm -f "$work/curl.out"
  awk -v r="$round" -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" 'BEGIN {
    printf "round %d: curl        cpu %6.3f s (user %.2f, sys %.2f)  wall %6.3f s  peak %5.1f MiB\n", r, u + s, u, s, w, p / 1024
  }'
  echo "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $wall $user $sys $peak" >> "$work/curl.rounds"

  timed "$dl_bin" "$base/body" "$work/dl.out" > "$work/dl.report" 2> "$work/dl.err" \
    || { cat "$work/dl.err" "$work/dl.report" >&2; echo "downloader failed in round $round" >&2; exit 1; }
  read -r wall user sys peak <<<"$(figures)"
  cmp -s "$work/body" "$work/dl.out" \
    || { echo "downloader copy differs in round $round ($(head -n1 "$work/dl.report"))" >&2; exit 1; }
  rm -f "$work/dl.out"
  # Where its time went, by thread (the kernel shortens names to 15 bytes).
  threads=$(awk '/^thread=/ { name = substr($1, 8); cpu = substr($2, 7)
                              if (cpu + 0 >= 0.01) printf "%s%s %s", (n++ ? ", " : ""), name, cpu }' "$work/dl.report")
  awk -v r="$round" -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" -v t="$threads" 'BEGIN {
    printf "round %d: downloader  cpu %6.3f s (user %.2f, sys %.2f)  wall %6.3f s  peak %5.1f MiB  [%s]\n", r, u + s, u, s, w, p / 1024, t
  }'
  echo "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $wall $user $sys $peak" >> "$work/dl.rounds"

  # The same downloader on a sixteenth of the size, for its peak memory only.
  timed "$dl_bin" "$base/small" "$work/dl.out" > "$work/dl.report" 2> "$work/dl.err" \
    || { cat "$work/dl.err" "$work/dl.report" >&2; echo "downloader failed on $small_mib MiB in round $round" >&2; exit 1; }
  read -r wall user sys peak <<<"$(figures)"
  cmp -s "$work/small" "$work/dl.out" || { echo "downloader copy of $small_mib MiB differs in round $round" >&2; exit 1; }
  rm -f "$work/dl.out"
  echo "0 $wall $user $sys $peak" >> "$work/small.rounds"
done

best() { # file of rounds → "cpu wall peak_kib": least cpu, least wall, largest peak
  awk '{ if (NR == 1 || $1 < c) c = $1; if (NR == 1 || $2 < w) w = $2; if (NR == 1 || $5 > m) m = $5 }
       END { print c, w, m }' "$1"
}
read -r curl_cpu curl_wall curl_kib <<<"$(best "$work/curl.rounds")"
read -r dl_cpu dl_wall dl_kib <<<"$(best "$work/dl.rounds")"
read -r _ _ small_kib <<<"$(best "$work/small.rounds")"

awk -v rounds="$rounds" -v size="$size_mib" -v small="$small_mib" \
    -v cc="$curl_cpu" -v cw="$curl_wall" -v ck="$curl_kib" -v dc="$dl_cpu" -v dw="$dl_wall" -v dk="$dl_kib" \
    -v sk="$small_kib" -v goal="$cpu_goal" -v wall_goal="$wall_goal" -v peak_goal="$peak_goal_mib" -v growth_goal="$growth_goal_mib" 'BEGIN {
  word = "met"
  # A run too short to measure counts as the smallest time the figures show.
  if (cc < 0.01) cc = 0.01
  ratio = dc / cc
  wall_ratio = cw > 0 ? dw / cw : 0
  growth = (dk - sk) / 1024
  cpu_met = ratio <= goal
  wall_met = cw > 0 && wall_ratio <= wall_goal
  mem_met = dk / 1024 < peak_goal && growth <= growth_goal
  printf "best of %d rounds:\n", rounds
  printf "curl:        cpu %6.3f s  wall %6.3f s  peak %5.1f MiB\n", cc, cw, ck / 1024
  printf "downloader:  cpu %6.3f s  wall %6.3f s  peak %5.1f MiB\n", dc, dw, dk / 1024
  printf "processor time, downloader vs curl: %.3f s, peer %.3f s, %.2fx (goal <= %.1f: %s)\n", dc, cc, ratio, goal, cpu_met ? "met" : "NOT met"
  printf "wall time, downloader vs curl: %.3f s, peer %.3f s, %.2fx (goal <= %.2f: %s)\n", dw, cw, wall_ratio, wall_goal, wall_met ? "met" : "NOT met"
  printf "downloader peak memory: %.1f MiB at %d MiB, %.1f MiB at %d MiB (goal < %d, at most %d more at the full size: %s)\n", dk / 1024, size, sk / 1024, small, peak_goal, growth_goal, mem_met ? "met" : "NOT met"
  printf "REPORT name=download/vs_curl size=%d time_ms=%.3f peer_ms=%.3f ratio=%.3f goal=%.1f mem_kib=%d peer_mem_kib=%d\n", size * 1048576, dc * 1000, cc * 1000, ratio, goal, dk, ck
  if (cpu_met && wall_met && mem_met) { print "goal: met"; exit 0 }
  print "goal: missed"
  exit 1
}'
