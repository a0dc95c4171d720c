#!/usr/bin/env bash
# Installs the Debian packages the project needs. Quick when everything is there.
#   scripts/install-deps.sh          packages to build and run the client: the project's compiler
#                                    (clang 14, cmake/compiler.cmake) and what the build that the
#                                    run command shares with the tests configures with (the
#                                    benchmarks' library and OpenSSL's headers among them)
#   scripts/install-deps.sh --test   also what the tests need (cross compiler, wine, keyring,
#                                    Python for the check that each file compiles alone,
#                                    sanitizer runtimes, a print system that the printing tests
#                                    start on their own, a keyboard on the virtual display for
#                                    the run command's check)
set -euo pipefail

pkgs=(cmake ninja-build clang-14 lld ccache pkg-config libfontconfig-dev
      qt6-base-dev qt6-base-dev-tools qt6-pdf-dev qtkeychain-qt6-dev qcoro-qt6-dev
      nlohmann-json3-dev zlib1g-dev libbenchmark-dev libssl-dev fonts-inter fonts-material-design-icons-iconfont
      dbus-daemon dbus-x11 gnome-keyring libsecret-1-0 xvfb xauth libqpdf29)
if [[ "${1:-}" == "--test" ]]; then
  pkgs+=(python3 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64
         libclang-rt-14-dev openssl tzdata xdotool
         cups-daemon cups-client cups-filters at-spi2-core libglib2.0-bin openbox)
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
