#!/usr/bin/env bash
# The page preview's figures beside a baseline's, in one run.
#
# Usage: bench/preview.sh [runs] [baseline]
#   runs      sessions a figure (default 5)
#   baseline  the git revision to compare with (default main)
#
# Builds bench/preview_bench in Release in build/release/, and the same
# bench/preview_bench.cc over the baseline's library in a copy of the
# baseline's files (build/preview-baseline/), then runs this tree's bench,
# which runs the baseline's and prints each figure beside the baseline's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
revision=${2:-main}
build="$root/build/release"
base="$root/build/preview-baseline"
log="$build/preview-build.log"
mkdir -p "$build" "$base"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEK_WERROR=OFF &&
       cmake --build "$build" -j4 --target preview_bench vekdraw vek_export_module; } > "$log" 2>&1; then
  tail -30 "$log" >&2
  echo "preview.sh: the Release build failed; see $log" >&2
  exit 1
fi
# The baseline's files as the revision has them (no worktree: nothing is
# registered in the repository), taken again only for another revision.
commit=$(git -C "$root" rev-parse --verify "$revision^{commit}")
if [[ ! -f "$base/revision" || $(< "$base/revision") != "$commit" ]]; then
  rm -rf "$base/src" "$base/revision"
  mkdir -p "$base/src"
  git -C "$root" archive "$commit" | tar -x -C "$base/src"
  printf '%s\n' "$commit" > "$base/revision"
fi
# The bench of this tree, which an older tree's build files may not name
# the viewer for.
cp "$root/bench/preview_bench.cc" "$base/src/bench/preview_bench.cc"
if ! { cmake -S "$base/src" -B "$base/build" -DCMAKE_BUILD_TYPE=Release -DVEK_WERROR=OFF \
         "-DCMAKE_CXX_FLAGS=-DVEKDRAW_PATH='\"$base/build/vekdraw\"'" &&
       cmake --build "$base/build" -j4 --target preview_bench vekdraw vek_export_module; } \
     > "$base/build.log" 2>&1; then
  tail -30 "$base/build.log" >&2
  echo "preview.sh: the baseline's build failed; see $base/build.log" >&2
  exit 1
fi
"$build/preview_bench" "$runs" --baseline="$base/build/preview_bench"
