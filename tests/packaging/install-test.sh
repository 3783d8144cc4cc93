#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary DESTDIR as a packager would and checks what lands there:
# the list of files, the desktop entry, the AppStream metainfo, the MIME type, the man pages,
# the icons and the completions.
#   install-test.sh BUILD_DIR VERSION
set -uo pipefail

build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dest=$tmp/dest
share=$dest/usr/share
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in desktop-file-validate appstreamcli update-mime-database xdg-mime mimetype man file bash; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

if ! DESTDIR=$dest cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

# The files, exactly; translations are whichever languages exist.
id=org.quo_editor.Quo
expected=(
    usr/bin/quo
    usr/bin/quo-cli
    usr/share/applications/$id.desktop
    usr/share/bash-completion/completions/quo-cli
    usr/share/doc/quo/changelog.Debian.gz
    usr/share/doc/quo/copyright
    usr/share/fish/vendor_completions.d/quo-cli.fish
    usr/share/icons/hicolor/scalable/apps/$id.svg
    usr/share/man/man1/quo-cli.1.gz
    usr/share/man/man1/quo.1.gz
    usr/share/metainfo/$id.metainfo.xml
    usr/share/mime/packages/$id.xml
    usr/share/quo/guide.html
    usr/share/zsh/vendor-completions/_quo-cli
)
for size in 16 32 48 64 128 256 512; do
    expected+=(usr/share/icons/hicolor/${size}x${size}/apps/$id.png)
done
(cd "$dest" && find . -type f -o -type l | sed 's|^\./||' | grep -v '^usr/share/quo/translations/[^/]*\.qm$' | sort) >"$tmp/installed"
printf '%s\n' "${expected[@]}" | sort >"$tmp/expected"
if ! diff -u "$tmp/expected" "$tmp/installed" >"$tmp/list.diff"; then
    cat "$tmp/list.diff"
    fail "installed files differ from the expected list (- missing, + unexpected)"
fi
for f in usr/bin/quo usr/bin/quo-cli; do
    [[ -x $dest/$f ]] || fail "$f is not executable"
done
non_executable=$(cd "$dest" && find usr/share -type f -perm /111)
[[ -z $non_executable ]] || fail "data files with execute bits: $non_executable"

# The programs run from where they were installed and know their version.
out=$("$dest/usr/bin/quo" --version 2>&1) || fail "quo --version exited with $?"
[[ $out == *" $version" ]] || fail "quo --version printed '$out', not the version $version"
"$dest/usr/bin/quo-cli" --help >"$tmp/cli-help" 2>&1 || fail "quo-cli --help exited with $?"

# Desktop entry: valid, and naming the installed program and icon.
desktop=$share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $id.desktop"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
grep -qx 'MimeType=text/x-todo-txt;' "$desktop" || fail "the desktop entry does not offer text/x-todo-txt"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[[ -x $dest/usr/bin/$exec_program ]] || fail "Exec=$exec_program is not an installed program"

# AppStream metainfo: valid, and its release is the project's version.
metainfo=$share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 || { cat "$tmp/appstream.log"; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo release is not $version"

# Icons: each PNG has the size its folder says.
for size in 16 32 48 64 128 256 512; do
    png=$share/icons/hicolor/${size}x${size}/apps/$id.png
    file "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not a $size x $size PNG"
done

# MIME type: with the installed package (and the base freedesktop.org types, compiled apart
# from the machine's), a todo.txt is text/x-todo-txt and another text file stays text/plain.
mkdir -p "$tmp/base/mime/packages" "$tmp/home" "$tmp/files"
cp /usr/share/mime/packages/freedesktop.org.xml "$tmp/base/mime/packages/"
update-mime-database "$tmp/base/mime" >/dev/null 2>&1 || fail "update-mime-database (base)"
update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database $share/mime"
for name in todo.txt done.txt work.todo.txt notes.txt; do
    printf '(A) Call Mom @phone +family\n' >"$tmp/files/$name"
    case $name in notes.txt) want=text/plain ;; *) want=text/x-todo-txt ;; esac
    got=$(env -i PATH="$PATH" HOME="$tmp/home" XDG_DATA_HOME="$share" XDG_DATA_DIRS="$tmp/base" \
        xdg-mime query filetype "$tmp/files/$name" 2>&1)
    [[ $got == "$want" ]] || fail "xdg-mime query filetype $name gave '$got', not $want"
