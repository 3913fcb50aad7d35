#!/usr/bin/env bash
# tests/windows/installer.sh INSTALLER.exe SOURCE-DIR WORK-DIR VERSION
#
# The Windows installer under Wine, in a Wine prefix of its own (WORK-DIR/
# prefix, made afresh), for the current user and then for all users:
#  - a silent install (/S) with the folder added to PATH (/PATH) puts
#    quorel.exe, README.txt (CR LF) and LICENSE.txt in the folder of the
#    install mode, and the folder in that mode's PATH (read back with reg);
#  - the three Send To shortcuts, read back (tests/windows/lnk.py), run
#    quorel.exe with no option, --compat and --int-unit=km/mol; a
#    conversion through each command line gives the Linux program's output;
#  - a silent uninstall leaves no file, no shortcut, no PATH entry and no
#    registry key; PATH keeps the entries that were there before;
#  - a second install with /PATH adds no second entry; /NOSENDTO makes no
#    shortcut, and without /PATH PATH is not touched.
set -uo pipefail
installer=$(realpath "$1") src=$(realpath "$2") work=$(realpath -m "$3") version=$4
command -v wine >/dev/null || { echo "SKIP: no wine"; exit 0; }
rm -rf "$work" || exit 1
mkdir -p "$work"
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
fail=0
check() { # what, condition status
  if [ "$2" -ne 0 ]; then
    echo "FAIL: $1"
    fail=1
  else
    echo "ok: $1"
  fi
}
# Runs a Windows program and waits until every process of the prefix has
# ended (the uninstaller goes on in a copy of itself).
win() {
  wine "$@"
  local status=$?
  wineserver -w
  return $status
}
winvar() { # the value of a Windows environment variable, as a Unix path
  winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')" 2>/dev/null
}
regpath() { # the Path value of a registry key, or nothing
  wine reg query "$1" /v Path 2>/dev/null | tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]* *//p'
}

wineboot -i >/dev/null 2>&1
wineserver -w
user_env='HKCU\Environment'
all_env='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
# An entry of the user's own in PATH, which must stay.
wine reg add "$user_env" /v Path /t REG_EXPAND_SZ /d 'C:\tools;%USERPROFILE%\bin' /f >/dev/null
all_before=$(regpath "$all_env")
sendto="$(winvar APPDATA)/Microsoft/Windows/SendTo"
cp "$src/examples/co2.molden" "$work/co2.molden"

