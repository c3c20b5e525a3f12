#!/usr/bin/env bash
# Downloads one body (1 GiB by default) framed four ways from a small loopback
# server (a length; 8 KiB chunks, as reverse proxies send; one chunk; 1 MiB
# chunks) with curl and with the agent's downloader (tools/dl-bench), checks
# every copy byte for byte, and prints each side's best wall time, processor
# time and peak memory per framing.
#
# Goals per framing: the downloader's peak memory under 64 MiB and its best
# wall time at most 2x curl's. Exits 0 when every goal is met, 1 when one is
# missed or a copy differs, 2 when it cannot run.
#
#   bench/chunked_vs_curl.sh [BUILD_DIR] [SIZE_MIB] [ROUNDS]
#   (defaults: build/release, 1024, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
size_mib=${2:-1024}
rounds=${3:-3}
peak_goal_mib=64
wall_goal=2.0
dl_bin=$build/tools/dl-bench/dl-bench
[[ -x $dl_bin ]] || { echo "missing $dl_bin (build the dl-bench target)" >&2; exit 2; }
command -v curl >/dev/null || { echo "curl not found" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 not found" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs GNU time (/usr/bin/time)" >&2; exit 2; }

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config

head -c $((size_mib * 1024 * 1024)) /dev/urandom > "$work/body"

# The server frames the file as the path asks: /length, /chunks/<bytes>.
cat > "$work/server.py" <<'PY'
import http.server, os, socketserver, sys
body = sys.argv[1]
size = os.path.getsize(body)
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def do_GET(self):
        chunk = int(self.path.split("/")[2]) if self.path.startswith("/chunks/") else 0
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if chunk:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        with open(body, "rb") as f:
            if not chunk:
                self._copy(f)
                return
            if chunk >= size:
                self.wfile.write(b"%x\r\n" % size)
                self._copy(f)
                self.wfile.write(b"\r\n0\r\n\r\n")
                return
            block = max(chunk, 1 << 20) // chunk * chunk
            while True:
                data = f.read(block)
                if not data:
                    break
                parts = []
                for at in range(0, len(data), chunk):
                    piece = data[at:at + chunk]
                    parts.append(b"%x\r\n" % len(piece))
                    parts.append(piece)
                    parts.append(b"\r\n")
                self.wfile.write(b"".join(parts))
            self.wfile.write(b"0\r\n\r\n")
    def _copy(self, f):
        while True:
            data = f.read(1 << 20)
            if not data:
                return
            self.wfile.write(data)
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
s = Server(("127.0.0.1", 0), Handler)
print("http://127.0.0.1:%d" % s.server_address[1], flush=True)
s.serve_forever()
PY
python3 "$work/server.py" "$work/body" > "$work/server.out" &
server_pid=$!
for _ in $(seq 100); do [[ -s $work/server.out ]] && break; sleep 0.05; done
base=$(head -n1 "$work/server.out")
[[ -n $base ]] || { echo "server did not start" >&2; exit 2; }
cat "$work/body" > /dev/null

timed() { /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@"; }
figures() { tail -n1 "$work/time"; }

status=0
printf 'chunked bodies: %d MiB, %d interleaved rounds per framing (curl first)\n' "$size_mib" "$rounds"
for framing in length chunks/8192 chunks/$((size_mib * 1024 * 1024)) chunks/1048576; do
  : > "$work/curl.rounds"; : > "$work/dl.rounds"
  for round in $(seq "$rounds"); do
    timed curl -sS --fail -o "$work/curl.out" "$base/$framing" || { echo "curl failed on $framing" >&2; exit 1; }
    cmp -s "$work/body" "$work/curl.out" || { echo "curl copy differs on $framing" >&2; exit 1; }
    rm -f "$work/curl.out"
    read -r wall user sys peak <<<"$(figures)"
    echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $peak" >> "$work/curl.rounds"
    timed "$dl_bin" "$base/$framing" "$work/dl.out" > "$work/dl.report" 2> "$work/dl.err" \
      || { cat "$work/dl.err" "$work/dl.report" >&2; echo "downloader failed on $framing" >&2; exit 1; }
    cmp -s "$work/body" "$work/dl.out" || { echo "downloader copy differs on $framing" >&2; status=1; }
    rm -f "$work/dl.out"
    read -r wall user sys peak <<<"$(figures)"
    echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $peak" >> "$work/dl.rounds"
  done
  best() { awk '{ if (NR == 1 || $1 < w) w = $1; if (NR == 1 || $2 < c) c = $2; if (NR == 1 || $3 > m) m = $3 } END { print w, c, m }' "$1"; }
  read -r cw cc ck <<<"$(best "$work/curl.rounds")"
  read -r dw dc dk <<<"$(best "$work/dl.rounds")"
  awk -v f="$framing" -v cw="$cw" -v cc="$cc" -v ck="$ck" -v dw="$dw" -v dc="$dc" -v dk="$dk" \
      -v pg="$peak_goal_mib" -v wg="$wall_goal" 'BEGIN {
    if (cw < 0.01) cw = 0.01
    met = dk / 1024 < pg && dw / cw <= wg
    printf "%-20s curl wall %6.2f s cpu %6.2f s peak %6.1f MiB | downloader wall %6.2f s cpu %6.2f s peak %6.1f MiB | wall %.2fx, %s\n",
           f, cw, cc, ck / 1024, dw, dc, dk / 1024, dw / cw, met ? "met" : "NOT met"
    exit met ? 0 : 1
  }' || status=1
done
[[ $status == 0 ]] && echo "goal: met" || echo "goal: missed"
exit $status
