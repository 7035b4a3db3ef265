#!/usr/bin/env bash
# Runs tavrix3d --batch over many configurations at once on one machine: one
# process and one output folder per record, a summary line per record, and a
# non-zero status when any record failed.
#
# usage: scripts/run-batch.sh [-j JOBS] [-o OUTDIR] [-p PROGRAM] [-l LIST] [CONFIG ...]
#   -j JOBS     records run at the same time (default: the number of processors)
#   -o OUTDIR   where the output folders go (default: ./batch-out); each record
#               gets OUTDIR/<configuration name without .txt>, with its console
#               lines in batch.log (a second configuration of the same name
#               gets <name>-2, and so on)
#   -p PROGRAM  the tavrix3d program (default: $TAVRIX3D, else build/tavrix3d
#               of this checkout)
#   -l LIST     a file naming one configuration per line (blank lines and lines
#               starting with # are skipped), besides those on the command line
# Every configuration's data files are taken from the configuration's own
# folder, so the output folders may be anywhere.
# Summary lines: "OK <config> <seconds> s -> <folder>" or
# "FAILED <config> status <n> -> <folder> : <reason>"; then one line with the
# counts and the time taken. Exit status 0 when every record ran, 1 when any
# failed, 2 for a wrong command line.
set -u

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 1)"
out="batch-out"
program="${TAVRIX3D:-$root/build/tavrix3d}"
configs=()

usage() { sed -n '2,24p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }

while getopts "j:o:p:l:h" opt; do
  case "$opt" in
    j) jobs="$OPTARG" ;;
    o) out="$OPTARG" ;;
    p) program="$OPTARG" ;;
    l)
      [ -r "$OPTARG" ] || { echo "run-batch: cannot read the list $OPTARG" >&2; exit 2; }
      while IFS= read -r line || [ -n "$line" ]; do
        line="${line%$'\r'}"
        case "$line" in ''|'#'*) continue ;; esac
        configs+=("$line")
      done <"$OPTARG"
      ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
configs+=("$@")

[ "${#configs[@]}" -gt 0 ] || { echo "run-batch: no configuration given" >&2; usage; }
case "$jobs" in ''|*[!0-9]*|0) echo "run-batch: -j takes a positive number, not '$jobs'" >&2; exit 2 ;; esac
[ -x "$program" ] || { echo "run-batch: no program at $program (build it, or give -p)" >&2; exit 2; }
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
mkdir -p "$out" || { echo "run-batch: cannot make $out" >&2; exit 2; }
out="$(cd "$out" && pwd)"

# One output folder per record, named after its configuration.
declare -A taken=()
folders=()
for c in "${configs[@]}"; do
  name="$(basename "$c")"
  name="${name%.txt}"
  folder="$name"
  k=1
  while [ -n "${taken[$folder]+x}" ]; do k=$((k + 1)); folder="$name-$k"; done
  taken[$folder]=1
  folders+=("$folder")
done

# One record: its folder made anew, the program run there, the result kept
# as one line in result.txt for the summary.
run_one() {
  local program="$1" config="$2" folder="$3"
  local abs
  case "$config" in /*) abs="$config" ;; *) abs="$PWD/$config" ;; esac
  rm -rf "$folder" && mkdir -p "$folder" || { echo "FAILED $config status 2 -> $folder : cannot make the folder" >"$folder.result"; return 0; }
  local started=$EPOCHREALTIME status
  (cd "$folder" && "$program" --batch "$abs" >batch.log 2>&1)
  status=$?
  local took
  took="$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')"
  if [ "$status" = 0 ]; then
    echo "OK $config $took s -> $folder" >"$folder/result.txt"
  else
    local reason
    reason="$(grep -m1 '^BATCH FAILED' "$folder/batch.log" | sed 's/^BATCH FAILED : [^:]* : //')"
    [ -n "$reason" ] || reason="ended without its last line (see $folder/batch.log)"
    echo "FAILED $config status $status -> $folder : $reason" >"$folder/result.txt"
  fi
}
export -f run_one

started=$EPOCHREALTIME
for i in "${!configs[@]}"; do
  printf '%s\0%s\0' "${configs[$i]}" "$out/${folders[$i]}"
done | xargs -0 -n 2 -P "$jobs" bash -c 'run_one "$0" "$1" "$2"' "$program"

ok=0
failed=0
for i in "${!configs[@]}"; do
  f="$out/${folders[$i]}"
  if [ -s "$f/result.txt" ]; then
    line="$(cat "$f/result.txt")"
  elif [ -s "$f.result" ]; then
    line="$(cat "$f.result")"
  else
    line="FAILED ${configs[$i]} status ? -> $f : no result"
  fi
  echo "$line"
  case "$line" in OK*) ok=$((ok + 1)) ;; *) failed=$((failed + 1)) ;; esac
done
took="$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')"
echo "run-batch: $ok of ${#configs[@]} records done, $failed failed, in $took s with $jobs at a time"
[ "$failed" = 0 ]
