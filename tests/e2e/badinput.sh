#!/usr/bin/env bash
# The program on data sets, optional files and configuration values that are
# wrong in the ways a researcher's files go wrong. Each row of the table makes
# one change to a simulated data set (tagsim, maketrack) in a fresh folder,
# types the configuration name at the prompt, and checks:
#   - "exit": the start-up ends with status 1 (the data set is refused), or
#     "runs": the start-up goes on and the program keeps running;
#   - a message fragment naming the file or key (fixed string);
#   - optionally, a fragment that must not appear (a line that would say
#     the opposite of what happened);
#   - nothing from the sanitizers (the script also runs in the sanitizer build).
# Usage: badinput.sh <tavrix3d> <build dir>
set -u
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
build="$(cd "$2" && pwd)"
# Runs that go on open the main window: an X server of our own.
. "$(dirname "${BASH_SOURCE[0]}")/lib/own_display.sh"
. "$(dirname "${BASH_SOURCE[0]}")/lib/window.sh"
err=""
begin_window_test

# ---- the data sets -------------------------------------------------------------
fixture="$work/fixture"
mkdir -p "$fixture"
"$build/tagsim" --preset short --format all --fixes 20 --out "$fixture" --name sim \
  >"$work/tagsim.log" 2>&1 || fail "tagsim: $(cat "$work/tagsim.log")"
"$build/maketrack" --out "$fixture" --name trk >"$work/maketrack.out" 2>"$work/maketrack.log" ||
  fail "maketrack: $(tail -n 5 "$work/maketrack.log")"
# The longest track name the program keeps: its reload configuration must be
# accepted at the prompt.
long=abcdefghijklmnopqrs
"$build/maketrack" --out "$fixture" --name "$long" >>"$work/maketrack.out" 2>>"$work/maketrack.log" ||
  fail "maketrack --name $long: $(tail -n 5 "$work/maketrack.log")"
