#!/usr/bin/env bash
# neovim as a real client of vek-lsp: tests/nvim_lsp_test.lua with the set-up
# of editors/nvim, headless.
#   tests/nvim_lsp_test.sh SOURCE_DIR VEK_LSP
set -euo pipefail
source_dir=$1
export VEK_LSP=$2
if ! command -v nvim >/dev/null; then
  echo "nvim not found (Debian: neovim)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VEK_NVIM_FILE=$work/crane.vek VEK_NVIM_RESULT=$work/result HOME=$work XDG_CONFIG_HOME=$work
cat >"$VEK_NVIM_FILE" <<'VEK'
VekFile
Level=3
Model=* Crane
Author=Me
Date=20261231
EndOfHeader
N 1
D A 0 0
D C 10 10
LV .A .C .Q
VEK
status=0
timeout 60 nvim --headless -u NONE -i NONE -n \
  --cmd "set runtimepath^=$source_dir/editors/nvim" \
  --cmd "runtime! ftdetect/*.lua" \
  -c "luafile $source_dir/tests/nvim_lsp_test.lua" </dev/null >"$work/nvim.out" 2>&1 || status=$?
cat "$VEK_NVIM_RESULT" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
  echo "nvim ended with status $status:"; cat "$work/nvim.out"; exit 1
fi
grep -qx 'diagnostic 10:10 Point Q not (yet) defined' "$VEK_NVIM_RESULT" \
  || { echo "FAIL: the diagnostic"; exit 1; }
grep -q '^hover \*\*Point A\*\* = (0, 0)  Defined on line 8' "$VEK_NVIM_RESULT" \
  || { echo "FAIL: the hover"; exit 1; }
echo "neovim: diagnostics and hover as expected"
