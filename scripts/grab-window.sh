#!/usr/bin/env bash
# Runs a program on a display of its own (Xvfb) and grabs its window into a PNG once it has run
# a while: grab-window.sh TITLE OUT SECONDS PROGRAM [ARGUMENTS...]. Needs xvfb-run, xwininfo and
# ffmpeg. The program ends with SIGTERM after the grab.
set -euo pipefail
title=$1 out=$2 wait=$3
shift 3
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# xvfb-run -a can lose the race for a display number to another X server starting at the same
# moment: such a start is tried again.
for attempt in 1 2 3; do
  if TITLE="$title" OUT="$out" WAIT="$wait" LOG="$log" \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      set -euo pipefail
      unset QT_QPA_PLATFORM
      "$@" >/dev/null 2>"$LOG" &
      pid=$!
      for _ in $(seq 100); do
        xwininfo -name "$TITLE" >/dev/null 2>&1 && break
        sleep 0.1
      done
      sleep "$WAIT"
      info=$(xwininfo -name "$TITLE")
      x=$(awk "/Absolute upper-left X/ {print \$4}" <<<"$info")
      y=$(awk "/Absolute upper-left Y/ {print \$4}" <<<"$info")
      w=$(awk "/Width:/ {print \$2}" <<<"$info")
      h=$(awk "/Height:/ {print \$2}" <<<"$info")
      ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size "${w}x${h}" -i "$DISPLAY+$x,$y" \
        -frames:v 1 "$OUT"
      kill -TERM "$pid"
      # 143: ended by the signal itself, as a program without its own handler does.
      status=0
      wait "$pid" || status=$?
      [ "$status" -eq 0 ] || [ "$status" -eq 143 ]
    ' grab "$@"; then
    echo "$out"
    exit 0
  fi
  echo "grab of \"$title\" into $out: attempt $attempt failed" >&2
done
cat "$log" >&2
exit 1
