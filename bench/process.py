#!/usr/bin/env python3
"""Whole-process figures, each beside its floor, the two programs taking turns.

  bench/process.py BUILD_DIR [RUNS]

- tovrell-cli render of an empty document to PNG, against floor_png: a
  minimal Qt Gui program that starts, fills the same image and writes the
  PNG at the same level (target <= 1.3);
- the same with a 6000 x 4000 picture, against floor_png that also reads the
  document's bytes the fastest way (target <= 1.5);
- dump of that document, against floor_dump: a minimal Qt Gui program that
  reads the document's head and prints its blocks as JSON (target <= 1.3);
  and beside dump of the empty one (it reads the head only, target <= 1.1);
- the window from its start (window_start: the program's own set-up, then
  the window) to its first painted preview, against floor_window: a minimal
  Qt Widgets program showing a 597 x 1100 paint box (targets <= 1.2 in wall
  time and <= 1.5 in CPU time), on the same X server (an Xvfb of its own when
  DISPLAY is not set);
- what opening the big document adds to that start, against what reading
  its bytes adds to floor_png (target <= 1.5);
- set --picture of an SVG of 10,000 thin stroked lines, against rsvg-convert
  drawing it at the same size to a PNG (target <= 1.3);
- the peak memory of a merge to PDF of 10, 10,000 and 100,000 rows, which
  must stay flat: the pages go to a temporary file and are copied to the
  PDF in pieces;
- the same merge from an .xlsx workbook of 1,000 and of 100,000 rows (every
  name and note its own shared string): its peak memory (target <= 1.2 of
  the short one's) and its rows per second beside the same rows as CSV
  (target >= 0.8).

Each figure is the median wall time of RUNS runs (default 15) with the least
and greatest; CPU time (user + system) comes from getrusage.
"""

import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 and sys.argv[1] != "--xlsx" else "build")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[1] != "--xlsx" else 15
CLI = os.path.join(BUILD, "cli", "tovrell-cli")
FLOOR_PNG = os.path.join(BUILD, "bench", "floor_png")
FLOOR_WINDOW = os.path.join(BUILD, "bench", "floor_window")
FLOOR_DUMP = os.path.join(BUILD, "bench", "floor_dump")
WINDOW = os.path.join(BUILD, "bench", "window_start")


def run(argv, env):
    """Wall and CPU milliseconds of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.perf_counter() - start) * 1e3
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed with {child.returncode}")
    return wall, (usage.ru_utime + usage.ru_stime) * 1e3


class Times:
    def __init__(self):
        self.wall, self.cpu = [], []

    def add(self, sample):
        self.wall.append(sample[0])
        self.cpu.append(sample[1])

    def median(self):
        return statistics.median(self.wall)

    def text(self):
        return (f"{self.median():7.1f} ms ({min(self.wall):.1f}-{max(self.wall):.1f}), "
                f"CPU {statistics.median(self.cpu):.0f} ms")


def alternate(programs, env):
    """Runs each program RUNS times, each round starting with another one."""
    times = [Times() for _ in programs]
    for argv in programs:  # once each to warm the caches
        run(argv, env)
    for round_ in range(RUNS):
        for i in range(len(programs)):
            which = (round_ + i) % len(programs)
            times[which].add(run(programs[which], env))
    return times


def figure(name, ours, floor, target):
    ratio = ours.median() / floor.median()
    print(f"{name}\n  ours  {ours.text()}\n  floor {floor.text()}\n  ratio {ratio:.2f} (target <= {target})")


def peak_memory(argv, env):
    """Wall seconds and peak resident memory in MiB of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed")
    return time.perf_counter() - start, usage.ru_maxrss / 1024


