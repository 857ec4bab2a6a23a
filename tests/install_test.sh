#!/usr/bin/env bash
# Installs the build into a staging prefix and uses the installed tools as a
# user would: from another folder, through PATH. The viewer must find its
# help file in the data folder of the installation; a copy of the viewer
# without that folder must not.
# The examples installed are the descriptions of the source tree and
# nothing else: a document a run left beside them (the test leaves one
# there while it installs) is not.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/../examples" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-install-XXXXXX")
stray=""
trap 'rm -rf "$work"; [ -z "$stray" ] || rm -f "$stray"' EXIT
stage=$work/stage/usr

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -w "$examples" ]; then
  stray=$examples/stray-install-$$.ps
  printf '%%!PS-Adobe-3.0\n' >"$stray"
else
  echo "examples/ is not writable: no stray document is left there to be refused"
fi
cmake --install "$build" --prefix "$stage" >/dev/null
[ -z "$stray" ] || { rm -f "$stray"; stray=""; }

(cd "$examples" && find . -name '*.vek' | sort) >"$work/examples-wanted.txt"
(cd "$stage/share/doc/vek/examples" && find . ! -type d | sort) >"$work/examples-installed.txt"
diff "$work/examples-wanted.txt" "$work/examples-installed.txt" >"$work/examples-diff.txt" ||
  fail "the installed examples are not the source's descriptions ('<' missing, '>' extra): \
$(cat "$work/examples-diff.txt")"

for file in bin/vektops bin/vekdraw bin/vek-lsp \
    share/man/man1/vektops.1 share/man/man1/vekdraw.1 share/man/man1/vek-lsp.1 \
    share/man/man5/vek.5 \
    share/vek/vekdraw.hlp \
    share/doc/vek/README.md share/doc/vek/CHANGELOG.md share/doc/vek/copyright \
    share/doc/vek/examples/crane.vek \
    share/bash-completion/completions/vektops share/bash-completion/completions/vekdraw \
    share/vim/vimfiles/syntax/vek.vim share/vim/vimfiles/ftdetect/vek.vim \
    share/vim/vimfiles/compiler/vektops.vim \
    share/vek/editors/textmate/vek.tmLanguage.json \
    share/vek/editors/vscode/package.json \
    share/vek/editors/vscode/syntaxes/vek.tmLanguage.json \
    share/vek/editors/vscode/extension.js share/vek/editors/vscode/package-lock.json \
    share/vek/editors/nvim/lua/vek/lsp.lua share/vek/editors/nvim/lua/vek/lspconfig.lua \
    share/vek/editors/emacs/vek-lsp.el share/vek/editors/helix/languages.toml; do
  [ -f "$stage/$file" ] || fail "not installed: $file"
done
if command -v python3 >/dev/null; then
  for json in "$stage"/share/vek/editors/vscode/*.json "$stage"/share/vek/editors/textmate/*.json; do
    python3 -m json.tool "$json" >/dev/null || fail "not valid JSON: $json"
  done
fi

# Started through PATH from a folder of the user's own.
export PATH="$stage/bin:$PATH"
unset BATCH DISPLAY WAYLAND_DISPLAY VISUAL EDITOR
user=$work/user
mkdir -p "$user"
cp -r "$stage/share/doc/vek/examples/." "$user/"
cd "$user"

[ "$(vektops --version | head -n 1)" = "vektops (vek) $(vekdraw --version | cut -d' ' -f3 | head -n 1)" ] ||
  fail "the two programs name different versions"
[ "$(vek-lsp --version | head -n 1)" = "vek-lsp (vek) $(vekdraw --version | cut -d' ' -f3 | head -n 1)" ] ||
  fail "vek-lsp names another version"
vektops crane >console.txt 2>&1 || fail "installed vektops: status $?: $(cat console.txt)"
head -c 15 crane.ps | grep -q '^%!PS-Adobe' || fail "installed vektops wrote no document"
# The export module is loaded from the installed lib folder, and only for
# the formats that need it.
vektops crane -o crane.pdf >console.txt 2>&1 || fail "installed vektops -o crane.pdf: $(cat console.txt)"
head -c 5 crane.pdf | grep -q '^%PDF-' || fail "installed vektops wrote no PDF"
lib_dir=$(dirname "$(find "$stage" -name vek-export.so | head -n 1)")
[ -n "$lib_dir" ] && [ "$lib_dir" != . ] || fail "the export module is not installed"
mv "$lib_dir/vek-export.so" "$work/vek-export.so"
vektops crane >console.txt 2>&1 || fail "vektops needs the export module for PostScript"
status=0
vektops crane -o crane2.pdf >console.txt 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q "export module vek-export.so could not be loaded" console.txt &&
  [ ! -e crane2.pdf ] || fail "a missing export module: status $status, $(cat console.txt)"
mv "$work/vek-export.so" "$lib_dir/vek-export.so"

# The viewer headless, its help opened from the closing menu (F runs to the
# menu, H opens the help, 0 leaves it, Q quits). The trace shows whether the
# help file was read: HelpMenu only follows a file that was found.
run_viewer_help() {
  local program=$1 trace=$2
  TRACEFILE=$trace "$program" -trace5 -headless '-keys=FH\p0\n\nQ' crane </dev/null >viewer.txt 2>&1 ||
    fail "$program: status $?: $(tail -n 5 viewer.txt)"
}
run_viewer_help vekdraw "$user/trace.txt"
grep -q 'VekLxint.HelpMenu' trace.txt || fail "installed vekdraw did not open its help"
grep -q 'HelpFileError' trace.txt && fail "installed vekdraw did not find its help file"
[ -f vekdraw-1.png ] || fail "no snapshot of the help"

# The same program outside an installation has no help file.
mkdir -p "$work/lone/bin"
cp "$stage/bin/vekdraw" "$work/lone/bin/"
run_viewer_help "$work/lone/bin/vekdraw" "$user/lone-trace.txt"
grep -q 'HelpFileError' lone-trace.txt || fail "a lone vekdraw found a help file: the test proves nothing"

# vim with the installed files alone: file type, syntax, and the error lines
# of vektops in the quickfix list through :compiler vektops.
if vim --version 2>/dev/null | grep -q '+syntax'; then
  mkdir -p "$work/vim/parts"
  cd "$work/vim"
  header='VekFile\nLevel=3\nModel=* Errors\nAuthor=Tester\nDate=19990331\nEndOfHeader\n'
  printf "${header}N 1\nLV 0 0 .Z\n>parts/inner\nL 0 0 1 1\n" >t.vek
  printf "${header}L 0 0 1 1\n  FC 9\n" >parts/inner.vek
  timeout 60 vim -N -u NONE -i NONE -es --cmd "set rtp^=$stage/share/vim/vimfiles" \
    -S "$here/editors/vim_check.vim" </dev/null >/dev/null 2>&1 || true
  [ -f vim-result.txt ] || fail "vim did not run the check"
  [ ! -s vim-result.txt ] || fail "vim: $(cat vim-result.txt)"
else
  echo "vim with +syntax is missing: the vim files are not tried"
fi

echo "installed tools work from $user"
