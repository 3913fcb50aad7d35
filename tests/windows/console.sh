#!/usr/bin/env bash
# tests/windows/console.sh WINE-RUN PREFIX QUOREL.EXE SOURCE-DIR WORK-DIR
#
# quorel.exe on a console of Wine's: run from a pseudo-terminal (script),
# Wine gives the program a console of its own, which it reads with
# ReadConsoleW and writes with WriteConsoleW. Checks:
#  - a path typed at the prompt, outside any code page ("données\水 1.molden"),
#    is read, converted and shown as typed;
#  - a failed run on a console of its own (alone on it, as when started from
#    Explorer) asks for ENTER and waits for it;
#  - a failed run under cmd, which shares the console, does not;
#  - a drop (a file as argument, alone on the console) whose [INT] unit had
#    to be assumed shows the note and waits for ENTER; a drop without
#    warnings ends at once; a drop of two files waits; a drop of a file in
#    a folder that cannot be written says to copy it elsewhere, and waits.
set -uo pipefail
winerun=$1 prefix=$2 exe=$3 src=$4 work=$5
command -v script >/dev/null || { echo "SKIP: no script (util-linux) for a pseudo-terminal"; exit 0; }
rm -rf "$work" || exit 1
mkdir -p "$work/données"
cp "$src/examples/co2.molden" "$work/données/水 1.molden"
cp "$src/examples/co2.molden" "$work/assumed.molden"
cp "$src/tests/inputs/water-VIBRATIONS-1.mol" "$work/cp2k.mol"
cd "$work" || exit 1
winexe="Z:${exe//\//\\}"
fail=0
check() { # what, condition status
  if [ "$2" -ne 0 ]; then
    echo "FAIL: $1"
    fail=1
    printf '%s\n' "--- what the console showed:" "$out" "---"
  else
    echo "ok: $1"
  fi
}
# True when the run ended ($ended) after on_tty typed its answer.
ended_after_typing() {
  [ -f "$work/typed" ] && awk -v a="$(cat "$work/typed")" -v b="$ended" 'BEGIN { exit !(b >= a) }'
}