done

# Man pages: format without a warning, and document every command quo-cli --help lists.
for page in quo quo-cli; do
    gz=$share/man/man1/$page.1.gz
    warnings=$(MANWIDTH=80 man --warnings -l "$gz" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man --warnings -l $page.1: $warnings"
    MANWIDTH=80 man -l "$gz" 2>/dev/null | grep -q "^NAME" || fail "man -l $page.1 shows no NAME section"
done
MANWIDTH=200 man -l "$share/man/man1/quo-cli.1.gz" 2>/dev/null >"$tmp/quo-cli.txt"
commands=$(sed -n 's/^  \{1,4\}\([a-z][a-z-]*\) .*/\1/p' "$tmp/cli-help" | sort -u)
[[ -n $commands ]] || fail "no command found in quo-cli --help"
for c in $commands; do
    grep -qE "(^ +|, )$c( |$|,)" "$tmp/quo-cli.txt" || fail "quo-cli(1) does not document the command $c"
done

# Completions: bash completes commands and the file's @contexts and +projects; fish too;
# zsh's function parses.
printf '(A) Call Mom @phone +family\nBuy milk @store +home\n' >"$tmp/files/todo.txt"
bash_complete() {
    (cd "$tmp/files" && env -i PATH="$dest/usr/bin:$PATH" HOME="$tmp/home" bash --norc --noprofile -c '
        source "$1"
        complete -p quo-cli >/dev/null || exit 1
        COMP_LINE=$2 COMP_POINT=${#2}
        read -ra COMP_WORDS <<<"$2"
        [[ $2 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _quo_cli quo-cli
        printf "%s\n" "${COMPREPLY[@]}"' _ "$share/bash-completion/completions/quo-cli" "$1")
}
check_completion() {   # shell, line, expected replies (sorted, space-separated)
    local got
    got=$("$1"_complete "$2" | sort | tr '\n' ' ' | sed 's/ $//')
    [[ $got == "$3" ]] || fail "$1 completion of '$2' gave '$got', not '$3'"
}
check_completion bash 'quo-cli pri' 'pri pri-down pri-up'
check_completion bash 'quo-cli ls @' '@phone @store'
check_completion bash 'quo-cli add Call +f' '+family'
check_completion bash 'quo-cli ls --sort d' 'duedate'
check_completion bash 'quo-cli --file todo.txt ls --preset ' '0 1 2 3 4 5 6 7 8 9'
if command -v fish >/dev/null; then
    fish_complete() {
        (cd "$tmp/files" && env -i PATH="$dest/usr/bin:$PATH" HOME="$tmp/home" fish --no-config -c \
            'source $argv[1]; complete -C $argv[2]' "$share/fish/vendor_completions.d/quo-cli.fish" "$1" | cut -f1)
    }
    check_completion fish 'quo-cli ls @' '@phone @store'
    check_completion fish 'quo-cli pri' 'pri pri-down pri-up'
else
    fail "fish is missing (scripts/install-deps.sh installs it)"
fi
if command -v zsh >/dev/null; then
    zsh -n "$share/zsh/vendor-completions/_quo-cli" || fail "zsh cannot parse _quo-cli"
else
    fail "zsh is missing (scripts/install-deps.sh installs it)"
fi

if ((failures)); then
    echo "$failures packaging check(s) failed"
    exit 1
fi
echo "packaging checks passed"
