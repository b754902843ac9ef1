#!/usr/bin/env bash
# Runs a command with a display of its own: one Xvfb per run, 1280x1024 at
# 24 bits, no window manager (so windows have no frames), gone when the
# command ends. DISPLAY names it and VEXLAR_TEST_XVFB_PID is its process, for
# tests that take the server away. Exits 77 (skipped) when Xvfb is missing.
# --size gives a larger screen (a benchmark's window that does not fit would
# be clipped by the server, and only its visible part drawn). --reset starts
# the server as a bare one is: it resets whenever its last client leaves
# (without it, the server keeps its state between clients).
# Each server takes only the cookie of its own run (XAUTHORITY names it):
# the display number of a server that a test killed is soon taken by the
# server of another test running beside it, and a client that reconnects
# would otherwise reach that one and draw among its windows.
#   with_xvfb.sh [--depth N] [--size WxH] [--reset] COMMAND [ARG...]
set -u
depth=24
size=1280x1024
noreset=-noreset
while :; do
  case "${1:-}" in
    --depth) depth=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --reset) noreset=""; shift ;;
    *) break ;;
  esac
done
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: skipped"
  exit 77
fi
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/number"
# The cookie as a file of one entry of any family and any display number,
# as libXau reads it: family 0xffff, an empty address and number, the
# protocol's name, 16 random bytes.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n' | sed 's/../\\x&/g')
printf '\xff\xff\x00\x00\x00\x00\x00\x12MIT-MAGIC-COOKIE-1\x00\x10'"$cookie" >"$fifo_dir/cookie"
# -displayfd: the server picks a free display number and writes it to the
# descriptor once it accepts connections.
Xvfb -displayfd 3 -auth "$fifo_dir/cookie" -screen 0 "${size}x$depth" -nolisten tcp -nolisten unix $noreset \
  3>"$fifo_dir/number" 2>"$fifo_dir/log" &
xvfb=$!
number=""
read -r -t 20 number <"$fifo_dir/number" || true
if [ -z "$number" ]; then
  echo "Xvfb did not start:"
  cat "$fifo_dir/log"
  kill "$xvfb" 2>/dev/null
  exit 1
fi
export DISPLAY=":$number" XAUTHORITY="$fifo_dir/cookie" VEXLAR_TEST_XVFB_PID=$xvfb
"$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