def merge_memory(folder, env):
    letter = os.path.join(folder, "letter.tvl")
    run([CLI, "new", letter], env)
    run([CLI, "set", letter, "--text", "1={Name}", "--text", "2={Street}", "--text", "3={Postcode} {City}",
         "--text", "10=Dear {Name},\n{Note}"], env)
    print("merge to PDF: peak memory against rows (must stay flat)")
    for rows in (10, 10_000, 100_000):
        data = os.path.join(folder, f"rows-{rows}.csv")
        with open(data, "w", encoding="utf-8") as f:
            f.write("Name;Street;Postcode;City;Note\n")
            for i in range(1, rows + 1):
                f.write(f"Person number {i};Long Street {i % 300};{10000 + i};Town {i % 50};Note for row {i}\n")
        seconds, mib = peak_memory([CLI, "merge", letter, data, os.path.join(folder, "merged.pdf"), "--quiet"], env)
        print(f"  {rows:7d} rows: {mib:6.1f} MiB, {rows / seconds:7.0f} rows/s")
        os.remove(data)
    print()


def xlsx_of(path, rows):
    """The rows of merge_memory as a workbook, its strings shared as spreadsheets share them. Run as a
    program of its own (process.py --xlsx PATH ROWS), so that this process stays small for the children
    whose peak memory it measures."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
    import make_sheets
    strings = {}

    def shared(text):
        return f'<c t="s"><v>{strings.setdefault(text, len(strings))}</v></c>'
    data = [[shared(h) for h in ("Name", "Street", "Postcode", "City", "Note")]]
    for i in range(1, rows + 1):
        data.append([shared(f"Person number {i}"), shared(f"Long Street {i % 300}"), f"<c><v>{10000 + i}</v></c>",
                     shared(f"Town {i % 50}"), shared(f"Note for row {i}")])
    make_sheets.write_zip(path, make_sheets.xlsx_parts([("Addresses", make_sheets.sheet_xml(data))],
                                                       shared=[f"<t>{t}</t>" for t in strings]))


def merge_memory_xlsx(folder, env):
    letter = os.path.join(folder, "letter.tvl")
    print("merge to PDF from .xlsx: peak memory against rows, rate beside CSV")
    figures = {}
    for rows in (1000, 100_000):
        csv = os.path.join(folder, f"rows-{rows}.csv")
        with open(csv, "w", encoding="utf-8") as f:
            f.write("Name;Street;Postcode;City;Note\n")
            for i in range(1, rows + 1):
                f.write(f"Person number {i};Long Street {i % 300};{10000 + i};Town {i % 50};Note for row {i}\n")
        xlsx = os.path.join(folder, f"rows-{rows}.xlsx")
        subprocess.run([sys.executable, os.path.abspath(__file__), "--xlsx", xlsx, str(rows)], check=True)
        for kind, data in (("csv", csv), ("xlsx", xlsx)):
            seconds, mib = peak_memory([CLI, "merge", letter, data, os.path.join(folder, "merged.pdf"), "--quiet"],
                                       env)
            figures[kind, rows] = (rows / seconds, mib)
            print(f"  {kind:4} {rows:7d} rows: {mib:6.1f} MiB, {rows / seconds:7.0f} rows/s")
        os.remove(csv)
        os.remove(xlsx)
    print(f"  peak memory, 100,000 rows / 1,000: {figures['xlsx', 100_000][1] / figures['xlsx', 1000][1]:.2f} "
          "(target <= 1.2)")
    print(f"  rows/s of 100,000 rows, xlsx / csv: {figures['xlsx', 100_000][0] / figures['csv', 100_000][0]:.2f} "
          "(target >= 0.8)")
    print()


def svg_picture(folder, env):
    """set --picture of a drawing of many lines, beside librsvg's own tool."""
    if not shutil.which("rsvg-convert"):
        print("(the SVG figure needs rsvg-convert, package librsvg2-bin)")
        return
    rng = random.Random(3)
    lines = "".join(
        f'<line x1="{rng.uniform(0, 1000):.1f}" y1="{rng.uniform(0, 1000):.1f}" x2="{rng.uniform(0, 1000):.1f}" '
        f'y2="{rng.uniform(0, 1000):.1f}" stroke="#{rng.randrange(1 << 24):06x}" stroke-width="0.7"/>'
        for _ in range(10_000))
    svg = os.path.join(folder, "lines.svg")
    with open(svg, "w", encoding="utf-8") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000">{lines}</svg>')
    doc = os.path.join(folder, "lines.tvl")
    run([CLI, "new", doc], env)
    # A square drawing is stored 1932 pixels a side (four times the face's density).
    ours, floor = alternate([[CLI, "set", doc, "--picture", svg],
                             ["rsvg-convert", "-w", "1932", "-h", "1932", svg, "-o",
                              os.path.join(folder, "lines.png")]], env)
    figure("set --picture of 10,000 lines of SVG / rsvg-convert to a PNG of the same size", ours, floor, 1.3)