for mode in CurrentUser AllUsers; do
  if [ $mode = CurrentUser ]; then
    folder="$(winvar LOCALAPPDATA)/Programs/Quorel"
    env=$user_env
  else
    folder="$(winvar ProgramW6432)/Quorel"
    env=$all_env
  fi
  before=$(regpath "$env")
  win "$installer" /S /$mode /PATH
  check "$mode: silent install, status 0 (got $?)" $?
  [ "$(cd "$folder" 2>/dev/null && ls | tr '\n' ' ')" = "LICENSE.txt README.txt quorel.exe uninstall.exe " ]
  check "$mode: quorel.exe, README.txt, LICENSE.txt and the uninstaller in $folder" $?
  [ "$(wine "$folder/quorel.exe" --version | head -1 | tr -d '\r')" = "quorel $version" ]
  check "$mode: quorel.exe runs, version $version" $?
  head -1 "$folder/README.txt" | grep -q $'^Quorel .* for Windows\r$' && ! grep -qv $'\r$' "$folder/README.txt"
  check "$mode: README.txt is the Windows quick start, with CR LF" $?
  winfolder=$(winepath -w "$folder" | tr -d '\r')
  path=$(regpath "$env")
  [ "$path" = "${before:+$before;}$winfolder" ]
  check "$mode: the folder added to PATH in $env (got '$path')" $?

  # The shortcuts, and a conversion through each one's command line.
  links=$(cd "$sendto" && python3 "$src/tests/windows/lnk.py" Quorel*.lnk)
  want=$(printf '%s\t%s\t%s\n' \
    "Quorel (Gaussian layout).lnk" "$winfolder\\quorel.exe" "" \
    "Quorel (for cclib, Open Babel, Jmol).lnk" "$winfolder\\quorel.exe" "--compat" \
    "Quorel, [INT] in km∕mol.lnk" "$winfolder\\quorel.exe" "--int-unit=km/mol" | sort)
  [ "$(sort <<<"$links")" = "$want" ]
  check "$mode: the three Send To shortcuts, their target and arguments" $?
  [ "$mode" = CurrentUser ] || [ "$(ls "$sendto" | grep -c '^Quorel')" -eq 3 ]
  check "$mode: no other Quorel shortcut" $?
  while IFS=$'\t' read -r name target args; do
    case "$args" in
      "") expect=co2_example ;;
      --compat) expect=compat_example ;;
      *) expect=int_unit_km_mol ;;
    esac
    rm -f "$work/co2_fake.out"
    # As Send To runs it: the shortcut's target and arguments, then the file.
    (cd "$work" && wine "$target" $args 'Z:'"${work//\//\\}"'\co2.molden' >/dev/null 2>&1)
    cmp -s "$work/co2_fake.out" "$src/tests/cases/$expect/out/co2_fake.out"
    check "$mode: a conversion through '$name' (${args:-no option})" $?
  done <<<"$links"
  # Send To with two files selected: both converted.
  rm -f "$work/co2_fake.out" "$work/co2b_fake.out"
  cp "$work/co2.molden" "$work/co2b.molden"
  (cd "$work" && wine "$winfolder\\quorel.exe" co2.molden co2b.molden >/dev/null 2>&1)
  cmp -s "$work/co2_fake.out" "$src/tests/outputs/co2_fake.out" &&
    cmp -s "$work/co2b_fake.out" "$src/tests/outputs/co2_fake.out"
  check "$mode: two files through the installed quorel.exe" $?

  win "$folder/uninstall.exe" /S
  check "$mode: silent uninstall, status 0" $?
  [ ! -e "$folder" ]
  check "$mode: the folder is gone" $?
  ! ls "$sendto" | grep -q '^Quorel'
  check "$mode: no Send To shortcut left" $?
  path=$(regpath "$env")
  [ "$path" = "$before" ]
  check "$mode: PATH as before the install (got '$path')" $?
  ! wine reg query 'HKCU\Software\Quorel' >/dev/null 2>&1 &&
    ! wine reg query 'HKLM\Software\Quorel' >/dev/null 2>&1 &&
    ! wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorel' >/dev/null 2>&1 &&
    ! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorel' >/dev/null 2>&1
  check "$mode: no registry key left" $?
done
[ "$(regpath "$all_env")" = "$all_before" ] && [ "$(regpath "$user_env")" = 'C:\tools;%USERPROFILE%\bin' ]
check "both PATHs as they were" $?

# Installed twice with /PATH: the folder is in PATH once.
folder="$(winvar LOCALAPPDATA)/Programs/Quorel"
winfolder=$(winepath -w "$folder" | tr -d '\r')
win "$installer" /S /PATH
win "$installer" /S /PATH
[ "$(regpath "$user_env")" = "C:\tools;%USERPROFILE%\bin;$winfolder" ]
check "installed twice: the folder once in PATH (got '$(regpath "$user_env")')" $?
win "$folder/uninstall.exe" /S
[ "$(regpath "$user_env")" = 'C:\tools;%USERPROFILE%\bin' ]
check "installed twice: PATH as before after the uninstall" $?

# Without /PATH and with /NOSENDTO: PATH is not touched, no shortcut made.
win "$installer" /S /NOSENDTO
[ -f "$folder/quorel.exe" ] && [ "$(regpath "$user_env")" = 'C:\tools;%USERPROFILE%\bin' ]
check "without /PATH: installed, PATH untouched" $?
! ls "$sendto" | grep -q '^Quorel'
check "with /NOSENDTO: no Send To shortcut" $?
win "$folder/uninstall.exe" /S
[ ! -e "$folder" ] && ! ls "$sendto" | grep -q '^Quorel'
check "without /PATH: uninstalled" $?
exit $fail
