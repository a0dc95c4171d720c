#!/usr/bin/env python3
"""Compiles each source file of the client and of its tests on its own, for syntax only.

    python3 scripts/compile_alone.py [--build DIR] [--jobs N] [--list] [PATTERN...]

The build compiles the files in unity batches, where a file may use what a neighbour of its
batch included; the Debug build (each screen alone), the sanitizer build and the test files
compiled with -DZORVANE_TEST_UNITY=OFF do not. This compiles each screen (app/features/),
each file of the UI kit (app/shared/) and each test file (tst_*.cpp) that a batch of the given build
(build/ unless said) holds, alone (--all: every file of a batch), with its batch's own command (the
same flags, definitions and precompiled header) and -fsyntax-only: a file that does not include
what it uses fails here as it would there. A test file is compiled as
written, not as the copy its batch wraps in a namespace, and finds its moc output where the build
made it. The build must have been built (its precompiled headers and moc output).

PATTERN: only the files whose path (relative to the clone) contains one of them.
--object: each file compiled to an object that is thrown away, without the precompiled header, so
that a build directory that is only configured can be checked (scripts/sanitize.sh --check: its
flags compile the client's coroutines).
Exits 1 when a file does not compile alone, and prints what the compiler said of it.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
# What a build of the README compiles alone, and the kit they are made of: the screens (each alone
# in the Debug and sanitizer builds), the test files (-DZORVANE_TEST_UNITY=OFF) and the UI kit.
# The rest (core, theme, host, the fake server, the demo school) is batched in every build.
ALONE_SOMEWHERE = ("app/features/", "app/shared/")
INCLUDED = re.compile(r'^#include "([^"]+)"', re.M)


def batches(build):
    """(the batch's command as a list, its directory, the files it includes) for every unity batch."""
    entries = json.loads((build / "compile_commands.json").read_text())
    for entry in entries:
        batch = pathlib.Path(entry["file"])
        if "/Unity/unity_" not in batch.as_posix():
            continue
        command = entry.get("arguments") or shlex.split(entry["command"])
        yield command, entry["directory"], INCLUDED.findall(batch.read_text())


def alone_command(command, source, extra_includes, code):
    """The batch's command for one file alone: without its output and input, -fsyntax-only; with
    `code`, compiled to an object that is thrown away, without the precompiled header (which a
    build directory that is only configured has not made)."""
    out, i = [], 0
    while i < len(command):
        arg = command[i]
        if arg in ("-o", "-c"):
            i += 2
            continue
        if code and arg == "-Xclang" and i + 3 < len(command) and command[i + 1] in ("-include-pch", "-include"):
            i += 4
            continue
        if code and arg == "-Winvalid-pch":
            i += 1
            continue
        out.append(arg)
        i += 1
    what = ["-c", "-o", os.devnull] if code else ["-fsyntax-only"]
    return out + [f"-I{d}" for d in extra_includes] + what + [str(source)]


def jobs_of(build, patterns, code=False, everything=False):
    tests = {p.name: p for p in (ROOT / "tests").rglob("tst_*.cpp")}
    jobs = {}
    for command, directory, files in batches(build):
        for included in files:
            path = pathlib.Path(included)
            extra = []
            if path.is_relative_to(build):
                # A test file's wrapped copy: compile the original (the test file of that name),
                # which finds its moc output ("tst_x.moc") beside the copy.
                if path.name not in tests:
                    continue
                extra = [path.parent]
                path = tests[path.name]
            if not path.is_relative_to(ROOT):
                continue
            rel = path.relative_to(ROOT).as_posix()
            if patterns and not any(p in rel for p in patterns):
                continue
            if not everything and not (rel.startswith(ALONE_SOMEWHERE) or path.name.startswith("tst_")):
                continue
            jobs[rel] = (alone_command(command, path, extra, code), directory)
    return jobs


def compile_one(item):
    """(file, exit status, what the compiler said, its CPU seconds)."""
    rel, (command, directory) = item
    with subprocess.Popen(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True) as compiler:
        output = compiler.stdout.read()
        _, status, usage = os.wait4(compiler.pid, 0)
        compiler.returncode = os.waitstatus_to_exitcode(status)
    return rel, compiler.returncode, output, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("JOBS", os.cpu_count() or 1)))
    parser.add_argument("--list", action="store_true", help="print each file's time")
    parser.add_argument("--all", action="store_true",
                        help="every file of a batch, not only the screens, the kit and the test files")
    parser.add_argument("--object", action="store_true",
                        help="compile to an object (thrown away), without the precompiled header: the build's "
                             "code generation checked too, in a build directory that is only configured")
    parser.add_argument("patterns", nargs="*")
    args = parser.parse_args()
    build = (ROOT / args.build).resolve()
    jobs = jobs_of(build, args.patterns, args.object, args.all or args.object)
    if not jobs:
        print(f"compile alone: no file found in the unity batches of {build}", file=sys.stderr)
        return 1
    failed, seconds, start = [], 0.0, time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for rel, status, output, took in pool.map(compile_one, sorted(jobs.items())):
            seconds += took
            if args.list:
                print(f"{took:6.1f} s  {rel}", flush=True)
            if status != 0 or output.strip():
                failed.append(rel)
                print(f"--- {rel} does not compile alone:\n{output}", flush=True)
    wall = time.monotonic() - start
    print(f"compile alone: {len(jobs)} files, {len(failed)} failing "
          f"({seconds:.0f} s of CPU, {wall:.0f} s wall at -j {args.jobs})")
    for rel in failed:
        print(f"    {rel}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
