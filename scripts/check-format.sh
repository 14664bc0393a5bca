#!/usr/bin/env bash
# Fails when a C or C++ file of the project differs from what clang-format
# makes of it with the root .clang-format. Fix with: clang-format -i FILE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
clang-format --dry-run -Werror "${files[@]}"
echo "check-format: ${#files[@]} files formatted"
