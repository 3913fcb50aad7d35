#!/usr/bin/env bash
# tests/windows/installer.sh INSTALLER.exe SOURCE-DIR WORK-DIR VERSION
#
# The Windows installer under Wine, in a Wine prefix of its own (WORK-DIR/
# prefix, made afresh), for the current user and then for all users:
#  - a silent install (/S) with /PATH and /DESKTOP puts quorel.exe,
#    README.txt (the installer's plain-text copy, CR LF) and LICENSE.txt in
#    the folder of the mode, the folder in that mode's PATH of 2,000
#    characters (read back with reg), the Apps entry (name, publisher,
#    size), the Start menu entry "Quorel" (the prompt: a typed path is
#    converted) and the desktop shortcut;
#  - the three Send To shortcuts, read back (tests/windows/lnk.py), run
#    quorel.exe with no option, --compat and --int-unit=km/mol; a
#    conversion through each command line gives the Linux program's output;
#  - a silent uninstall leaves no file, shortcut, PATH entry or registry
#    key; PATH is again the 2,000 characters it was;
#  - for all users, the installer and the uninstaller run as a user without
#    an administrator's rights (QUOREL_INSTALLER_TEST_AS_USER) start
#    themselves again with those rights ("runas", seen in Wine's trace);
#  - a second install adds no second PATH entry, nor does one already
#    there in other case with a "\"; without /PATH PATH is not touched;
#  - failures by status: PATH too long to take the folder (3, PATH as it
#    was), a program file that cannot be written (2, nothing installed or
#    left, also through the elevated instance);
#  - both modes: installing one removes the other (Send To then points at
#    the new one); with /KEEPOTHER both stay, and removing the newer gives
#    Send To back to the older;
#  - the manifests of the installer and the uninstaller (no administrator
#    asked for) and the installer's version strings (tests/windows/peres.py).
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
# The same as a user without an administrator's rights; Wine's trace of
# ShellExecute goes to $work/trace.
win_as_user() {
  QUOREL_INSTALLER_TEST_AS_USER=1 WINEDEBUG=-all,trace+exec wine "$@" 2>"$work/trace"
  local status=$?
  wineserver -w
  return $status
}
ran_elevated() { grep -q 'SHELL_execute .*verb=L"runas"' "$work/trace"; }
winvar() { # the value of a Windows environment variable, as a Unix path
  winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')" 2>/dev/null
}
regpath() { # the Path value of a registry key, or nothing
  wine reg query "$1" /v Path 2>/dev/null | tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]* *//p'
}
regvalue() { # KEY NAME: a value of the registry
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
no_key_left() {
  ! wine reg query 'HKCU\Software\Quorel' >/dev/null 2>&1 &&
    ! wine reg query 'HKLM\Software\Quorel' >/dev/null 2>&1 &&
    ! wine reg query "$user_apps" >/dev/null 2>&1 &&
    ! wine reg query "$all_apps" >/dev/null 2>&1
}
sendto_targets() { # the Send To shortcuts of Quorel: name, target, arguments
  (cd "$sendto" && ls Quorel*.lnk >/dev/null 2>&1 && /usr/bin/python3 "$src/tests/windows/lnk.py" Quorel*.lnk)
}
padded() { # LENGTH START: START, then entries of its own, LENGTH characters in all
  /usr/bin/python3 - "$1" "$2" <<'EOF'
import sys
length, path = int(sys.argv[1]), sys.argv[2]
i = 0
while len(path) < length:
    path += ";C:\\Program Files\\Tool %04d\\bin" % i
    i += 1
path = path[:length]
print(path[:-1] + "x" if path[-1] in ";\\ " else path)
EOF
}

wineboot -i >/dev/null 2>&1
wineserver -w
# The desktop is a folder of its own, not the home folder that Wine links.
for d in "$WINEPREFIX"/drive_c/users/*/Desktop; do
  if [ -L "$d" ]; then rm "$d" && mkdir "$d"; fi
done
user_env='HKCU\Environment'
all_env='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
user_apps='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorel'
all_apps='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorel'
# PATHs of 2,000 characters, longer than NSIS's strings hold; the user's
# with entries that must stay as they are.
user_path=$(padded 2000 'C:\tools;%USERPROFILE%\bin')
all_path=$(padded 2000 "$(regpath "$all_env")")
wine reg add "$user_env" /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null
wine reg add "$all_env" /v Path /t REG_EXPAND_SZ /d "$all_path" /f >/dev/null
[ ${#user_path} -eq 2000 ] && [ ${#all_path} -eq 2000 ] && [ "$(regpath "$user_env")" = "$user_path" ]
check "PATHs of 2,000 characters to start with" $?
sendto="$(winvar APPDATA)/Microsoft/Windows/SendTo"
user_folder="$(winvar LOCALAPPDATA)/Programs/Quorel"
all_folder="$(winvar ProgramW6432)/Quorel"
user_winfolder=$(winepath -w "$user_folder" | tr -d '\r')
all_winfolder=$(winepath -w "$all_folder" | tr -d '\r')
cp "$src/examples/co2.molden" "$work/co2.molden"

for mode in CurrentUser AllUsers; do
  if [ $mode = CurrentUser ]; then
    folder=$user_folder winfolder=$user_winfolder env=$user_env apps=$user_apps before=$user_path
    run=win
    programs="$(winvar APPDATA)/Microsoft/Windows/Start Menu/Programs"
    desktop="$(winvar USERPROFILE)/Desktop"
  else
    folder=$all_folder winfolder=$all_winfolder env=$all_env apps=$all_apps before=$all_path
    run=win_as_user
    programs="$(winvar ProgramData)/Microsoft/Windows/Start Menu/Programs"
    desktop="$(winvar PUBLIC)/Desktop"
  fi
  $run "$installer" /S /$mode /PATH /DESKTOP
  check "$mode: silent install, status 0 (got $?)" $?
  if [ $mode = AllUsers ]; then
    ran_elevated
    check "$mode: the installer, run without an administrator's rights, started itself with them" $?
  fi
  [ "$(cd "$folder" 2>/dev/null && ls | tr '\n' ' ')" = "LICENSE.txt README.txt quorel.exe uninstall.exe " ]
  check "$mode: quorel.exe, README.txt, LICENSE.txt and the uninstaller in $folder" $?
  [ "$(wine "$folder/quorel.exe" --version | head -1 | tr -d '\r')" = "quorel $version" ]
  check "$mode: quorel.exe runs, version $version" $?
  head -1 "$folder/README.txt" | grep -q $'^Quorel .* for Windows\r$' && ! grep -qv $'\r$' "$folder/README.txt" &&
    grep -q 'Send To' "$folder/README.txt" && ! grep -q '[`<]' "$folder/README.txt"
  check "$mode: README.txt is the installer's plain-text quick start, with CR LF" $?
  path=$(regpath "$env")
  [ "$path" = "$before;$winfolder" ]
  check "$mode: the folder added to the PATH of 2,000 characters in $env" $?
  size=$(( $(cat "$folder"/* | wc -c) / 1024 ))
  [ "$(regvalue "$apps" DisplayName)" = Quorel ] && [ "$(regvalue "$apps" Publisher)" = "Quorel authors" ] &&
    [ $(( $(regvalue "$apps" EstimatedSize) - size )) -ge -1 ] && [ $(( $(regvalue "$apps" EstimatedSize) - size )) -le 1 ]
  check "$mode: Apps entry Quorel, by Quorel authors, $size KB" $?

  # The Start menu entry runs quorel.exe alone: it asks for the path.
  [ "$(/usr/bin/python3 "$src/tests/windows/lnk.py" "$programs/Quorel.lnk" | cut -f2-)" = "$winfolder\\quorel.exe"$'\t' ]
  check "$mode: the Start menu entry Quorel runs quorel.exe with no argument" $?
  rm -f "$work/co2_fake.out"
  printf 'Z:%s\\co2.molden\r\n\r\n' "${work//\//\\}" | wine "$winfolder\\quorel.exe" >/dev/null 2>&1
  cmp -s "$work/co2_fake.out" "$src/tests/outputs/co2_fake.out"
  check "$mode: through the Start menu's command line, a typed path is converted" $?
  [ "$(/usr/bin/python3 "$src/tests/windows/lnk.py" "$desktop/Quorel.lnk" | cut -f2-)" = "$winfolder\\quorel.exe"$'\t' ]
  check "$mode: the desktop shortcut (/DESKTOP) to quorel.exe" $?

  # The shortcuts, and a conversion through each one's command line.
  links=$(sendto_targets)
  want=$(printf '%s\t%s\t%s\n' \
    "Quorel (Gaussian layout).lnk" "$winfolder\\quorel.exe" "" \
    "Quorel (for cclib, Open Babel, Jmol).lnk" "$winfolder\\quorel.exe" "--compat" \
    "Quorel, [INT] in km∕mol.lnk" "$winfolder\\quorel.exe" "--int-unit=km/mol" | sort)
  [ "$(sort <<<"$links")" = "$want" ]
  check "$mode: the three Send To shortcuts, their target and arguments" $?
  while IFS=$'\t' read -r name target args; do
    case "$args" in
      "") expect=co2_fake.out ;;
      --compat) expect=co2_compat_fake.out ;;
      *) expect=co2_km_mol_fake.out ;;
    esac
    rm -f "$work/co2_fake.out"
    # As Send To runs it: the shortcut's target and arguments, then the file.
    (cd "$work" && wine "$target" $args 'Z:'"${work//\//\\}"'\co2.molden' >/dev/null 2>&1)
    cmp -s "$work/co2_fake.out" "$src/tests/outputs/$expect"
    check "$mode: a conversion through '$name' (${args:-no option})" $?
  done <<<"$links"
  # Send To with two files selected: both converted.
  rm -f "$work/co2_fake.out" "$work/co2b_fake.out"
  cp "$work/co2.molden" "$work/co2b.molden"
  (cd "$work" && wine "$winfolder\\quorel.exe" co2.molden co2b.molden >/dev/null 2>&1)
  cmp -s "$work/co2_fake.out" "$src/tests/outputs/co2_fake.out" &&
    cmp -s "$work/co2b_fake.out" "$src/tests/outputs/co2_fake.out"
  check "$mode: two files through the installed quorel.exe" $?

  $run "$folder/uninstall.exe" /S
  check "$mode: silent uninstall, status 0" $?
  if [ $mode = AllUsers ]; then
    ran_elevated
    check "$mode: the uninstaller, run without an administrator's rights, started itself with them" $?
  fi
  [ ! -e "$folder" ]
  check "$mode: the folder is gone" $?
  [ -z "$(sendto_targets)" ] && [ ! -e "$programs/Quorel.lnk" ] && [ ! -e "$desktop/Quorel.lnk" ]
  check "$mode: no Send To, Start menu or desktop shortcut left" $?
  [ "$(regpath "$env")" = "$before" ]
  check "$mode: PATH as before the install, all 2,000 characters" $?
  no_key_left
  check "$mode: no registry key left" $?
done
[ "$(regpath "$all_env")" = "$all_path" ] && [ "$(regpath "$user_env")" = "$user_path" ]
check "both PATHs as they were" $?

# Installed twice with /PATH: the folder is in PATH once; one already there
# in capitals with a "\" at its end counts as the folder, and goes with it.
folder=$user_folder winfolder=$user_winfolder
win "$installer" /S /PATH
win "$installer" /S /PATH
[ "$(regpath "$user_env")" = "$user_path;$winfolder" ]
check "installed twice: the folder once in PATH" $?
win "$folder/uninstall.exe" /S
upper="${winfolder^^}\\"
wine reg add "$user_env" /v Path /t REG_EXPAND_SZ /d "$user_path;$upper;C:\\after" /f >/dev/null
win "$installer" /S /PATH
[ "$(regpath "$user_env")" = "$user_path;$upper;C:\\after" ]
check "the folder in PATH in other case with a \\: no second entry" $?
win "$folder/uninstall.exe" /S
[ "$(regpath "$user_env")" = "$user_path;C:\\after" ]
check "and the uninstall removes that entry, the others stay" $?
wine reg add "$user_env" /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null

# Without /PATH and /DESKTOP, with /NOSENDTO: PATH is not touched, only
# the Start menu entry is made.
win "$installer" /S /NOSENDTO
[ -f "$folder/quorel.exe" ] && [ "$(regpath "$user_env")" = "$user_path" ]
check "without /PATH: installed, PATH untouched" $?
[ -z "$(sendto_targets)" ] && [ ! -e "$(winvar USERPROFILE)/Desktop/Quorel.lnk" ] &&
  [ -e "$(winvar APPDATA)/Microsoft/Windows/Start Menu/Programs/Quorel.lnk" ]
check "with /NOSENDTO and without /DESKTOP: only the Start menu entry" $?
win "$folder/uninstall.exe" /S
[ ! -e "$folder" ] && no_key_left
check "without /PATH: uninstalled" $?

# Failures, by status. PATH too long to take the folder: installed, PATH
# as it was, status 3.
# (A value that long is past the length of a command line: through regedit.)
long=$(padded 32760 'C:\tools')
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Environment]\r\n"Path"="%s"\r\n' \
  "${long//\\/\\\\}" >"$work/long.reg"
wine regedit /s "$(winepath -w "$work/long.reg")" >/dev/null 2>&1
[ "$(regpath "$user_env")" = "$long" ]
check "a PATH of 32,760 characters to start with" $?
win "$installer" /S /CurrentUser /PATH
status=$?
[ $status -eq 3 ] && [ "$(regpath "$user_env")" = "$long" ] && [ -f "$folder/quorel.exe" ]
check "PATH of 32,760 characters: installed, PATH unchanged, status 3 (got $status)" $?
win "$folder/uninstall.exe" /S
check "and uninstalled, status 0" $?
[ "$(regpath "$user_env")" = "$long" ] && no_key_left
check "and PATH still unchanged" $?
wine reg add "$user_env" /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null
# A file that cannot be written (quorel.exe is a folder there): status 2,
# nothing installed, nothing left of it; for all users through the
# elevated instance too.
mkdir -p "$WINEPREFIX/drive_c/Q2/quorel.exe"
win "$installer" /S /CurrentUser '/D=C:\Q2'
status=$?
[ $status -eq 2 ] && no_key_left && [ -z "$(sendto_targets)" ] && [ "$(ls "$WINEPREFIX/drive_c/Q2")" = quorel.exe ]
check "quorel.exe cannot be written: status 2, nothing installed, nothing left (got $status)" $?
win_as_user "$installer" /S /AllUsers '/D=C:\Q2'
status=$?
[ $status -eq 2 ] && no_key_left && ran_elevated && [ "$(ls "$WINEPREFIX/drive_c/Q2")" = quorel.exe ]
check "the same for all users, through the elevated installer: status 2 (got $status)" $?

# Both modes. The second install removes the first, whichever it is.
win "$installer" /S /CurrentUser /PATH
win_as_user "$installer" /S /AllUsers /PATH
[ ! -e "$user_folder" ] && ! wine reg query 'HKCU\Software\Quorel' >/dev/null 2>&1 &&
  [ "$(regpath "$user_env")" = "$user_path" ] && [ -f "$all_folder/quorel.exe" ]
check "for all users after for the user: the user's install removed" $?
[ "$(sendto_targets | cut -f2 | sort -u)" = "$all_winfolder\\quorel.exe" ]
check "and Send To points at the install for all users" $?
win_as_user "$installer" /S /CurrentUser
[ ! -e "$all_folder" ] && ! wine reg query 'HKLM\Software\Quorel' >/dev/null 2>&1 &&
  [ "$(regpath "$all_env")" = "$all_path" ] && [ -f "$user_folder/quorel.exe" ] && ran_elevated
check "for the user after for all users: that install removed, through its elevated uninstaller" $?
[ "$(sendto_targets | cut -f2 | sort -u)" = "$user_winfolder\\quorel.exe" ]
check "and Send To points at the user's install" $?
# /KEEPOTHER: both stay; removing the newer gives Send To back to the other.
win "$installer" /S /AllUsers /KEEPOTHER
[ -f "$user_folder/quorel.exe" ] && [ -f "$all_folder/quorel.exe" ] &&
  [ "$(sendto_targets | cut -f2 | sort -u)" = "$all_winfolder\\quorel.exe" ]
check "/KEEPOTHER: both installed, Send To points at the newer" $?
win "$all_folder/uninstall.exe" /S
[ ! -e "$all_folder" ] && [ "$(sendto_targets | cut -f2 | sort -u)" = "$user_winfolder\\quorel.exe" ] &&
  [ "$(sendto_targets | wc -l)" -eq 3 ]
check "removing the newer: Send To points at the other again" $?
win "$user_folder/uninstall.exe" /S
[ ! -e "$user_folder" ] && [ -z "$(sendto_targets)" ] && no_key_left &&
  [ "$(regpath "$user_env")" = "$user_path" ] && [ "$(regpath "$all_env")" = "$all_path" ]
check "and removing the other leaves nothing" $?

# The manifests (quorel.exe's is read back in windows_test.cpp) and the
# version strings.
win "$installer" /S /NOSENDTO
/usr/bin/python3 "$src/tests/windows/peres.py" manifest "$installer" | grep -q 'requestedExecutionLevel level="asInvoker"' &&
  /usr/bin/python3 "$src/tests/windows/peres.py" manifest "$user_folder/uninstall.exe" | grep -q 'requestedExecutionLevel level="asInvoker"'
check "the installer and the uninstaller ask for no administrator's rights" $?
win "$user_folder/uninstall.exe" /S
strings=$(/usr/bin/python3 "$src/tests/windows/peres.py" version "$installer")
grep -qx $'ProductName\tQuorel' <<<"$strings" && grep -qx $'CompanyName\tQuorel authors' <<<"$strings" &&
  grep -qx $'ProductVersion\t'"$version" <<<"$strings"
check "the installer's version strings" $?
exit $fail
