# Shared by the scripts of this folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Lets ccache work with precompiled headers, and between checkouts.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR=$root

# Installs the named packages, or those of scripts/packages, as far as they are missing.
install_packages() {
    local package missing=() sudo=()
    for package in ${*:-$(grep -v '^#' "$root/scripts/packages")}; do
        [[ $(dpkg-query -Wf '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...] builds and leaves the build folder's path in $build.
build() {
    local preset=$1
    shift
    case $preset in
    release) build=$root/build ;;
    debug) build=$root/build-dev ;;
    *) build=$root/build-$preset ;;
    esac
    [[ -f $build/build.ninja ]] || cmake -S "$root" --preset "$preset"
    ninja -C "$build" "$@"
}