rm -f "$fixture"/*.csv "$fixture"/trk1.txt "$fixture/${long}1.txt"

# ---- helpers for the changes ----------------------------------------------------
# Replaces token $3 (from 1) of line $2 of file $1 by $4.
set_token() {
  awk -v l="$2" -v t="$3" -v v="$4" 'NR == l { $t = v } { print }' "$1" >"$1.new" && mv "$1.new" "$1"
}
# Writes the text $3 at byte offset $2 of file $1 (in place).
patch_bytes() { printf '%s' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# Makes file $1 of $2 bytes, each the character $3.
fill_bytes() { head -c "$2" /dev/zero | tr '\0' "$3" >"$1"; }
# Puts configuration words before everything in configuration $1.
prepend() { local f="$1"; shift; { printf '%s\n' "$@"; cat "$f"; } >"$f.new" && mv "$f.new" "$f"; }
# Puts a UTF-8 byte-order mark (as some Windows editors write) before file $1.
add_mark() { { printf '\357\273\277'; cat "$1"; } >"$1.new" && mv "$1.new" "$1"; }
# Puts configuration words just before `end` in configuration $1.
before_end() { local f="$1"; shift; sed -i '/^end$/d' "$f"; { printf '%s\n' "$@" end; } >>"$f"; }
# Little-endian 32- and 16-bit words as printf escapes.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
# A 16-bit PCM WAV file $1 of rate $2 Hz, $3 channels and $4 frames; $5 byte
# rate, $6 block size and $7 declared data bytes, when given, replace the true ones.
make_wav() {
  local c="$3" bytes=$(($4 * $3 * 2))
  local br="${5:-$(($2 * $3 * 2))}" ba="${6:-$(($3 * 2))}" d="${7:-$bytes}"
  {
    printf "RIFF$(le32 $((36 + bytes)))WAVEfmt $(le32 16)$(le16 1)$(le16 "$c")$(le32 "$2")"
    printf "$(le32 "$br")$(le16 "$ba")$(le16 16)data$(le32 "$d")"
    head -c "$bytes" /dev/zero | tr '\0' '\1'
  } >"$1"
}

# ---- the table ---------------------------------------------------------------------
# id | configuration typed | change (shell, in the case folder) | exit or runs | fragment
#    [| fragment that must not appear]
cases=(
  # Raw records: values carried from a neighbour sample, or the record refused.
  "amd_nan|sim_amd.txt|set_token sim.amd 101 1 nan|runs|sim.amd: 1 bad value, first at line 101 (\"nan\" not finite); each carried from its neighbour sample"
  "amd_csv|sim_amd.txt|sed -i '2,\$ s/ /,/g' sim.amd|exit|sim.amd: no usable sample; the record is refused"
  "dma_word|sim_dma.txt|set_token sim.dma 500 3 abc|runs|sim.dma: 1 bad value, first at line 500 (\"abc\" not a number)"
  "dma_depth|sim_dma.txt|set_token sim.dma 700 1 -5e8|runs|sim.dma: 1 bad value, first at line 700 (\"-5e8\" out of range)"
  "3f_short|sim_3f.txt|sed -i '501,\$ d' sim_pres.txt|exit|sim_pres.txt: 499 of 10000 samples read (the file ends early)"
  "3f_trailing|sim_3f.txt|set_token sim_mag.txt 40 2 0.5abc|runs|sim_mag.txt: 1 bad value, first at line 40 (\"0.5abc\" not a number)"
  "bin_not_tag|sim_bin.txt|fill_bytes sim.bin 700 A|exit|sim.bin is not a tag record: no text header ended by a NUL byte"
  "bin_cal_short|sim_bin.txt|printf 'cal cal 4 0 4' >DTAG7.txt|exit|DTAG7.txt: accelerometer y offset is missing"
  "bin_cal_nan|sim_bin.txt|sed -i 's/^dep$/dep nan/' DTAG7.txt|exit|DTAG7.txt: depth coefficient c2 at line 5 is not finite (\"nan\")"
  "bin_cal_stray|sim_bin.txt|sed -i '2 s/\$/ 5/' DTAG7.txt|exit|DTAG7.txt: unexpected token \"5\" at line 2, before the magnetometer values"
  "mt_bits|sim_mt.txt|patch_bytes simK00001.MT 143 '0 '|exit|simK00001.MT: header bits per sample (offset 143) outside 1 ... 16"
  "data_missing|sim_amd.txt|rm sim.amd|exit|sim.amd: No such file or directory"
  "data_folder|sim_amd.txt|rm sim.amd; mkdir sim.amd|exit|sim.amd: is a folder, not a file"
  # Track files.
  "vec_short|wtrk.txt|sed -i '501,\$ d' trk.vec|runs|trk.vec: 497 of 999 records read (the file ends early)"
  "vec_nan|wtrk.txt|set_token trk.vec 50 4 nan|runs|trk.vec: 1 bad value, first at line 50 (\"nan\" not finite); each carried from the neighbouring record"
  "vec_folder|wtrk.txt|rm trk.vec; mkdir trk.vec|exit|trk.vec: is a folder, not a file"
  "vec_axis|wtrk.txt|set_token trk.vec 50 4 0; set_token trk.vec 50 5 0; set_token trk.vec 50 6 0|runs|trk.vec: 1 axis not of unit length, first at line 50 (forward 0 0 0, length 0); each carried from the neighbouring record"
  "vec_interval|wtrk.txt|set_token trk.vec 1 2 nan|exit|FAILURE to open trk.vec : the sample interval \"nan\" is not finite|sample interval 0 s"
  "vec_empty|wtrk.txt|: >trk.vec|exit|FAILURE to open trk.vec : the file is empty|sample interval 0 s"
  "wtk_bad|trk_wtk.txt|sed -i '20 s/\"[^\"]*\"/\"1,5 2 3\"/' trk.wtk|runs|trk.wtk: 1 bad value, first at record 16 (\"1,5\" not a number)"
  "wtk_order|trk_wtk.txt|sed -i '10{h;d};11{G}' trk.wtk|exit|trk.wtk: 1 record out of time order, first record 7 (time 1500000001.000 s) before record 6 (time 1500000001.200 s); the file is refused"
  "wtk_one|trk_wtk.txt|sed -i '6,\$ d' trk.wtk|exit|trk.wtk: 1 record, fewer than the 4 that smooth 2 needs; the file is refused"
  # Configuration values, one per class of key.
  "key_clock|sim_bin.txt|prepend sim_bin.txt 'tagon_hms 24 0 0'|runs|CONFIG :: bad value tagon_hms 24 0 0, keeping 0 0 0"
  "key_clock_huge|wtrk.txt|sed -i 's/^tagon_hms.*/tagon_hms 99999999 0 0/' wtrk.txt|runs|CONFIG :: bad value tagon_hms 99999999 0 0, keeping 0 0 0"
  "key_angle|sim_bin.txt|prepend sim_bin.txt 'declination 400'|runs|CONFIG :: bad value declination 400, keeping 0"
  "key_position|sim_bin.txt|prepend sim_bin.txt 'lat_lon_t nan inf 0'|runs|CONFIG :: bad value lat_lon_t nan inf 0, keeping 0 0 0"
  "key_speed|sim_bin.txt|before_end sim_bin.txt 'speed -2'|runs|CONFIG :: bad value speed -2, keeping 1.5"
  "key_rate|sim_bin.txt|before_end sim_bin.txt 'raw_sample 0'|runs|CONFIG :: bad value raw_sample 0, keeping 50"
  "key_factor|sim_bin.txt|before_end sim_bin.txt 'raw_smooth 2147483647'|runs|CONFIG :: bad value raw_smooth 2147483647, keeping 10"
  "key_smooth|wtrk.txt|prepend wtrk.txt 'smooth 1e9'|runs|CONFIG :: bad value smooth 1e9, keeping 1"
  "key_number|sim_mt.txt|before_end sim_mt.txt 'acou_raw sim -3'|runs|CONFIG :: bad value acou_raw -3, keeping 1"
  "key_gain|sim_bin.txt|prepend sim_bin.txt 'fluking_gain nan'|runs|CONFIG :: bad value fluking_gain nan, keeping 1"
  "key_unknown|sim_bin.txt|prepend sim_bin.txt 'declinaton 10'|runs|CONFIG :: unknown word declinaton ignored (did you mean declination?)"
  # Files saved with a byte-order mark: the configuration and a text file read
  # through the shared reader (the first word of each would be spoilt).
  "mark_config|sim_bin.txt|add_mark sim_bin.txt|runs|CONFIG :: tagon_hms"
  "mark_fixes|sim_bin.txt|add_mark sim_fix.txt|runs|5 fixes read from sim_fix.txt"
  # Optional files: reported, and the work goes on without them.
  "fix_garbage|sim_bin.txt|printf 'garbage\n' >sim_fix.txt|runs|sim_fix.txt: the file holds no fix count; no fixes read"
  "fix_rows|sim_bin.txt|set_token sim_fix.txt 4 2 nan|runs|sim_fix.txt: 1 bad value, first at line 4 (\"nan\" not finite); each fix dropped"
  "fix_folder|sim_bin.txt|rm sim_fix.txt; mkdir sim_fix.txt|runs|sim_fix.txt: is a folder, not a file"
  "fix_count|sim_bin.txt|true|runs|5 fixes read from sim_fix.txt"
  "fix_order|sim_bin.txt|awk 'NR <= 2 { print; next } { r[n++] = \$0 } END { while (n > 0) print r[--n] }' sim_fix.txt >f.txt; mv f.txt sim_fix.txt|runs|sim_fix.txt: 4 fixes out of time order; the fixes are sorted by time"
  "fix_same_time|sim_bin.txt|awk 'NR == 1 { \$2 *= 2 } { print } NR > 2 { print \$1, 0, 0 }' sim_fix.txt >f.txt; mv f.txt sim_fix.txt|runs|sim_fix.txt: 5 fixes at the same time as the fix before; each dropped, the first kept"
  "markers|sim_bin.txt|printf '3\n1.0 R\nnan G\n2 B\n' >m.txt; before_end sim_bin.txt 'marker_file m.txt'|runs|m.txt: 1 bad value, first at line 3 (\"nan\" not finite); each entry dropped"
  "bubbles_empty|sim_bin.txt|: >b.txt; before_end sim_bin.txt 'bubble_file b.txt'|runs|b.txt: the file is empty; no bubble ranges read|Bubbles loaded"
  "categories_folder|sim_bin.txt|mkdir c.txt; before_end sim_bin.txt 'cat_file c.txt'|runs|c.txt: is a folder, not a file"
  "intervals_count|sim_bin.txt|printf 'two 1 2 3 4\n' >a.txt; before_end sim_bin.txt 'avg_file a.txt'|runs|a.txt: the count at line 1 is not a whole number of entries; no intervals read"
  "intervals_none|sim_bin.txt|printf '1\nx 2\n' >a.txt; before_end sim_bin.txt 'avg_file a.txt'|runs|a.txt: no usable intervals|MEAN SAMPLE DURATION"
  "speed_binary|sim_bin.txt|printf '\\001\\234\\377\\033[2J\\351x\\n' >s.txt; before_end sim_bin.txt 'spd_frm_snd s.txt'|runs|s.txt: 1 bad value, first at line 1 (\"\\x01\\x9C\\xFF\\x1B[2J\\xE9x\" not a number)"
  "speed_file|sim_bin.txt|printf '1.5\nfast\n2\n99\n' >s.txt; before_end sim_bin.txt 'spd_frm_snd s.txt'|runs|s.txt: 2 bad values, first at line 2 (\"fast\" not a number); each left without a value"
  "sound_header|sim_bin.txt|printf 'not a sound file' >snd01.wav; before_end sim_bin.txt 'spectrogram snd'|runs|Unsupported sound file snd01.wav: no \"WAVE\" and \"data\" header"
  "sound_no_data|sim_bin.txt|make_wav snd01.wav 8000 1 0 1; before_end sim_bin.txt 'spectrogram snd'|runs|Unsupported sound file snd01.wav: byte rate 1 disagrees with 8000 Hz x 1 channels x 2 bytes per sample"
  "sound_empty|sim_bin.txt|make_wav snd01.wav 8000 1 0; before_end sim_bin.txt 'spectrogram snd'|runs|Unsupported sound file snd01.wav: the data chunk holds no sound (0 bytes)"
  "sound_block|sim_bin.txt|make_wav snd01.wav 8000 2 100 32000 2; before_end sim_bin.txt 'spectrogram snd'|runs|Unsupported sound file snd01.wav: block size 2 disagrees with 2 channels x 2 bytes per sample"
  "sound_declared|sim_bin.txt|make_wav snd01.wav 8000 1 50 16000 2 2147483647; before_end sim_bin.txt 'spectrogram snd'|runs|Sound file snd01.wav: the data chunk declares 2147483647 bytes, the file holds 100; 100 read"
  "sound_rates|sim_bin.txt|make_wav snd01.wav 4000 1 4000; make_wav snd02.wav 48000 1 48000; before_end sim_bin.txt 'spectrogram snd'|runs|Unsupported sound file snd02.wav: 48000 Hz with 1 channels, the files before it 4000 Hz with 1 channels"
  "body_model|sim_bin.txt|printf '0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n' >Humpback-whale.dxf|runs|BODY MODEL Humpback-whale.dxf holds nothing to draw; no animal is drawn"
  "body_model_nan|sim_bin.txt|\"\$build/makemodel\" --out . >/dev/null && set_token Humpback-whale.dxf 160 1 nan|runs|Humpback-whale.dxf: 1 bad value, first at line 160 (\"nan\" not finite); 1 entity dropped|BODY MODEL"
  "vessel|sim_bin.txt|printf 'many\nT LAT LON\n' >Vessel_244c.txt; before_end sim_bin.txt ship_track|runs|Vessel_244c.txt: the row count at line 1 is not a whole number of rows; no rows read"
  "chart_short|sim_bin.txt|head -c 1000 /dev/zero >chart_utm2048x1024.raw; before_end sim_bin.txt has_map|runs|chart_utm2048x1024.raw: 1000 of 6291456 bytes; the rest of the chart is black"
  # Clock times past midnight, counts beyond what a file declares, a record
  # that does not read 1 g, and names with bytes that are not printable.
  "fix_midnight|sim_bin.txt|sed -i 's/^tagon_hms.*/tagon_hms 23 59 50/' sim_bin.txt; printf 'HMS 3\nTIME NORTHING EASTING\n23:59:55 4700000 350000\n00:00:30 4700010 350000\n00:01:00.5 4700020 350000\n' >sim_fix.txt|runs|sim_fix.txt: 1 midnight crossing in the fix times, the first at line 4 (00:00:30 after 23:59:55); each time after a crossing is taken on the next day|out of time order"
  "fix_outside|sim_bin.txt|sed -i 's/^tagon_hms.*/tagon_hms 10 0 50/' sim_bin.txt|runs|sim_fix.txt: 2 of 5 fixes outside the track, 2 before tag-on and 0 after its end (sample 999); the georeferencing does not use them"
  "fix_beyond|sim_bin.txt|set_token sim_fix.txt 1 2 3|runs|sim_fix.txt: 5 fix rows in the file, the count declares 3; those beyond it are not read"
  "vec_beyond|wtrk.txt|sed -i 's/^NRecords 999/NRecords 500/' trk.vec|runs|trk.vec: 999 records in the file, the count declares 500; those beyond it are not read"
  "dma_beyond|sim_dma.txt|set_token sim.dma 1 2 5000|runs|sim.dma: 10000 rows in the file, the count declares 5000; those beyond it are not read"
  "bin_not_g|sim_bin.txt|sed -i '2 s/.*/39.2 0 39.2 0 39.2 0/' DTAG7.txt|runs|g on average, far from the 1 g of gravity (0.5 ... 1.5 g expected); likely a wrong calibration file, a wrong layout or units other than g, or a file of zeros; the record is loaded as it is"
  "fix_name|sim_bin.txt|before_end sim_bin.txt \"fix_file \$(printf '\\223s_fix.txt\\224')\"|runs|FAILURE to open \\x93s_fix.txt\\x94"
  "wtk_refused_values|trk_wtk.txt|sed -i '10{h;d};11{G}' trk.wtk; sed -i '20 s/\"[^\"]*\"/\"1,5 2 3\"/' trk.wtk|exit|trk.wtk: 1 bad value, first at record 16 (\"1,5\" not a number); the file is refused|carried"
  # The prompt.
  "prompt_folder|cfg.txt|mkdir cfg.txt|exit|cfg.txt: is a folder, not a file"
  "prompt_longest|w$long.txt|true|runs|Frame Data Loaded 999"
)

