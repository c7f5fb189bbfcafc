# Shared set-up of scripts/fuzz and scripts/test's fuzz leg: the clang build
# of the fuzz targets (build-fuzz/), their seeds and how one target is run.
# Sourced after setup.sh, not run.
# Settings: VO2V_FUZZ_DIR, the clang build (default build-fuzz/);
# VO2V_FUZZ_CORPUS, the corpus folders (default $VO2V_FUZZ_DIR/corpus).

if [ "${BASH_SOURCE:-$0}" = "$0" ]; then
  echo "scripts/fuzz_setup.sh is sourced by scripts/fuzz and scripts/test, not run." >&2
  echo "To build the fuzz targets without fuzzing: scripts/fuzz build" >&2
  exit 2
fi

VO2V_FUZZ_DIR=${VO2V_FUZZ_DIR:-"$VO2V_TOP/build-fuzz"}
# Where each target keeps what its runs find new, one folder a target.
VO2V_FUZZ_CORPUS=${VO2V_FUZZ_CORPUS:-"$VO2V_FUZZ_DIR/corpus"}

# Whether $1 is a time a run may take: a whole number of seconds above 0
# (libFuzzer would read anything else as 0, no limit). At most nine digits,
# leading zeros aside, so that it fits libFuzzer's number.
vo2v_fuzz_seconds_valid() {
  [[ $1 =~ ^0*[1-9][0-9]{0,8}$ ]]
}

