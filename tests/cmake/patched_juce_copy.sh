#!/usr/bin/env bash
# Configures a copy of the source tree and checks the patched copy of JUCE's modules in its build
# folder as a developer's build meets it: a fresh configure applies every patch; a re-run, or a
# patch only touched, leaves the copy alone; removing the patches brings back the package's files
# with a time newer than anything built before, so the build recompiles them; a patch that no
# longer applies stops the configuration with a message naming it. Only configures; builds nothing.
set -u
source_dir="$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
build="$tree/build"
modules="$build/juce/modules"
wrapper="$modules/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp"
untouched="$modules/juce_core/juce_core.cpp"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir -p "$tree"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard \
    | (cd "$source_dir" && tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) \
    | tar -xf - -C "$tree"
patches=("$tree"/patches/juce/*.patch)
[ -e "${patches[0]}" ] || { echo "no patches in $tree/patches/juce"; exit 1; }

# Regenerates the build files as ninja does before a build, re-running CMake when its inputs changed.
regenerate() {
    ninja -C "$build" build.ninja >"$work/regenerate.log" 2>&1
}

every_patch_applied() {
    for patch_file in "$@"; do
        patch --dry-run --reverse --strip=1 --batch --fuzz=0 --directory "$modules" --input "$patch_file" >/dev/null ||
            return 1
    done
}

no_patch_applied() {
    for patch_file in "$@"; do
        patch --dry-run --forward --strip=1 --batch --fuzz=0 --directory "$modules" --input "$patch_file" >/dev/null ||
            return 1
    done
}

cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; echo "FAIL: a fresh configure failed"; exit 1; }
every_patch_applied "${patches[@]}" || fail "a fresh configure left a patch unapplied"
grep -q "$modules" "$build/build.ninja" || fail "the build does not compile the patched copy"
if grep -q "/usr/share/juce/modules" "$build/build.ninja"; then fail "the build still compiles the package's modules"; fi

wrapper_time=$(stat -c %Y.%y "$wrapper")
untouched_time=$(stat -c %Y.%y "$untouched")
touch "$build/CMakeCache.txt"
regenerate || fail "a re-run of the configuration failed"
touch "${patches[0]}"
regenerate || fail "a re-run after a patch was touched failed"
[ "$(stat -c %Y.%y "$wrapper")" = "$wrapper_time" ] || fail "a re-run with the same patches copied the patched files again"
[ "$(stat -c %Y.%y "$untouched")" = "$untouched_time" ] || fail "a re-run with the same patches copied the modules again"

mkdir "$work/set-aside"
mv "${patches[@]}" "$work/set-aside/"
touch "$work/before-removal"
regenerate || fail "the configuration without patches failed"
no_patch_applied "$work"/set-aside/*.patch || fail "a removed patch is still in the copy"
[ "$wrapper" -nt "$work/before-removal" ] || fail "a file back to the package's version is older than the objects built from its patched version"
[ "$(stat -c %Y.%y "$untouched")" = "$untouched_time" ] || fail "removing the patches rewrote files they never touched"

mv "$work"/set-aside/*.patch "$tree/patches/juce/"
regenerate || fail "the configuration with the patches back failed"
every_patch_applied "${patches[@]}" || fail "patches put back were not applied again"

cat >"$tree/patches/juce/9999-does-not-apply.patch" <<'PATCH'
A patch written for some other JUCE.

--- a/juce_core/juce_core.cpp
+++ b/juce_core/juce_core.cpp
@@ -1,3 +1,3 @@
-no such line in this JUCE
+a mend
 nor this one
 nor this
PATCH
if regenerate; then
    fail "a patch that does not apply let the configuration go on"
elif ! grep -q "patches/juce/9999-does-not-apply.patch no longer applies" "$work/regenerate.log"; then
    cat "$work/regenerate.log"
    fail "the configuration stopped without naming the patch that does not apply"
fi
rm "$tree/patches/juce/9999-does-not-apply.patch"
regenerate || fail "the configuration failed once the broken patch was gone"
every_patch_applied "${patches[@]}" || fail "the patches were not applied after a broken one was removed"

[ "$failures" -eq 0 ] && echo "patched JUCE copy: all checks held"
exit $((failures > 0))
