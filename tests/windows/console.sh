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
#  - a failed run under cmd, which shares the console, does not.
set -uo pipefail
winerun=$1 prefix=$2 exe=$3 src=$4 work=$5
command -v script >/dev/null || { echo "SKIP: no script (util-linux) for a pseudo-terminal"; exit 0; }
rm -rf "$work" || exit 1
mkdir -p "$work/données"
cp "$src/examples/co2.molden" "$work/données/水 1.molden"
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
# Runs a command on a pseudo-terminal, typing what follows it with pauses.
on_tty() { # seconds-before-typing, text-to-type, command...
  local delay=$1 text=$2
  shift 2
  local cmd
  printf -v cmd '%q ' "$@"
  (sleep "$delay"; printf '%b' "$text"; sleep 2) | script -qec "$cmd" /dev/null
}

# 1. The typed Unicode path.
out=$(on_tty 3 '"données\\水 1.molden"\r\r' "$winerun" "$prefix" "$winexe")
status=$?
check "typed Unicode path: status 0 (got $status)" $(( status != 0 ))
cmp -s "données/水 1_fake.out" "$src/tests/cases/co2_example/out/co2_fake.out"
check "typed Unicode path: the output is the Linux program's" $?
grep -qF 'written to données\水 1_fake.out' <<<"$out"
check "typed Unicode path: shown as typed on the console" $?

# 2. A failed run, alone on its console: asks for ENTER, waits for it.
start=$(date +%s)
out=$(on_tty 6 '\r' "$winerun" "$prefix" "$winexe" missing.molden)
status=$?
took=$(( $(date +%s) - start ))
check "own console: status 1 (got $status)" $(( status != 1 ))
grep -qF "cannot open 'missing.molden': No such file or directory" <<<"$out"
check "own console: the report" $?
grep -qF "Press ENTER button to exit" <<<"$out"
check "own console: asks for ENTER" $?
check "own console: waits for ENTER (ended after $took s; ENTER came after 6 s)" $(( took < 6 ))

# 3. The same failure under cmd, which shares the console: no question.
out=$(on_tty 0 '' "$winerun" "$prefix" cmd /c "$winexe" missing.molden)
status=$?
check "under cmd: status 1 (got $status)" $(( status != 1 ))
grep -qF "cannot open 'missing.molden'" <<<"$out"
check "under cmd: the report" $?
! grep -qF "Press ENTER" <<<"$out"
check "under cmd: no question" $?
exit $fail
