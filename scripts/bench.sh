#!/usr/bin/env bash
# Builds the benchmarks in the optimised build that they share with the tests (build/, see
# scripts/env.sh; scripts/test.sh builds them beside the suite) and runs them. Every limit is
# a ratio against a floor measured in the same run (the median of interleaved rounds, CPU time
# of the measuring thread), so a busy or slow machine moves neither side; an absolute cap (one
# frame, 16 ms; a window blocked, 100 ms) is checked only where bare Qt's own floor for the same
# work in that run is at most half of it, and the output says when it was left out
# (bench/bench_judge.h). Fails when
# - the client's decoding of a large list reply costs more than 1.5 times nlohmann's bare parse
#   of the same bytes (bench_reply);
# - the list kit is slower than bare Qt doing the same, side by side (bench_ui, offscreen): a
#   100-row page, 10,000 rows filled at desktop or phone width, or a scroll step over them more
#   than 1.5 times a bare QTableView; the page or a step one frame (16 ms) or more;
# - the client's start-up to its first painted frame takes more than 1.3 times a bare window's
#   (bench_ui: the CPU time of the child's main thread until its first frame, the median ratio
#   of interleaved rounds of one start each);
# - a screen of long lists (student picker, Discount or Fine, Monthly Salary Setting, Message
#   subscription, Chart of Accounts, voucher and budget forms) grows faster than its rows, costs
#   more than 10 times a bare Qt view of the same rows, lets one tick or added line cost more
#   than 3 times as much in a list 8 times longer, or blocks 100 ms; a library page (Books
#   Record, issued to students or staff) opening at 12,000 copies holds the window's thread
#   more than 1.5 times as long at a stretch as at 3,000, or 50 ms; the dashboard, Configurations
#   or Users over 8,000 rows a list holds it more than 6 times as long as over 50, or 100 ms;
#   Salary Packages or Approve Application List over 8,000 rows more than 12 times as long as
#   over 1,000, or 100 ms; or the dashboard's memory grows more than 8 times as much (bench_screens);
# - printing a 20-page report holds the window 100 ms or more, grows memory by 50 MB or more, or
#   sends more than 1.1 times the document to the print system (bench_print);
# - a session through a relay with a 200 ms round trip, signed in and walked through ten pages of
#   the demo school on its screens, takes more than 6 round trips to sign in or 17 for the pages
#   (counted on the link, not read off the wall clock), more than 8 connections, or more than 1.5
#   times the answers' gzip size in bytes (bench_transport).
#   scripts/bench.sh [--max-ratio=R] [--benchmark_* options for bench_reply]
# Not run here: build/bench/bench_pages [--only=LOCATION]... opens every page of the demo school's
# menu, and those its pages open, over a school whose every list of records answers 8,000 of
# them, and prints each page's longest hold of the window's thread and the process's memory
# (it fails on a page held 100 ms or more, and on one that does not settle).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh

build=build
zorvane_build benchmarks
status=0
"$build/bench/bench_reply" "$@" || status=1
# Offscreen, with a runtime directory of its own; CPU time of the measuring thread, so other
# work on the machine slows both sides alike.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$build/bench/bench_ui" || status=1
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$build/bench/bench_screens" || status=1
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$build/bench/bench_print" || status=1
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$build/bench/bench_transport" || status=1
exit "$status"
