# shellcheck shell=bash
# Sourced by the other scripts.

BUILD_PACKAGES=(g++ cmake make)
TEST_PACKAGES=(libgtest-dev libgmock-dev gdal-bin gzip zip unzip p7zip-full)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# The options of the optimised build in build/, the same for the demo, the tests and the benchmark:
# options that differ give the compiler other flags, and then every object is compiled again.
RELEASE_BUILD=(-DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=ON -DQUORVEL_WERROR=ON)

# Installs those of the Debian packages that are missing, and says which. Elsewhere it only names
# them.
install_missing() {
  if ! command -v apt-get >/dev/null; then
    echo "This needs the equivalents of these Debian packages: $*"
    return
  fi
  local package missing=() as_root=()
  for package in "$@"; do
    if [[ $(dpkg-query -W -f '${Status}' "$package" 2>/dev/null) != *"ok installed" ]]; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then return; fi
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
