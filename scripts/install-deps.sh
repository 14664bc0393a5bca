#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt (run as root):
#   install-deps.sh player   what building and running the player needs
#   install-deps.sh tests    that and what the tests and benchmarks add
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wanted=${1:?usage: install-deps.sh player|tests}
case "$wanted" in
  player) groups=" player " ;;
  tests) groups=" player tests " ;;
  *) echo "install-deps: unknown group '$wanted' (player or tests)" >&2; exit 2 ;;
esac
# The lines of the chosen groups, without comments and blank lines.
mapfile -t packages < <(awk -v groups="$groups" '
  /^[[:space:]]*(#|$)/ { next }
  /^\[.*\]$/ { group = substr($0, 2, length($0) - 2); next }
  index(groups, " " group " ") { print $1 }' "$here/packages.txt")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