# The targets: one per fuzz/<target>.cpp.
vo2v_fuzz_targets() {
  local src
  for src in "$VO2V_TOP"/fuzz/*.cpp; do basename "$src" .cpp; done
}

# Builds the game's data in build/ (the seeds come from it) and the fuzz
# targets in build-fuzz/.
vo2v_fuzz_build() {
  cmake -S "$VO2V_TOP" -B "$VO2V_TOP/build" >/dev/null &&
    cmake --build "$VO2V_TOP/build" -j "$VO2V_JOBS" --target game_data >/dev/null &&
    CC=clang CXX=clang++ cmake -S "$VO2V_TOP" -B "$VO2V_FUZZ_DIR" -DVO2V_FUZZ=ON -DVO2V_TESTS=OFF \
      -DVO2V_BENCH=OFF >/dev/null &&
    cmake --build "$VO2V_FUZZ_DIR" -j "$VO2V_JOBS"
}

# Copies the named files (those that exist) into a folder, each behind an
# optional prefix of bytes given as printf escapes.
vo2v_seed_files() {
  local dir=$1 prefix=$2; shift 2
  local file
  for file in "$@"; do
    [ -f "$file" ] || continue
    { printf "$prefix"; cat "$file"; } >"$dir/$(basename "$file")"
  done
}

# Fills build-fuzz/seeds/<target>/ from the game's data in build/bin (the
# score table as the build made it, not as a game played there left it) and
# the small hand-made inputs in fuzz/seeds/<target>/.
vo2v_fuzz_seeds() {
  local target=$1
  local bin="$VO2V_TOP/build/bin" dir="$VO2V_FUZZ_DIR/seeds/$target"
  local table="$VO2V_TOP/build/as_built/7k_pa.lvl"
  rm -rf "$dir" && mkdir -p "$dir"
  [ -d "$VO2V_TOP/fuzz/seeds/$target" ] && cp "$VO2V_TOP/fuzz/seeds/$target"/* "$dir"/ 2>/dev/null
  case $target in
    bmp) vo2v_seed_files "$dir" "" "$bin"/*.bmp ;;
    png) vo2v_seed_files "$dir" "" "$bin"/grafica/*.png ;;
    picture_texture) vo2v_seed_files "$dir" "" "$bin"/smalfont.bmp "$bin"/grafica/7k_omino.png "$bin"/grafica/7k_mele.png ;;
    font_picture) vo2v_seed_files "$dir" "" "$bin"/smalfont.bmp "$bin"/grafica/fa_giallo.png ;;
    archive) vo2v_seed_files "$dir" "" "$bin"/VO2V_7KR.bnx ;;
    codec)
      vo2v_seed_files "$dir" '\x80' "$bin"/7k1.lvl
      vo2v_seed_files "$dir" '\x81' "$table"
      { printf '\x00'; head -c 2000 "$bin"/VO2V_7KR.bnx; } >"$dir/archive_head" 2>/dev/null ;;
    line_file) vo2v_seed_files "$dir" "" "$VO2V_TOP"/tools/levels/7k1.txt ;;
    channel_reads) vo2v_seed_files "$dir" '\x0a\x00\x01\x02\x03\x04\x0c\x05\x06\x07\x2c' "$table" ;;
    level_file) vo2v_seed_files "$dir" "" "$bin"/7k[1-8].lvl ;;
    high_scores) vo2v_seed_files "$dir" "" "$table" ;;
    input_script) vo2v_seed_files "$dir" "" "$VO2V_TOP"/game/demo/*.input ;;
  esac
  return 0
}

# The libFuzzer options of one target, on top of those every target gets.
# commands: libFuzzer lets its inputs grow past the longest seed only after a
# stretch without anything new, which this target seldom has, so its programs
# would stay as short as its seeds; here they may grow at once, up to 4 KB
# (past the 64 commands a program runs; longer inputs cost speed for nothing).
vo2v_fuzz_target_options() {
  case $1 in
    commands) echo "-len_control=0 -max_len=4096" ;;
  esac
}

# vo2v_fuzz_run <target> <seconds> [libFuzzer options...]: runs the target
# over its regression inputs and seeds, then fuzzes until the time is up,
# keeping what it finds new in $VO2V_FUZZ_CORPUS/<target>/ and a failing
# input as build-fuzz/findings/<target>/crash-* (or leak-, timeout-, oom-).
vo2v_fuzz_run() {
  local target=$1 seconds=$2; shift 2
  local corpus="$VO2V_FUZZ_CORPUS/$target" findings="$VO2V_FUZZ_DIR/findings/$target"
  local inputs=("$corpus" "$VO2V_FUZZ_DIR/seeds/$target")
  [ -d "$VO2V_TOP/fuzz/regressions/$target" ] && inputs+=("$VO2V_TOP/fuzz/regressions/$target")
  mkdir -p "$corpus" "$findings"
  vo2v_fuzz_seeds "$target"
  # shellcheck disable=SC2046 # the target's options are words of their own
  "$VO2V_FUZZ_DIR/bin/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
    -malloc_limit_mb=1024 -max_len=65536 -close_fd_mask=1 -print_final_stats=1 \
    $(vo2v_fuzz_target_options "$target") -artifact_prefix="$findings/" "$@" "${inputs[@]}"
}

# vo2v_fuzz_log_check <target> <log>: what a target's run must show besides
# ending well; prints what is wrong and fails when something is. The command
# target keeps the runtime's own lines (its file warnings) off its output, and
# its inputs may grow past its longest seed (137 bytes).
vo2v_fuzz_log_check() {
  local target=$1 log=$2 lim
  case $target in
    commands)
      if grep -a -q "^fuzz_commands: " "$log"; then
        echo "== the runtime's own lines came through, as:"
        grep -a -m 3 "^fuzz_commands: " "$log" | cut -c 1-160
        return 1
      fi
      lim=$(grep -a -o 'lim: [0-9]*' "$log" | tail -n 1 | cut -d ' ' -f 2)
      if [ "${lim:-0}" -le 256 ]; then
        echo "== its inputs were held to ${lim:-an unknown number of} bytes"
        return 1
      fi ;;
  esac
  return 0
}

# vo2v_fuzz_relative_paths_check: runs a target by hand, as the README shows,
# from a folder of its own with TMPDIR there: over two files, then over a
# folder, each named by a relative path. Every input must run (the files one
# by one; the folder's two inputs, 12 bytes, all kept in the corpus) and
# nothing may be left in TMPDIR. Non-zero when not.
vo2v_fuzz_relative_paths_check() {
  local target=ini work="$VO2V_FUZZ_DIR/relative-paths"
  local run=("$VO2V_FUZZ_DIR/bin/fuzz_$target") log="$work/log"
  rm -rf "$work" && mkdir -p "$work/inputs" "$work/tmp"
  printf '[a]\nb=1\n' >"$work/inputs/one.ini"
  printf 'x=2\n' >"$work/inputs/two.ini"
  printf '[c]\n' >"$work/three.ini"
  if ! (cd "$work" && TMPDIR="$work/tmp" "${run[@]}" inputs/one.ini three.ini >"$log" 2>&1) ||
    [ "$(grep -c '^Executed ' "$log")" != 2 ]; then
    echo "FAIL fuzz_$target over two files by relative paths; the end of its output:"
    tail -n 20 "$log"
    return 1
  fi
  if ! (cd "$work" && TMPDIR="$work/tmp" "${run[@]}" -runs=0 inputs >"$log" 2>&1) ||
    ! grep -q 'INITED .* corp: 2/12b' "$log"; then
    echo "FAIL fuzz_$target over a folder by a relative path; the end of its output:"
    tail -n 20 "$log"
    return 1
  fi
  if [ -n "$(ls -A "$work/tmp")" ]; then
    echo "FAIL fuzz_$target left in TMPDIR: $(ls -A "$work/tmp")"
    return 1
  fi
  echo "ok   fuzz_$target over files and a folder by relative paths, nothing left in TMPDIR"
}

# vo2v_fuzz_folder_state <folder>: every entry under the folder with its
# type, mode, size and modification time, and each file's checksum.
vo2v_fuzz_folder_state() {
  (cd "$1" && find . -printf '%p %y %m %s %T@\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}

# vo2v_fuzz_folder_kept <folder> <state before> <what ran>: non-zero, with
# what changed, where the folder's state is no longer the one before.
vo2v_fuzz_folder_kept() {
  local after
  after=$(vo2v_fuzz_folder_state "$1")
  [ "$after" = "$2" ] && return 0
  echo "FAIL $3 changed the folder it was started in:"
  diff <(echo "$2") <(echo "$after") | grep -a '^[<>]' | head -n 20
  return 1
}

# vo2v_fuzz_start_folder_check [seconds]: runs the command target from a
# folder holding README.md and victim.ini, with TMPDIR of its own: by hand
# over its regression inputs that change an INI file and a line-data file
# named there by relative paths and over inputs that name files there by an
# absolute path and up through "..", then fuzzing from the regression inputs
# for that many seconds (default 4). The folder must be left exactly as it
# was after each. (The inputs with other folders' names are not fuzzed
# from: where names are not kept inside the scratch folder, their mutations
# would write all over the file system.) Then, from another folder, a
# finding made with an empty -artifact_prefix must land there (the runtime's
# start takes more than 1 MB at once: an out-of-memory finding under
# -malloc_limit_mb=1). Non-zero when not.
vo2v_fuzz_start_folder_check() {
  local seconds=${1:-4} work="$VO2V_FUZZ_DIR/start-folder"
  local run=("$VO2V_FUZZ_DIR/bin/fuzz_commands") start="$work/start" log="$work/log"
  local before name count=0
  rm -rf "$work" && mkdir -p "$start" "$work/tmp" "$work/inputs" "$work/named" "$work/corpus" "$work/prefix" \
    "$work/empty"
  printf 'keep me\n' >"$start/README.md"
  printf '[x]\r\ny=1\r\n' >"$start/victim.ini"
  cp "$VO2V_TOP"/fuzz/regressions/commands/*written_back* "$work/inputs/"
  # PUTDATALINE of line 1 of a file whose name is the input's own bytes; the
  # scratch folder is $TMPDIR/<process folder>/<scratch>, three levels down.
  for name in "$start/absolute.txt" ../../../start/dots.txt; do
    [ ${#name} -lt 256 ] || continue
    count=$((count + 1))
    # shellcheck disable=SC2059 # the name's length byte is given as an escape
    { printf '\x49\x0e'; printf "\\x$(printf %02x ${#name})"; printf '%s\x0d\x0c' "$name"; } >"$work/named/$count"
  done
  before=$(vo2v_fuzz_folder_state "$start")
  if ! (cd "$start" && TMPDIR="$work/tmp" "${run[@]}" "$work"/inputs/* "$work"/named/* >"$log" 2>&1) ||
    [ "$(grep -c '^Executed ' "$log")" != $((count + $(find "$work/inputs" -type f | wc -l))) ]; then
    echo "FAIL fuzz_commands over its inputs by hand; the end of its output:"
    tail -n 20 "$log"
    return 1
  fi
  vo2v_fuzz_folder_kept "$start" "$before" "fuzz_commands run by hand" || return 1
  # shellcheck disable=SC2046 # the target's options are words of their own
  if ! (cd "$start" && TMPDIR="$work/tmp" "${run[@]}" -max_total_time="$seconds" -timeout=25 \
    -rss_limit_mb=2560 -malloc_limit_mb=1024 $(vo2v_fuzz_target_options commands) \
    "$work/corpus" "$work/inputs" >"$log" 2>&1); then
    echo "FAIL fuzz_commands fuzzing from a folder of its own; the end of its output:"
    tail -n 20 "$log"
    return 1
  fi
  vo2v_fuzz_folder_kept "$start" "$before" "fuzz_commands fuzzing" || return 1
  # The finding ends the target with libFuzzer's own exit code, which is
  # what is asked for here: only where it went counts.
  (cd "$work/prefix" && TMPDIR="$work/tmp" "${run[@]}" -malloc_limit_mb=1 -runs=0 -artifact_prefix= \
    "$work/empty" >"$log" 2>&1) || true
  if ! compgen -G "$work/prefix/oom-*" >/dev/null; then
    echo "FAIL fuzz_commands with -artifact_prefix= left no finding in the folder it was started in; the end of its output:"
    tail -n 20 "$log"
    return 1
  fi
  echo "ok   fuzz_commands leaves the folder it was started in as it was; -artifact_prefix= puts a finding there"
}

# vo2v_fuzz_settings_check: VO2V_FUZZ_TRACE=1 names the command target's
# commands, unset, empty and 0 do not, and another value ends the target at
# once with exit code 2; scripts/fuzz refuses a time that is not a whole
# number above 0 with exit code 2 before it builds anything. Non-zero when not.
vo2v_fuzz_settings_check() {
  local work="$VO2V_FUZZ_DIR/settings" run=("$VO2V_FUZZ_DIR/bin/fuzz_commands") value lines status
  local input="$VO2V_TOP/fuzz/regressions/commands/ini_written_back_at_exit_under_its_relative_name"
  rm -rf "$work" && mkdir -p "$work/tmp"
  for value in 1 0 "" unset; do
    if [ "$value" = unset ]; then
      lines=$(cd "$work" && env -u VO2V_FUZZ_TRACE TMPDIR="$work/tmp" "${run[@]}" "$input" 2>&1 | grep -c '^OPENINI$' || true)
    else
      lines=$(cd "$work" && VO2V_FUZZ_TRACE=$value TMPDIR="$work/tmp" "${run[@]}" "$input" 2>&1 | grep -c '^OPENINI$' || true)
    fi
    if { [ "$value" = 1 ] && [ "$lines" = 0 ]; } || { [ "$value" != 1 ] && [ "$lines" != 0 ]; }; then
      echo "FAIL fuzz_commands with VO2V_FUZZ_TRACE $value traced $lines commands"
      return 1
    fi
  done
  status=0
  (cd "$work" && VO2V_FUZZ_TRACE=yes TMPDIR="$work/tmp" "${run[@]}" "$input" >"$work/log" 2>&1) || status=$?
  if [ "$status" != 2 ] || ! grep -q '^vo2v: VO2V_FUZZ_TRACE is "yes"' "$work/log"; then
    echo "FAIL fuzz_commands with VO2V_FUZZ_TRACE=yes ended with $status; its output:"
    tail -n 5 "$work/log"
    return 1
  fi
  status=0
  VO2V_FUZZ_DIR="$work/none" timeout 60 "$VO2V_TOP/scripts/fuzz" png x >"$work/log" 2>&1 || status=$?
  if [ "$status" != 2 ] || ! grep -q '^usage: ' "$work/log" || [ -e "$work/none" ]; then
    echo "FAIL scripts/fuzz png x ended with $status; its output:"
    tail -n 5 "$work/log"
    return 1
  fi
  echo "ok   VO2V_FUZZ_TRACE is 1 or 0 (empty and unset are 0); scripts/fuzz png x is refused"
}

# vo2v_fuzz_all <seconds> <parallel runs> [libFuzzer options...]: runs every
# target as vo2v_fuzz_run does, that many at a time, each logging to
# build-fuzz/logs/<target>.log; prints one line a target and the end of the
# log of each that failed. Non-zero when one failed.
vo2v_fuzz_all() {
  local seconds=$1 parallel=$2; shift 2
  local logs="$VO2V_FUZZ_DIR/logs" status=0 target
  mkdir -p "$logs"
  rm -f "$logs"/*.failed
  export -f vo2v_fuzz_run vo2v_fuzz_target_options vo2v_fuzz_log_check vo2v_fuzz_seeds vo2v_seed_files
  export VO2V_TOP VO2V_FUZZ_DIR VO2V_FUZZ_CORPUS
  # shellcheck disable=SC2016 # expanded by the shell that runs each target
  vo2v_fuzz_targets | xargs -P "$parallel" -I{} bash -c \
    'log="'"$logs"'/{}.log" trouble=
     if vo2v_fuzz_run {} "$@" >"$log" 2>&1 && trouble=$(vo2v_fuzz_log_check {} "$log"); then echo "ok   {}"
     else [ -z "$trouble" ] || echo "$trouble" >>"$log"; echo "FAIL {}"; touch "'"$logs"'/{}.failed"; fi' \
    _ "$seconds" "$@"
  for target in $(vo2v_fuzz_targets); do
    [ -f "$logs/$target.failed" ] || continue
    echo "== $target failed; the end of $logs/$target.log:"
    tail -n 40 "$logs/$target.log"
    status=1
  done
  return $status
}