def start_x_server(env):
    if env.get("DISPLAY"):
        return None
    for number in range(90, 120):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            break
    server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            break
        time.sleep(0.05)
    env["DISPLAY"] = f":{number}"
    return server


def main():
    folder = tempfile.mkdtemp(prefix="tovrell-process-", dir=os.environ.get("TOVRELL_BENCH_DIR"))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    try:
        # First, while this process is small: a child's peak memory counts
        # what it shared with this process before it became the tool.
        merge_memory(folder, env)
        merge_memory_xlsx(folder, env)
        empty = os.path.join(folder, "empty.tvl")
        big = os.path.join(folder, "big.tvl")
        out = os.path.join(folder, "out.png")
        run([CLI, "new", empty], env)
        with open(empty, "rb") as f:
            head = bytearray(f.read())
        head[5400:5408] = (6000).to_bytes(4, "little") + (4000).to_bytes(4, "little")
        with open(big, "wb") as f:
            f.write(head)
            f.write(os.urandom(6000 * 4000 * 3))

        print(f"{RUNS} runs each, alternating; median (least-greatest)\n")
        ours, floor = alternate([[CLI, "render", empty, out], [FLOOR_PNG, out]], env)
        figure("render of an empty document to PNG / minimal Qt Gui program", ours, floor, 1.3)
        ours_big, floor_big = alternate([[CLI, "render", big, out], [FLOOR_PNG, out, big]], env)
        figure("render of the 6000 x 4000 document / the same plus the floor read", ours_big, floor_big, 1.5)
        dump_empty, dump_big, dump_floor = alternate(
            [[CLI, "dump", empty], [CLI, "dump", big], [FLOOR_DUMP, big]], env)
        figure("dump of the 6000 x 4000 document / minimal Qt Gui program reading its head", dump_big,
               dump_floor, 1.3)
        figure("dump of the 6000 x 4000 document / dump of an empty one", dump_big, dump_empty, 1.1)
        floor_read = floor_big.median() - floor.median()
        svg_picture(folder, env)

        if not os.path.exists(WINDOW) or not shutil.which("Xvfb") and not os.environ.get("DISPLAY"):
            print("\n(the window's figures need window_start and an X server)")
            return
        xenv = dict(os.environ)
        xenv.pop("QT_QPA_PLATFORM", None)
        server = start_x_server(xenv)
        try:
            window, window_floor = alternate([[WINDOW], [FLOOR_WINDOW]], xenv)
            figure("\nwindow: start to first painted preview / minimal Qt Widgets program", window, window_floor,
                   1.2)
            cpu = statistics.median(window.cpu) / statistics.median(window_floor.cpu)
            print(f"  CPU ratio {cpu:.2f} (target <= 1.5)")
            window_big, window_again = alternate([[WINDOW, big], [WINDOW]], xenv)
            added = window_big.median() - window_again.median()
            print(f"\nopening the 6000 x 4000 document at start adds {added:.1f} ms "
                  f"({window_big.text()} against {window_again.text()})")
            print(f"  floor read (what reading the bytes adds to floor_png) {floor_read:.1f} ms")
            print(f"  ratio {added / floor_read:.2f} (target <= 1.5)")
        finally:
            if server:
                server.send_signal(signal.SIGTERM)
                server.wait()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--xlsx"]:
        xlsx_of(sys.argv[2], int(sys.argv[3]))
    else:
        main()
