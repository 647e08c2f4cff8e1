#!/usr/bin/env bash
# What an installation and the Debian package hold, checked with Debian's own validators.
#   packaging_test.sh CHECK BUILD_DIR SOURCE_DIR VORTIMAGNETIC FORTIFIED
# CHECK: install, installable, manual, examples, desktop, metainfo, screenshots, release, deb, hardening, lintian,
# version. FORTIFIED: 1 where the build fortifies its calls (_FORTIFY_SOURCE), else 0. Exit code 77 (a skip) only
# where the tool that a check needs is not installed (or, for installable, the build is not Ninja's), said in one
# line. VORTI_HOST_MODULES: the hosts' modules that the build has, each as NAME:PATH (PATH under the prefix).
set -u
check=$1
build_dir=$2
source_dir=$3
program=$4
fortified=$5
app_id=io.github.vortimagnetic.Vortimagnetic
deb_dir=$build_dir/tests/packaging/deb

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() {
  echo "SKIPPED: $1 is not installed (scripts/deps test installs it)"
  exit 77
}
need() { command -v "$1" >/dev/null || skip "$1 (Debian $2)"; }
finish() {
  [ "$failures" -eq 0 ] && echo "$check: passed"
  exit $((failures > 0))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every file of an installation under PREFIX (a folder, or empty for the top), with its mode.
expected_files() {
  local prefix=${1:+$1/}
  printf '%s\n' \
    "755 ${prefix}bin/vortimagnetic" \
    "644 ${prefix}share/applications/$app_id.desktop" \
    "644 ${prefix}share/doc/vortimagnetic/changelog.gz" \
    "644 ${prefix}share/doc/vortimagnetic/copyright" \
    "644 ${prefix}share/icons/hicolor/scalable/apps/$app_id.svg" \
    "644 ${prefix}share/man/man1/vortimagnetic.1.gz" \
    "644 ${prefix}share/metainfo/$app_id.metainfo.xml"
  for size in 16 32 48 64 128 256; do
    echo "644 ${prefix}share/icons/hicolor/${size}x$size/apps/$app_id.png"
  done
  for module in ${VORTI_HOST_MODULES:-}; do echo "644 ${prefix}${module#*:}"; done
}

# The files under ROOT as expected_files writes them, and each folder that is not 755 (all should be).
actual_files() {
  (cd "$1" && find . -type f -printf '%m %P\n' && find . -mindepth 1 -type d ! -perm 755 -printf '%m %P/\n')
}

# The width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }

# check_files ROOT PREFIX: the installation under ROOT holds exactly the expected files, the icons at their sizes.
check_files() {
  local root=$1 prefix=$2
  diff <(expected_files "$prefix" | sort) <(actual_files "$root" | sort) >"$work/files.diff" ||
    fail "the installed files are not the expected ones (< expected, > installed):"$'\n'"$(cat "$work/files.diff")"
  for size in 16 32 48 64 128 256; do
    local png=$root/${prefix:+$prefix/}share/icons/hicolor/${size}x$size/apps/$app_id.png
    [ -f "$png" ] && [ "$(png_size "$png")" != "${size}x$size" ] && fail "$png is $(png_size "$png"), not ${size}x$size"
  done
  local share=$root/${prefix:+$prefix/}share
  gzip -t "$share/man/man1/vortimagnetic.1.gz" "$share/doc/vortimagnetic/changelog.gz" ||
    fail "the manual page or the changelog is not gzipped"
}

# check_runs PROGRAM: the program runs its --version and a headless script, from a folder of its own.
check_runs() {
  local installed=$1 expected
  expected=$("$program" --version)
  [ "$("$installed" --version)" = "$expected" ] || fail "$installed --version: not \"$expected\""
  mkdir -p "$work/run"
  (cd "$work/run" &&
    "$installed" --host=headless --keys=$'{text title.txt}2\n0\n10\n50\n0\n90\n10\n50\n90\n{steps 10}{snap field.png}{esc}') ||
    fail "$installed: the headless script ended with exit code $?"
  grep -q 'VORTIMAGNETIC V.1.0' "$work/run/title.txt" || fail "$installed: the title screen is not in its snapshot"
  [ "$(png_size "$work/run/field.png")" = 640x480 ] || fail "$installed: the graphics' snapshot is not 640 x 480"
  # Each host's module loads: what refuses the start is the host itself (no display, not a terminal).
  local module message
  for module in ${VORTI_HOST_MODULES:-}; do
    message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$installed" --host="${module%%:*}" </dev/null 2>&1)
    [ $? -eq 7 ] && [[ "$message" != *"cannot be loaded"* ]] ||
      fail "$installed --host=${module%%:*}: not the host's own refusal: $message"
  done
}

case "$check" in
  install)
    cmake --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
      { cat "$work/install.log"; fail "cmake --install failed"; finish; }
    [ -n "$(find "$build_dir/packaging/icons" -name '*.png' 2>/dev/null)" ] ||
      fail "the PNG icons were not made: rsvg-convert (Debian librsvg2-bin) was missing when the build was configured"
    check_files "$work/prefix" ""
    check_runs "$work/prefix/bin/vortimagnetic"
    ;;

  installable)
    # What the build makes for an installation is made with the program, so that an installation after a build
    # of the program alone (scripts/run's) has it all. Ninja's graph says what building the program makes.
    [ -f "$build_dir/build.ninja" ] || { echo "SKIPPED: not a Ninja build (the check reads Ninja's graph)"; exit 77; }
    ninja -C "$build_dir" -t targets all | sed 's/: [^:]*$//' | sort -u >"$work/outputs"
    # The files of the program's graph (its nodes that are not build steps).
    ninja -C "$build_dir" -t graph vortimagnetic | sed -n 's/^"0x[0-9a-f]*" \[label="\(.*\)"\]$/\1/p' |
      sort -u >"$work/inputs"
    # The build folder's files that the install scripts name (as paths in that folder), of them those that a
    # build step makes.
    find "$build_dir" -name cmake_install.cmake -exec grep -ho "\"$build_dir/[^\"]*\"" {} + | tr -d '"' |
      sed "s|^$build_dir/||" | sort -u | comm -12 - "$work/outputs" >"$work/installed"
    grep -qx app/vortimagnetic "$work/installed" || fail "the install scripts were not read: no app/vortimagnetic"
    for file in $(comm -23 "$work/installed" "$work/inputs"); do
      [ "$file" = app/vortimagnetic ] || fail "building the program does not make $file, which is installed"
    done
    ;;

  manual)
    need mandoc mandoc
    page=$build_dir/packaging/vortimagnetic.1
    mandoc -T lint "$page" || fail "mandoc -T lint: the manual page has faults (above)"
    # Every option and every exit code of --help is in the manual page, and the page has no other exit code.
    mandoc -T ascii "$page" | sed 's/.\x08//g' >"$work/page.txt"
    "$program" --help >"$work/help.txt"
    for option in $(grep -oE -- '(^| )--?[a-z][a-z-]*' "$work/help.txt" | tr -d ' ' | sort -u); do
      grep -qF -- "$option" "$work/page.txt" || fail "the manual page does not have $option"
    done
    codes() { grep -oE "^$1[0-9]([0-9, ]*[0-9])?( |\$)" | tr -d ' ' | tr , '\n' | sort -n; }
    sed -n '/^Exit codes:/,$p' "$work/help.txt" | codes '  ' >"$work/help-codes"
    sed -n '/^EXIT STATUS/,/^[A-Z]/p' "$work/page.txt" | codes '       ' >"$work/page-codes"
    diff "$work/help-codes" "$work/page-codes" >"$work/codes.diff" ||
      fail "the exit codes of --help (<) and of the manual page (>) differ:"$'\n'"$(cat "$work/codes.diff")"
    ;;

  examples)
    # Each command of the manual page's EXAMPLES runs as written, with the program first on PATH, from a folder
    # of its own. One that shows the program to a person runs headless instead, up to its first key.
    need mandoc mandoc
    mandoc -T ascii "$build_dir/packaging/vortimagnetic.1" | sed 's/.\x08//g' | sed -n '/^EXAMPLES$/,/^[A-Z]/p' |
      awk '/^           / { block = block substr($0, 12) "\n"; next }
           block != "" { printf "%s%c", block, 0; block = "" }' >"$work/examples"
    bin=$(cd "$(dirname "$program")" && pwd)
    n=0
    while IFS= read -r -d '' example; do
      n=$((n + 1))
      example=${example%$'\n'}
      [[ "$example" == "vortimagnetic "* ]] || { fail "example $n is not a command of the program: $example"; continue; }
      if [[ "$example" == *--host=headless* || "$example" == *--analyse* ]]; then
        command=$example expected='^0$'
      else
        # ESC ends a pass whose coils the command line gave; the dialog's first question uses up the script.
        command="$example --host=headless --keys={esc}" expected='^(0|3)$'
      fi
      mkdir "$work/example$n"
      (cd "$work/example$n" && PATH="$bin:$PATH" bash -c "$command") >"$work/out" 2>&1
      status=$?
      [[ "$status" =~ $expected ]] ||
        fail "example $n ended with exit code $status:"$'\n'"$command"$'\n'"$(head -c 2000 "$work/out")"
    done <"$work/examples"
    [ "$n" -gt 0 ] || fail "no example was found in the manual page's EXAMPLES"
    ;;

  desktop)
    need desktop-file-validate desktop-file-utils
    desktop-file-validate "$source_dir/packaging/$app_id.desktop" || fail "desktop-file-validate (above)"
    ;;

  metainfo)
    need appstreamcli appstream
    metainfo=$build_dir/packaging/$app_id.metainfo.xml
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate (above)"
    # Each screenshot is a file of the project's repository, under the home page that the build was given, of
    # the size that the metainfo says.
    homepage=$(sed -n 's|^VORTI_HOMEPAGE_URL:STRING=\(.*[^/]\)/*$|\1|p' "$build_dir/CMakeCache.txt")
    [ -n "$homepage" ] || fail "no VORTI_HOMEPAGE_URL in $build_dir/CMakeCache.txt"
    sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\(.*\)</image>.*|\1x\2 \3|p' \
      "$metainfo" >"$work/images"
    [ -s "$work/images" ] || fail "the metainfo has no screenshot"
    while read -r size url; do
      file=${url#"$homepage/raw/HEAD/"}
      if [ "$file" = "$url" ]; then
        fail "the screenshot $url is not a file under the home page $homepage"
      elif [ ! -f "$source_dir/$file" ]; then
        fail "the screenshot $url is not in the repository: no $file"
      elif [ "$(png_size "$source_dir/$file")" != "$size" ]; then
        fail "$file is $(png_size "$source_dir/$file"), the metainfo says $size"
      fi
    done <"$work/images"
    ;;

  screenshots)
    # The pictures in docs/ are what scripts/screenshots takes with this program: the same pixels.
    VORTIMAGNETIC=$program "$source_dir/scripts/screenshots" "$work/shots" >"$work/out" 2>&1 ||
      { cat "$work/out"; fail "scripts/screenshots failed"; finish; }
    for shot in "$work"/shots/*; do
      name=$(basename "$shot")
      if [ ! -f "$source_dir/docs/$name" ]; then
        fail "scripts/screenshots takes $name, which docs/ does not have"
      elif ! cmp -s "$shot" "$source_dir/docs/$name"; then
        # The same pixels may be compressed otherwise by another libpng or zlib.
        need compare imagemagick
        [ "$(compare -metric AE "$shot" "$source_dir/docs/$name" null: 2>&1)" = 0 ] ||
          fail "docs/$name is not what the program draws now: run scripts/screenshots and commit it"
      fi
    done
    ;;

  release)
    # A release refuses the placeholders of the maintainer and of the home page; every build refuses a
    # maintainer that is not Name <address> and a home page that is not an https URL. A case a line:
    # RELEASE|MAINTAINER|HOMEPAGE|what the refusal says (nothing: accepted).
    maintainer='Ada Lovelace <ada@example.org>' homepage=https://github.com/ada/vortimagnetic
    placeholder_maintainer='Maintainer Not Set <maintainer@not-set.invalid>'
    placeholder_homepage=https://not-set.invalid/vortimagnetic
    while IFS='|' read -r release who where expected; do
      cmake -DMAINTAINER="$who" -DHOMEPAGE="$where" -DRELEASE="$release" \
        -P "$source_dir/packaging/release_settings.cmake" >"$work/out" 2>&1
      status=$?
      said=$(tr -s ' \n' ' ' <"$work/out")
      if [ -z "$expected" ]; then
        [ "$status" -eq 0 ] || fail "release $release, \"$who\", $where: refused: $said"
      elif [ "$status" -eq 0 ] || [[ "$said" != *"$expected"* ]]; then
        fail "release $release, \"$who\", $where: not refused with \"$expected\": $said"
      fi
    done <<CASES
ON|$maintainer|$homepage|
OFF|$placeholder_maintainer|$placeholder_homepage|
ON|$placeholder_maintainer|$homepage|VORTI_MAINTAINER is its placeholder
ON|$maintainer|$placeholder_homepage|VORTI_HOMEPAGE_URL is its placeholder
OFF|ada@example.org|$homepage|not Name <address>
OFF|Lovelace, Ada <ada@example.org>|$homepage|not Name <address>
OFF|Ada Lovelace <ada@example.org|$homepage|not Name <address>
OFF|$maintainer|http://github.com/ada/vortimagnetic|not an https URL
OFF|$maintainer|github.com/ada/vortimagnetic|not an https URL
CASES
    # cpack refuses the placeholder, saying why, and makes nothing.
    cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/deb" \
      -D CPACK_DEBIAN_PACKAGE_MAINTAINER="$placeholder_maintainer" >"$work/cpack.log" 2>&1 &&
      fail "cpack made a package with the placeholder maintainer"
    grep -q 'VORTI_MAINTAINER is its placeholder' "$work/cpack.log" ||
      fail "cpack did not say why it refused:"$'\n'"$(cat "$work/cpack.log")"
    [ -n "$(find "$work/deb" -name '*.deb' 2>/dev/null)" ] && fail "cpack left a package behind"
    # So does a Release configuration, before anything is built.
    cmake -S "$source_dir" -B "$work/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORTI_TESTS=OFF \
      >"$work/configure.log" 2>&1 && fail "a Release configuration took the placeholders"
    grep -q 'VORTI_MAINTAINER is its placeholder' "$work/configure.log" ||
      fail "a Release configuration did not say why it was refused:"$'\n'"$(tail -20 "$work/configure.log")"
    ;;

  deb)
    # The package's tools: cpack asks dpkg-shlibdeps for the dependencies and file for what is an executable.
    need dpkg-shlibdeps dpkg-dev
    need file file
    rm -rf "$deb_dir"
    cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$deb_dir" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log"; fail "cpack -G DEB failed"; finish; }
    deb=$(echo "$deb_dir"/vortimagnetic_*.deb)
    [ -f "$deb" ] || { fail "cpack made no vortimagnetic_*.deb in $deb_dir"; finish; }
    depends=$(dpkg-deb -f "$deb" Depends)
    # The hosts' modules bring theirs.
    libraries="libc6 libstdc++6 zlib1g libgif7"
    [[ " ${VORTI_HOST_MODULES:-}" == *" sdl:"* ]] && libraries+=" libsdl2-2.0-0"
    [[ " ${VORTI_HOST_MODULES:-}" == *" terminal:"* ]] && libraries+=" libchafa0"
    for library in $libraries; do
      [[ "$depends" == *"$library "* ]] || fail "Depends does not name $library: $depends"
    done
    # The window's panel reads its font at run time.
    help=$("$program" --help)
    if grep -Eq 'this build has:.*\<sdl\>' <<<"$help"; then
      [[ ", $depends," == *", fonts-dejavu-core,"* ]] || fail "Depends does not name fonts-dejavu-core: $depends"
    fi
    dpkg-deb -x "$deb" "$work/root"
    check_files "$work/root" usr
    # The packaged executable takes nothing from the build tree: no library search path of its own, and every
    # shared library that it loads is the system's.
    installed=$work/root/usr/bin/vortimagnetic
    readelf -d "$installed" | grep -E 'RPATH|RUNPATH' && fail "the packaged executable has a library search path"
    ldd "$installed" >"$work/ldd.txt" || fail "ldd $installed failed"
    for module in ${VORTI_HOST_MODULES:-}; do
      ldd "$work/root/usr/${module#*:}" >>"$work/ldd.txt" || fail "ldd of the ${module%%:*} host's module failed"
    done
    grep -E "not found|$(realpath "$build_dir")|$(realpath "$source_dir")" "$work/ldd.txt" &&
      fail "the packaged executable's libraries are not all the system's (above)"
    check_runs "$installed"
    ;;

  hardening)
    # The executable has the hardening of Debian's own builds, as hardening-check (devscripts) reads it.
    need readelf binutils
    readelf -lW "$program" | grep -q GNU_RELRO || fail "no RELRO (-z relro)"
    readelf -dW "$program" | grep -qE 'BIND_NOW|FLAGS_1.* NOW' || fail "no BIND_NOW (-z now)"
    readelf -hW "$program" | grep -qE 'Type: +DYN' || fail "not a position-independent executable"
    readelf --dyn-syms -W "$program" >"$work/symbols"
    grep -q ' __stack_chk_fail' "$work/symbols" || fail "no stack protector (-fstack-protector-strong)"
    if [ "$fortified" = 1 ]; then
      grep -E ' __[a-z_]+_chk(@|$)' "$work/symbols" | grep -vq ' __stack_chk_fail' ||
        fail "no fortified call (-D_FORTIFY_SOURCE=2)"
    fi
    ;;

  lintian)
    need lintian lintian
    deb=$(echo "$deb_dir"/vortimagnetic_*.deb)
    [ -f "$deb" ] || { fail "no package in $deb_dir: the deb check makes it"; finish; }
    # Errors fail; warnings and notes are shown.
    lintian --fail-on error --display-info "$deb" >"$work/lintian.txt" 2>&1
    status=$?
    grep -v '^running with root privileges' "$work/lintian.txt"
    [ "$status" -eq 0 ] || fail "lintian found errors (above)"
    # Nor any hardening missing (but fortified calls where the build has none, under the sanitizers).
    missing=$(grep -o 'hardening-no-[a-z-]*' "$work/lintian.txt" | sort -u)
    [ "$fortified" = 1 ] || missing=$(grep -vx hardening-no-fortify-functions <<<"$missing")
    [ -z "$missing" ] || fail "lintian finds hardening missing: "$missing
    ;;

  version)
    # The header that --version reads, written for a checkout and for an unpacked `git archive` of it.
    header=$work/version_info.h
    version_of() { cmake -DSOURCE_DIR="$1" -DVERSION=9.9 -DOUTPUT="$header" -P "$source_dir/app/version.cmake"; }
    commit_in() { sed -n 's/^#define VORTI_COMMIT "\(.*\)".*/\1/p' "$header"; }
    version_of "$source_dir"
    grep -q '^#define VORTI_VERSION "9.9"$' "$header" || fail "the version is not in the header: $(cat "$header")"
    if command -v git >/dev/null && [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$source_dir" ]; then
      expected=$(git -C "$source_dir" describe --always --dirty)
      [ "$(commit_in)" = "$expected" ] || fail "the commit is \"$(commit_in)\", not \"$expected\""
      # Unpacked inside the checkout's build folder, a git archive still has no commit of its own.
      archive=$build_dir/tests/packaging/archive
      rm -rf "$archive" && mkdir -p "$archive"
      git -C "$source_dir" archive HEAD | tar -x -C "$archive"
      version_of "$archive"
      [ -z "$(commit_in)" ] || fail "a git archive's build has the commit \"$(commit_in)\""
      rm -rf "$archive"
    else
      [ -z "$(commit_in)" ] || fail "not a git checkout, yet the commit is \"$(commit_in)\""
    fi
    ;;

  *)
    echo "packaging_test.sh: unknown check $check" >&2
    exit 2
    ;;
esac
finish