# Runs a command on a pseudo-terminal and types on it: each pair of
# arguments before "--" is a text to wait for on the screen and what to
# type once it is there. The screen is also kept in $work/tty.log, and the
# time of the last typing in $work/typed.
on_tty() {
  local pairs=()
  while [ "$1" != "--" ]; do
    pairs+=("$1" "$2")
    shift 2
  done
  shift
  local cmd log="$work/tty.log"
  printf -v cmd '%q ' "$@"
  : >"$log"
  rm -f "$work/typed"
  (
    for ((i = 0; i < ${#pairs[@]}; i += 2)); do
      # Wait (at most 120 s) until the program has written what it asks.
      for ((t = 0; t < 1200; ++t)); do
        grep -qF "${pairs[i]}" "$log" && break
        sleep 0.1
      done
      sleep 0.5
      printf '%b' "${pairs[i + 1]}"
      date +%s.%N >"$work/typed"
    done
    sleep 1
  ) | script -qfec "$cmd" "$log"
}

# 1. The typed Unicode path.
out=$(on_tty "Input path of Molden file" '"données\\水 1.molden"\r' \
  "Press ENTER button to exit" '\r' -- "$winerun" "$prefix" "$winexe")
status=$?
check "typed Unicode path: status 0 (got $status)" $(( status != 0 ))
cmp -s "données/水 1_fake.out" "$src/tests/outputs/co2_fake.out"
check "typed Unicode path: the output is the Linux program's" $?
grep -qF 'written to données\水 1_fake.out' <<<"$out"
check "typed Unicode path: shown as typed on the console" $?

# 2. A failed run, alone on its console: asks for ENTER, waits for it (it
# ends only after ENTER was typed, 0.5 s after the question).
out=$(on_tty "Press ENTER button to exit" '\r' -- "$winerun" "$prefix" "$winexe" missing.molden)
status=$?
ended=$(date +%s.%N)
check "own console: status 1 (got $status)" $(( status != 1 ))
grep -qF "cannot open 'missing.molden': The system cannot find the file specified" <<<"$out"
check "own console: the report" $?
grep -qF "Press ENTER button to exit" <<<"$out"
check "own console: asks for ENTER" $?
ended_after_typing
check "own console: waits for ENTER (ended after it was typed)" $?

# 3. The same failure under cmd, which shares the console: no question.
out=$(on_tty -- "$winerun" "$prefix" cmd /c "$winexe" missing.molden)
status=$?
check "under cmd: status 1 (got $status)" $(( status != 1 ))
grep -qF "cannot open 'missing.molden'" <<<"$out"
check "under cmd: the report" $?
! grep -qF "Press ENTER" <<<"$out"
check "under cmd: no question" $?
# 4. A drop of a file whose [INT] unit neither its layout nor its values
# tell: converted in atomic units, the note that says how to choose km/mol
# shown, and the window waits for ENTER (it ends only after ENTER).
out=$(on_tty "Press ENTER button to exit" '\r' -- "$winerun" "$prefix" "$winexe" assumed.molden)
status=$?
ended=$(date +%s.%N)
check "drop with an assumed unit: status 0 (got $status)" $(( status != 0 ))
cmp -s assumed_fake.out "$src/tests/outputs/co2_fake.out"
check "drop with an assumed unit: the output is the Linux program's" $?
grep -qF "quorel: note: assumed.molden: [INT] read as atomic units (assumed" <<<"$out"
check "drop with an assumed unit: the note is shown" $?
grep -qF "Press ENTER button to exit" <<<"$out"
check "drop with an assumed unit: asks for ENTER" $?
ended_after_typing
check "drop with an assumed unit: waits for ENTER (ended after it was typed)" $?

# 5. A drop of a good CP2K file: converted, no question, ends by itself.
out=$(on_tty -- "$winerun" "$prefix" "$winexe" cp2k.mol)
status=$?
check "drop without warnings: status 0 (got $status)" $(( status != 0 ))
cmp -s cp2k_fake.out "$src/tests/cases/int_unit_cp2k_au/out/water-VIBRATIONS-1_fake.out"
check "drop without warnings: the output is the Linux program's" $?
! grep -qF "Press ENTER" <<<"$out" && ! grep -qF "warning" <<<"$out"
check "drop without warnings: no warning, no question" $?
# 6. A drop of two good files: both converted, and the window waits for
# ENTER, so that the lines of each can be read.
rm -f cp2k_fake.out co2_fake.out
cp "$src/examples/co2.molden" co2.molden
out=$(on_tty "Press ENTER button to exit" '\r' -- "$winerun" "$prefix" "$winexe" cp2k.mol co2.molden)
status=$?
ended=$(date +%s.%N)
check "drop of two files: status 0 (got $status)" $(( status != 0 ))
cmp -s cp2k_fake.out "$src/tests/cases/int_unit_cp2k_au/out/water-VIBRATIONS-1_fake.out" &&
  cmp -s co2_fake.out "$src/tests/outputs/co2_fake.out"
check "drop of two files: both outputs are the Linux program's" $?
ended_after_typing
check "drop of two files: waits for ENTER (ended after it was typed)" $?
# 7. A drop of a file in a folder that cannot be written (/sys, even as
# root): the report says to copy the file to a folder the user can write,
# and the window waits for ENTER.
out=$(on_tty "Press ENTER button to exit" '\r' -- "$winerun" "$prefix" "$winexe" 'Z:\sys\kernel\uevent_seqnum')
status=$?
check "drop in a folder that cannot be written: status 1 (got $status)" $(( status != 1 ))
grep -qF "copy the Molden file to a folder you can write" <<<"$out"  # the console wraps at 80
check "drop in a folder that cannot be written: the report says to copy the file" $?
grep -qF "Press ENTER button to exit" <<<"$out"
check "drop in a folder that cannot be written: asks for ENTER" $?
exit $fail
