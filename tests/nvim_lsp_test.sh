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
listener_pid=""
cleanup() {
  if [ -n "$listener_pid" ]; then kill "$listener_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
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
# A page preview's line channel as vekdraw(1) names it: a socket in
# $XDG_RUNTIME_DIR/vek/ named after the FNV-1a hash of the file's real path;
# what the editor's cursor move sends there lands in $work/told.
export XDG_RUNTIME_DIR=$work/run
mkdir -m 0700 "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR/vek"
export VEK_NVIM_TOLD=$work/told
python3 - "$VEK_NVIM_FILE" "$VEK_NVIM_TOLD" <<'PY' &
import os, socket, sys
path = os.path.realpath(sys.argv[1])
h = 0xcbf29ce484222325
for byte in path.encode():
    h = ((h ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
name = '%s/vek/preview-%016x.sock' % (os.environ['XDG_RUNTIME_DIR'], h)
listener = socket.socket(socket.AF_UNIX)
listener.bind(name)
listener.listen(1)
listener.settimeout(60)
open(sys.argv[2] + '.ready', 'w').close()
client, _ = listener.accept()
data = b''
while True:
    part = client.recv(4096)
    if not part:
        break
    data += part
with open(sys.argv[2] + '.part', 'wb') as out:
    out.write(data)
os.rename(sys.argv[2] + '.part', sys.argv[2])
PY
listener_pid=$!
for _ in $(seq 100); do [ -e "$VEK_NVIM_TOLD.ready" ] && break; sleep 0.05; done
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
wait "$listener_pid" 2>/dev/null || true
listener_pid=""
told="line $(realpath "$VEK_NVIM_FILE") 8"
[ "$(cat "$VEK_NVIM_TOLD" 2>/dev/null)" = "$told" ] \
  || { echo "FAIL: the preview was told '$(cat "$VEK_NVIM_TOLD" 2>/dev/null)', not '$told'"; exit 1; }
echo "neovim: diagnostics, hover and the cursor's line for the preview as expected"