sanitizer_pattern='runtime error:|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer'
n=0
for row in "${cases[@]}"; do
  absent=""
  IFS='|' read -r id config change expect fragment absent <<<"$row"
  dir="$work/$id"
  cp -r "$fixture" "$dir"
  cd "$dir" || fail "$id: no folder"
  eval "$change" || fail "$id: the change did not apply: $change"
  err="$dir/err.txt"
  # "q" answers a retry prompt, so a name that cannot be opened ends the run.
  printf '%s\nq\n' "$config" | timeout 120 "$prog" >"$dir/out.txt" 2>"$err" &
  pid=$!
  if [ "$expect" = exit ]; then
    status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 1 ] || fail "$id: exit status $status, expected 1"
  else
    # The program runs on: wait for the message, then check it still runs.
    for _ in $(seq 1 600); do
      grep -qF -- "$fragment" "$err" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    sleep 0.3
    kill -0 "$pid" 2>/dev/null || fail "$id: the program ended; it should go on"
    stop_program
  fi
  grep -qF -- "$fragment" "$err" || fail "$id: no message \"$fragment\""
  if [ -n "$absent" ] && grep -qF -- "$absent" "$err"; then
    fail "$id: the message \"$absent\" should not appear"
  fi
  grep -qE "$sanitizer_pattern" "$err" && fail "$id: the sanitizers reported a fault"
  # A refused value is never written as data: no NaN or infinity in the
  # tables of the start-up.
  for out in ./*.csv allDives.txt; do
    [ -f "$out" ] || continue
    grep -qiE '(^|[^a-z])-?(nan|inf)([^a-z]|$)' "$out" && fail "$id: NaN or infinity in $out"
  done
  cd "$work" || exit 1
  rm -rf "$dir"
  n=$((n + 1))
done
echo "PASS ($n bad-input cases)"
