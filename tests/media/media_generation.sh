# Sourced by the scripts that generate media with ffmpeg. Given $out (the
# folder) and $stamp_name, it sets $regenerate: 1 when the calling script or
# this file changed since the files in $out were made. finish_generation
# records that the set is complete.
mkdir -p "$out"
stamp="$out/.stamp-$stamp_name"
sum=$(cat "$0" "${BASH_SOURCE[0]}" | sha1sum | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null || true)" != "$sum" ]; then
  rm -f "$stamp"
  regenerate=1
else
  regenerate=0
fi

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# produce NAME COMMAND...: runs COMMAND with $tmp as its output file, then moves
# it into place, so that an interrupted run never leaves half a file.
produce() {
  local name=$1; shift
  if [ "$regenerate" = 0 ] && [ -s "$out/$name" ]; then return; fi
  tmp="$out/.tmp-$$-$name"
  "$@"
  mv -f "$tmp" "$out/$name"
}

finish_generation() { echo "$sum" > "$stamp"; }
