# Sourced by the .ci scripts: need_pkgs installs the Debian packages named
# that are not installed yet, with one apt-get update before the first
# install of a run. Waits for another apt or dpkg run to end.
need_pkgs() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${QUOREL_APT_UPDATED:-}" ]; then
    apt-get -o DPkg::Lock::Timeout=900 update
    export QUOREL_APT_UPDATED=1
  fi
  apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
}
