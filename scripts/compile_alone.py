#!/usr/bin/env python3
"""Compiles each source file that a build of the README compiles alone, on its own, for syntax only.

    python3 scripts/compile_alone.py [--build DIR] [--jobs N] [--list] [PATTERN...]

The build compiles the files in unity batches, where a file may use what a neighbour of its
batch included; the Debug build and the sanitizer build (each screen alone) and the test files
compiled with -DZORVANE_TEST_UNITY=OFF do not. This compiles each screen (app/features/) and each
test file (tst_*.cpp) that a batch of the given build (build/ unless said) holds, alone, with its
batch's own command (the same flags, definitions and precompiled header, which every build of the
README shares) and -fsyntax-only: a file that does not include what it uses fails here as it would
there. The rest (the UI kit, core, theme, host, the fake server, the demo school) is batched in
every build of the README, in the same batches (--all checks it alone too). The first file of each
batch is left out: the batch compiles it alone already, with nothing before it (--all keeps it).
A test file is compiled as written, not as the copy its batch wraps in a namespace, and finds its
moc output where the build made it. The build must have been built (its precompiled headers and
moc output).

A file that passed before is not compiled again while its command and everything it read (the
compiler's dependency list, its precompiled header's headers included) are unchanged: what passed is
kept in ~/.cache/zorvane-alone (ZORVANE_ALONE_CACHE), beside the compiler cache, and, as that, not
used with CCACHE_DISABLE set or with --no-cache.

PATTERN: only the files whose path (relative to the clone) contains one of them.
--object: each file compiled to an object that is thrown away, without the precompiled header, so
that a build directory that is only configured can be checked (scripts/sanitize.sh --check: its
flags compile the client's coroutines).
Exits 1 when a file does not compile alone, and prints what the compiler said of it.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
# What a build of the README compiles alone: the screens (each alone in the Debug and sanitizer
# builds, ZORVANE_SCREENS_ALONE) and the test files (-DZORVANE_TEST_UNITY=OFF). The rest (the UI
# kit, core, theme, host, the fake server, the demo school) is batched in every build of the README,
# in the same batches, so what compiles in one compiles in all.
ALONE_SOMEWHERE = ("app/features/",)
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
    """{file: (command, directory)} of the files to compile alone, and how many were left out as
    the first of their batch (compiled alone by the build itself)."""
    tests = {p.name: p for p in (ROOT / "tests").rglob("tst_*.cpp")}
    jobs, first_of_batch = {}, 0
    for command, directory, files in batches(build):
        for position, included in enumerate(files):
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
            # The first file of a batch: the batch's command compiles it with nothing before it
            # (a test file as its wrapped copy, whose includes are the file's own), so it is
            # compiled alone already.
            if position == 0 and not everything:
                first_of_batch += 1
                continue
            jobs[rel] = (alone_command(command, path, extra, code), directory)
    return jobs, first_of_batch


class Passes:
    """What compiled alone before, so that a later run compiles again only a file whose own text,
    a file it read (its headers, those of its precompiled header, its moc output: the compiler's
    dependency list), whose compiler or whose command changed since: each passing file's command and the
    contents of what it read, by their hash, in a directory kept between runs. Paths inside the
    clone are kept relative to its top, so that another checkout in the same place reuses them."""

    def __init__(self, directory):
        self.directory = directory
        self.hashes = {}
        self.lock = threading.Lock()
        if directory:
            directory.mkdir(parents=True, exist_ok=True)

    def _content(self, path):
        with self.lock:
            if path in self.hashes:
                return self.hashes[path]
        try:
            digest = hashlib.sha1(pathlib.Path(path).read_bytes()).hexdigest()
        except OSError:
            digest = "missing"
        with self.lock:
            self.hashes[path] = digest
        return digest

    def _stamp(self, rel, command):
        key = hashlib.sha1("\0".join([rel] + [a.replace(str(ROOT), "@") for a in command]).encode()).hexdigest()
        return self.directory / key

    def passed_before(self, rel, command):
        if not self.directory:
            return False
        try:
            lines = self._stamp(rel, command).read_text().splitlines()
        except OSError:
            return False
        for line in lines:
            digest, _, path = line.partition(" ")
            if self._content(path.replace("@", str(ROOT), 1) if path.startswith("@") else path) != digest:
                return False
        return bool(lines)

    def record(self, rel, command, depfile):
        text = pathlib.Path(depfile).read_text().replace("\\\n", " ")
        paths = sorted(set(text.split(":", 1)[1].split())) if ":" in text else []
        # The compiler itself: another version may judge the same text otherwise.
        paths.append(os.path.realpath(shutil.which(command[0]) or command[0]))
        with self.lock:
            # A file changed while it was read is read again next time.
            for path in paths:
                self.hashes.pop(path, None)
        lines = [f"{self._content(p)} {p.replace(str(ROOT), '@', 1) if p.startswith(str(ROOT)) else p}"
                 for p in paths]
        stamp = self._stamp(rel, command)
        stamp.with_suffix(".new").write_text("\n".join(lines) + "\n")
        os.replace(stamp.with_suffix(".new"), stamp)


def compile_one(item, passes):
    """(file, exit status, what the compiler said, its CPU seconds, whether it was skipped)."""
    rel, (command, directory) = item
    if passes.passed_before(rel, command):
        return rel, 0, "", 0.0, True
    with tempfile.TemporaryDirectory() as scratch:
        depfile = os.path.join(scratch, "deps.d")
        run = command + (["-MD", "-MF", depfile] if passes.directory else [])
        with subprocess.Popen(run, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True) as compiler:
            output = compiler.stdout.read()
            _, status, usage = os.wait4(compiler.pid, 0)
            compiler.returncode = os.waitstatus_to_exitcode(status)
        if passes.directory and compiler.returncode == 0 and not output.strip() and os.path.exists(depfile):
            passes.record(rel, command, depfile)
    return rel, compiler.returncode, output, usage.ru_utime + usage.ru_stime, False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("JOBS", len(os.sched_getaffinity(0)))))
    parser.add_argument("--list", action="store_true", help="print each file's time")
    parser.add_argument("--all", action="store_true",
                        help="every file of a batch, not only the screens and the test files, the first of "
                             "each batch included")
    parser.add_argument("--object", action="store_true",
                        help="compile to an object (thrown away), without the precompiled header: the build's "
                             "code generation checked too, in a build directory that is only configured")
    parser.add_argument("--no-cache", action="store_true",
                        help="compile every file, whatever passed before (as with CCACHE_DISABLE set)")
    parser.add_argument("patterns", nargs="*")
    args = parser.parse_args()
    cache = None
    if not args.no_cache and not args.object and not os.environ.get("CCACHE_DISABLE"):
        cache = pathlib.Path(os.environ.get("ZORVANE_ALONE_CACHE") or pathlib.Path(
            os.environ.get("XDG_CACHE_HOME") or pathlib.Path.home() / ".cache") / "zorvane-alone")
    passes = Passes(cache)
    build = (ROOT / args.build).resolve()
    jobs, first_of_batch = jobs_of(build, args.patterns, args.object, args.all or args.object)
    if not jobs:
        print(f"compile alone: no file found in the unity batches of {build}", file=sys.stderr)
        return 1
    failed, seconds, skipped, start = [], 0.0, 0, time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for rel, status, output, took, same in pool.map(lambda item: compile_one(item, passes), sorted(jobs.items())):
            seconds += took
            skipped += same
            if args.list:
                print(f"{took:6.1f} s  {rel}" + (" (passed before, unchanged)" if same else ""), flush=True)
            if status != 0 or output.strip():
                failed.append(rel)
                print(f"--- {rel} does not compile alone:\n{output}", flush=True)
    wall = time.monotonic() - start
    print(f"compile alone: {len(jobs)} files, {len(failed)} failing, {skipped} passed before and unchanged "
          f"({seconds:.0f} s of CPU, {wall:.0f} s wall at -j {args.jobs}); {first_of_batch} more, each the "
          f"first of its batch, compiled alone by the build")
    for rel in failed:
        print(f"    {rel}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
