#!/usr/bin/env python3
"""Times clicks in the real servicedesk from outside, under Xvfb, driven with xdotool.

Starts PROGRAM_FOLDER/servicedesk on a display of its own (pinned with taskset), logs in as 0001
with an empty password and clicks toolbar buttons and window buttons at their places on a
1400x900 screen. A click's time runs from just before xdotool is started to send it (not waited for) to the last moment the
program's threads or the X server's were busy (running in at least half the samples of the last
WINDOW_MS, from the thread states in /proc/PID/task/*/stat) before IDLE_MS without: the handler, its
statements and the painting that follows. The marquee and the clock take a few per cent and stay
below that. Prints each step's wall and processor milliseconds and the memory resident
after login. Usage: scripts/click-timing.py PROGRAM_FOLDER [--cpus 0,1] [--term 宝敏]
"""
import argparse
import glob
import os
import subprocess
import sys
import time

IDLE_MS = 200
WINDOW_MS = 5


def cpu_ns(pids):
    total = 0
    for path in (p for pid in pids for p in glob.glob(f"/proc/{pid}/task/*/schedstat")):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


def resident_mb(pid):
    with open(f"/proc/{pid[0]}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def running(pids):
    """Whether any thread of these processes is on a processor or waiting for the disk now."""
    for path in (p for pid in pids for p in glob.glob(f"/proc/{pid}/task/*/stat")):
        try:
            with open(path) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            continue
        if state in ("R", "D"):
            return True
    return False


def settle(pid, since, start_cpu=None, timeout=60.0):
    """Waits until the program has been idle for IDLE_MS; returns (wall ms from `since` to its last
    busy moment, processor ms used meanwhile, program and X server). Busy: a thread was running in at least half of the
    samples of the last WINDOW_MS (the thread states of /proc/PID/task/*/stat, sampled about every
    half millisecond); the main window's marquee and clock run for moments and do not count."""
    if start_cpu is None:
        start_cpu = cpu_ns(pid)
    samples = []
    last_busy = since
    while True:
        time.sleep(0.0003)
        now = time.monotonic()
        samples.append((now, running(pid)))
        while samples and now - samples[0][0] > WINDOW_MS / 1000:
            samples.pop(0)
        if sum(1 for _, r in samples if r) * 2 >= len(samples) and samples[-1][1]:
            last_busy = now
        if now - last_busy > IDLE_MS / 1000:
            return (last_busy - since) * 1000, (cpu_ns(pid) - start_cpu) / 1e6
        if now - since > timeout:
            raise SystemExit("the program never went idle")


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


def click(pid, x, y):
    """Moves there first, then clicks; the time and processor count from just before xdotool is
    started for the click (a few milliseconds of its own start are in the figure)."""
    xdo("mousemove", str(x), str(y))
    settle(pid, time.monotonic())
    since, cpu = time.monotonic(), cpu_ns(pid)
    # Not waited for: the program answers while xdotool is still on its way out.
    subprocess.Popen(["xdotool", "click", "1"])
    return since, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--cpus", default="0,1")
    parser.add_argument("--display", default=":77")
    parser.add_argument("--term", default="宝敏")
    parser.add_argument("--screenshot", help="the screen at the end, to see that the clicks went where meant")
    args = parser.parse_args()
    os.environ["DISPLAY"] = args.display
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1400x900x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    time.sleep(1)
    program = None
    try:
        started = time.monotonic()
        program = subprocess.Popen(["taskset", "-c", args.cpus, os.path.join(args.folder, "servicedesk")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The X server draws what the program sends it: both are busy while a click is answered.
        pid = (program.pid, xvfb.pid)
        login = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "进入系统"],
                               capture_output=True, text=True, check=True).stdout.split()[0]
        print(f"start to the login window shown: {(time.monotonic() - started) * 1000:.0f} ms")
        settle(pid, time.monotonic())
        # The operator box has the focus with 0001 chosen: Return goes to the password, Return again
        # logs in (the dialog's window is gone by then, so the second key goes to whatever has focus).
        xdo("mousemove", "0", "0")
        subprocess.run(["xdotool", "key", "--window", login, "Return"], stderr=subprocess.DEVNULL)
        settle(pid, time.monotonic())
        since, before = time.monotonic(), cpu_ns(pid)
        subprocess.Popen(["xdotool", "key", "Return"], stderr=subprocess.DEVNULL)
        wall, cpu = settle(pid, since, before)
        print(f"login: {wall:.0f} ms wall, {cpu:.0f} ms processor; resident after login "
              f"{resident_mb(pid):.0f} MB")
        steps = [
            ("补收欠款 window opens", 499, 46, None),
            ("显示全部欠款, first click", 498, 228, None),
            ("显示全部欠款, second click", 498, 228, None),
            (f"contains “{args.term}”, first click", 975, 155, (730, 155)),
            (f"contains “{args.term}”, second click", 975, 155, None),
            ("客户资料设置 window opens (every customer)", 54, 46, None),
        ]
        for name, x, y, typed in steps:
            if typed:
                xdo("mousemove", str(typed[0]), str(typed[1]), "click", "1")
                xdo("type", "--delay", "20", args.term)
                settle(pid, time.monotonic())
            wall, cpu = settle(pid, *click(pid, x, y))
            print(f"{name}: {wall:.1f} ms wall, {cpu:.1f} ms processor")
        print(f"resident at the end: {resident_mb(pid):.0f} MB")
        compact = subprocess.Popen(["taskset", "-c", args.cpus, os.path.join(args.folder, "dbcompact")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        settle((compact.pid, xvfb.pid), time.monotonic())
        print(f"dbcompact resident with its window shown: {resident_mb((compact.pid,)):.0f} MB")
        compact.kill()
        compact.wait()
        if args.screenshot:
            subprocess.run(["import", "-window", "root", args.screenshot], check=False)
    finally:
        if program:
            program.kill()
            program.wait()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
