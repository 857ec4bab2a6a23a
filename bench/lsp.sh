#!/usr/bin/env bash
# The language server's benchmark: builds vek-lsp, vektops and lsp_bench in
# Release (build/release) and runs lsp_bench, which prints, in one run, the
# time from a change of the 100-diagram book to its diagnostics over the
# server's pipes beside the analysis alone and vektops on the same file.
# Usage: bench/lsp.sh [changes, default 21]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j6 --target lsp_bench vek-lsp vektops >/dev/null
"$build/lsp_bench" "${1:-21}"
