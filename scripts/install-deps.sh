#!/bin/bash
# Installs the Debian packages that building, running and testing Dunvel
# need. Packages already installed are not asked for again, so a second run
# does not call apt-get at all.
set -euo pipefail

packages=(
  cmake g++ make pkg-config                # the build
  python3                                  # the test mails and settings files, saved by its email package
  libgtest-dev libgmock-dev libbenchmark-dev  # tests and benchmarks
  valgrind                                 # the memory check of a whole run
  clang-format clang-tidy jq               # the style checks
  qt6-base-dev fonts-noto-cjk              # the window and its Japanese texts
  libx11-dev xvfb xauth xdotool x11-utils imagemagick  # the virtual display, clicks, screenshots
  x11-session-utils x11-xserver-utils     # xsm, the session manager of the session's end, and its iceauth
  dpkg-dev file lintian                    # the Debian package: its dependencies, its check
  libreoffice-calc-nogui python3-pandas    # the ledger through a real spreadsheet and a script, and back
  acl                                      # getfacl and setfacl for the ledger's ACL tests
  liburing-dev                             # the benchmarks' batched read (io_uring)
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
