# Sourced by the tests that start the installed program through the desktop:
# finding the process the desktop started, and its windows.

# Waits up to ten seconds for PROGRAM to run with DOCUMENT among its
# arguments; prints its process id, or nothing.
started_program() {
  local program=$1 document=$2 proc
  for _ in $(seq 100); do
    for proc in /proc/[0-9]*; do
      [ "$(readlink "$proc/exe" 2>/dev/null)" = "$program" ] || continue
      if grep -qxF "$document" < <(tr '\0' '\n' <"$proc/cmdline" 2>/dev/null); then
        echo "${proc#/proc/}"
        return
      fi
    done
    sleep 0.1
  done
}

# Waits up to ten seconds for process PID to show a window on the test X
# server ($TOVRELL_TEST_DISPLAY); prints its visible windows, one a line, or nothing.
visible_windows() {
  local windows
  for _ in $(seq 100); do
    windows=$(DISPLAY=$TOVRELL_TEST_DISPLAY xdotool search --onlyvisible --pid "$1" 2>/dev/null) || true
    if [ -n "$windows" ]; then
      echo "$windows"
      return
    fi
    sleep 0.1
  done
}
