#!/usr/bin/env bash
# Builds the Debian package with CPack and installs it: always into a fresh
# dpkg root of its own (fakeroot when not root), and with --system, on a
# throwaway machine only, into the system itself with apt-get, which also
# resolves the declared dependencies. Each time the installed vektops must
# answer --version. A document left in examples/ (the test leaves one there
# while CPack installs) stays out of the package.
# Usage: package_test.sh BUILD_DIR [--system]
set -euo pipefail
build=$(cd "$1" && pwd)
system=${2:-}
examples=$(cd "$(dirname "$0")/../examples" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vek-package-XXXXXX")
stray=""
trap 'rm -rf "$work"; [ -z "$stray" ] || rm -f "$stray"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -w "$examples" ]; then
  stray=$examples/stray-package-$$.ps
  printf '%%!PS-Adobe-3.0\n' >"$stray"
fi
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.txt" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.txt")"
[ -z "$stray" ] || { rm -f "$stray"; stray=""; }
packages=("$work"/vek_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "no single vek_*.deb in $work"
deb=${packages[0]}
version=$(dpkg-deb --field "$deb" Version)

depends=$(dpkg-deb --field "$deb" Depends)
for needed in libc6 libstdc++6 libpng16-16 zlib1g libsdl2-2.0-0 console-setup-linux hershey-fonts-data; do
  [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] ||
    fail "Depends lacks $needed: $depends"
done

# A dpkg root of its own: the package unpacks and configures there. Its
# dependencies live in the real system, so they are not asked for here.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
touch "$root/var/lib/dpkg/status"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
"${as_root[@]}" dpkg --root="$root" --force-not-root --force-depends -i "$deb" \
  >"$work/dpkg.txt" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.txt")"
[ "$("$root/usr/bin/vektops" --version | head -n 1)" = "vektops (vek) $version" ] ||
  fail "vektops of the unpacked package does not answer --version"
[ -f "$root/usr/share/vek/vekdraw.hlp" ] || fail "the package lacks the help file"
[ "$("$root/usr/bin/vek-lsp" --version | head -n 1)" = "vek-lsp (vek) $version" ] ||
  fail "the package's vek-lsp does not answer --version"
[ -f "$root/usr/share/man/man5/vek.5" ] || fail "the package lacks vek(5)"
[ -n "$(find "$root/usr/lib" -name vek-export.so)" ] || fail "the package lacks the export module"
[ -f "$root/usr/share/doc/vek/examples/parts/bases.vek" ] || fail "the package lacks the examples' included files"
others=$(find "$root/usr/share/doc/vek/examples" ! -type d ! -name '*.vek')
[ -z "$others" ] || fail "the package holds more than descriptions among the examples: $others"

if [ "$system" = --system ]; then
  cd "$work"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y "./$(basename "$deb")" >"$work/apt.txt" 2>&1 || fail "apt-get: $(cat "$work/apt.txt")"
  [ "$(/usr/bin/vektops --version | head -n 1)" = "vektops (vek) $version" ] ||
    fail "the installed vektops does not answer --version"
  /usr/bin/vekdraw --help >/dev/null || fail "the installed vekdraw does not answer --help"
  apt-get remove -y vek >/dev/null 2>&1 || fail "apt-get remove vek"
fi
echo "package $(basename "$deb") installs and runs"
