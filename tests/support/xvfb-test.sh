#!/usr/bin/env bash
# Runs a test binary in a virtual X display on Mesa's software rasteriser. The display number
# search starts at a random place, so runs started side by side do not race for one number.
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x720x24" "$@"
