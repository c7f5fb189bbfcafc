# Shared set-up of scripts/play and scripts/test: the Debian packages, then a
# configured and built tree. Sourced, not run.

VO2V_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VO2V_JOBS=${VO2V_JOBS:-$(nproc 2>/dev/null || echo 2)}

vo2v_install_packages() {
  local wanted missing=()
  wanted=$(grep -v -E '^\s*(#|$)' "$VO2V_TOP/scripts/deps.txt")
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    # A fresh machine's package lists may be empty: they are fetched first.
    echo "Missing Debian packages. Run this once, then try again:"
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

# vo2v_configure <build folder> [cmake options...]
vo2v_configure() {
  local dir=$1; shift
  cmake -S "$VO2V_TOP" -B "$dir" "$@" >/dev/null
}

# vo2v_build <build folder> [cmake options...]: configured, everything built.
vo2v_build() {
  vo2v_configure "$@" && cmake --build "$1" -j "$VO2V_JOBS"
}
