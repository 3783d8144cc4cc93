#!/bin/sh
# SPDX-License-Identifier: MIT
# Several writers on one task list at once, with real processes: prints, for each attack, how
# many changes were lost, and how many of those were reported as a success (exit 0).
#   scripts/measure-concurrent-writers.sh [path/to/quo-cli] [path/to/quo]
# With the editor (second argument) the "editor" row opens the file in a window on the
# offscreen platform while the other writers run.
set -u
CLI=${1:-build/src/cli/quo-cli}
GUI=${2:-}
CLI=$(readlink -f "$CLI")
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
export XDG_CONFIG_HOME="$W/config"
unset TODO_FILE

# count FILE TEXT: lines that are exactly TEXT (after an optional completion/creation prefix)
count() { grep -c -x -e "$2" -e "x [0-9-]* $2" -e "[0-9-]* $2" -e "x [0-9-]* [0-9-]* $2" "$1"; }

adders() {  # N processes at once, K adds each
    n=$1; k=$2; d="$W/add$n-$k"; mkdir -p "$d"; f="$d/todo.txt"; : > "$f"
    for i in $(seq 1 "$n"); do
        ( for j in $(seq 1 "$k"); do "$CLI" --file "$f" add "w$i-$j" >/dev/null 2>>"$d/err"; echo "$? w$i-$j"; done > "$d/rc.$i" ) &
    done
    wait
    cat "$d"/rc.* > "$d/rc"
    lost=0; lost0=0; refused=0
    while read -r rc t; do
        c=$(count "$f" "$t")
        [ "$rc" = 0 ] || refused=$((refused + 1))
        if [ "$c" != 1 ]; then lost=$((lost + 1)); [ "$rc" = 0 ] && lost0=$((lost0 + 1)); fi
    done < "$d/rc"
    kept=$(grep -c "changes are kept" "$d/err")
    echo "adders $n x $k: $((n * k)) adds, $lost lost ($lost0 with exit 0), $refused refused, $kept said 'changes are kept'"
}

shell_race() {  # a shell >> loop against 4 quo-cli writers
    d="$W/shell"; mkdir -p "$d"; f="$d/todo.txt"; : > "$f"
    ( for i in $(seq 1 600); do echo "sh$i" >> "$f"; done ) &
    for w in 1 2 3 4; do
        ( for j in $(seq 1 40); do "$CLI" --file "$f" add "q$w-$j" >/dev/null 2>&1; echo "$? q$w-$j"; done > "$d/rc.$w" ) &
    done
    wait
    shlost=0; for i in $(seq 1 600); do [ "$(grep -c -x "sh$i" "$f")" = 1 ] || shlost=$((shlost + 1)); done
    cat "$d"/rc.* > "$d/rc"; qlost=0; q0=0
    while read -r rc t; do [ "$(count "$f" "$t")" = 1 ] || { qlost=$((qlost + 1)); [ "$rc" = 0 ] && q0=$((q0 + 1)); }; done < "$d/rc"
    echo "shell >> loop vs 4 quo-cli: $shlost of 600 shell lines lost; $qlost of 160 adds lost ($q0 with exit 0)"
}

mixed() {  # edit, do and add at once: 400 commands in 10 loops
    d="$W/mixed"; mkdir -p "$d"; f="$d/todo.txt"; : > "$f"
    for i in $(seq 1 200); do echo "t$i" >> "$f"; done
    for l in $(seq 0 9); do
        ( for j in $(seq 1 40); do
              c=$((l * 40 + j))
              if [ "$c" -le 100 ]; then "$CLI" --file "$f" edit "$c" "e$c" >/dev/null 2>&1; echo "$? edit $c"
              elif [ "$c" -le 200 ]; then "$CLI" --file "$f" do "$c" >/dev/null 2>&1; echo "$? do $c"
              else "$CLI" --file "$f" add "a$c" >/dev/null 2>&1; echo "$? add $c"; fi
          done > "$d/rc.$l" ) &
    done
    wait
    cat "$d"/rc.* > "$d/rc"; lost=0; lost0=0
    while read -r rc what c; do
        case $what in
            edit) ok=$([ "$(count "$f" "e$c")" = 1 ] && [ "$(grep -c -x "t$c" "$f")" = 0 ] && echo y) ;;
            do) ok=$(grep -c -x "x [0-9-]* t$c" "$f" | grep -qx 1 && echo y) ;;
            add) ok=$([ "$(count "$f" "a$c")" = 1 ] && echo y) ;;
        esac
        [ "$ok" = y ] || { lost=$((lost + 1)); [ "$rc" = 0 ] && lost0=$((lost0 + 1)); }
    done < "$d/rc"
    echo "edit/do/add mixed: $lost of 400 commands lost ($lost0 with exit 0)"
}

editor() {  # the editor open on the file while quo-cli and a shell change it
    [ -n "$GUI" ] || { echo "editor: skipped (no editor given)"; return; }
    d="$W/editor"; mkdir -p "$d"; f="$d/todo.txt"; : > "$f"
    QT_QPA_PLATFORM=offscreen "$GUI" "$f" >/dev/null 2>&1 &
    gui=$!
    ( for i in $(seq 1 2000); do echo "sh$i" >> "$f"; done ) &
    writers=$!
    for w in 1 2 3 4 5 6; do
        ( for j in $(seq 1 40); do "$CLI" --file "$f" add "q$w-$j" >/dev/null 2>>"$d/err"; echo "$? q$w-$j"; done > "$d/rc.$w" ) &
        writers="$writers $!"
    done
    for p in $writers; do wait "$p"; done
    kill "$gui"; wait "$gui" 2>/dev/null
    lost=0; for i in $(seq 1 2000); do [ "$(grep -c -x "sh$i" "$f")" = 1 ] || { lost=$((lost + 1)); echo "  lost: sh$i" >&2; }; done
    cat "$d"/rc.* > "$d/rc"
    while read -r rc t; do [ "$(count "$f" "$t")" = 1 ] || { lost=$((lost + 1)); echo "  lost: $t (exit $rc)" >&2; }; done < "$d/rc"
    echo "editor open + 6 quo-cli + shell: $lost of 2240 lines lost"
    sort "$d/err" | uniq -c | head -5 >&2
}

archives() {  # two archive runs at once, 30 rounds
    d="$W/archive"; mkdir -p "$d"; f="$d/todo.txt"; a="$d/done.txt"; : > "$a"; twice=0; bad=0
    for r in $(seq 1 30); do
        printf 'x 2020-01-01 r%s-1\nopen %s\nx 2020-01-01 r%s-2\n' "$r" "$r" "$r" >> "$f"
        "$CLI" --file "$f" -archiveFilePath "$a" archive >/dev/null 2>&1 & p1=$!
        "$CLI" --file "$f" -archiveFilePath "$a" archive >/dev/null 2>&1 & p2=$!
        wait $p1; e1=$?; wait $p2; e2=$?
        [ "$(grep -c -x "x 2020-01-01 r$r-1" "$a")" = 1 ] && [ "$(grep -c -x "x 2020-01-01 r$r-2" "$a")" = 1 ] || twice=$((twice + 1))
        [ "$e1" = 0 ] && [ "$e2" = 0 ] || bad=$((bad + 1))
    done
    echo "two archive runs at once: $twice of 30 rounds archived a task twice or not at all; $bad rounds with a non-zero exit"
}

presets() {  # nine preset writers at once, 5 rounds
    lost=0; lost0=0
    for r in 1 2 3 4 5; do
        rm -rf "$XDG_CONFIG_HOME"
        for n in 1 2 3 4 5 6 7 8 9; do
            ( "$CLI" preset "$n" "rawText contains[cd] 'r${r}p$n'" >/dev/null 2>&1; echo "$? $n" > "$W/preset.$n" ) &
        done
        wait
        for n in 1 2 3 4 5 6 7 8 9; do
            grep -q "r${r}p$n" "$XDG_CONFIG_HOME/quo/quo.conf" || { lost=$((lost + 1)); grep -q '^0 ' "$W/preset.$n" && lost0=$((lost0 + 1)); }
        done
    done
    echo "nine preset writers at once: $lost of 45 presets lost ($lost0 with exit 0)"
}

inplace_kill() {  # kill at ftruncate while a hard-linked file is written in place
    command -v strace >/dev/null || { echo "in-place kill: skipped (no strace)"; return; }
    d="$W/kill"; mkdir -p "$d"; f="$d/todo.txt"
    printf '(A) a long first task line that the save removes +project @context\nsecond task\nthird task\n' > "$f"
    ln "$f" "$d/link.txt"
    strace -qq -o /dev/null -e inject=ftruncate:signal=KILL:when=1 "$CLI" --file "$f" rm 1 >/dev/null 2>&1
    "$CLI" --file "$f" ls > "$d/ls" 2> "$d/ls.err"
    printf 'second task\nthird task\n' > "$d/new"
    if cmp -s "$f" "$d/new"; then state="the new content"; else state="damaged: $(wc -c < "$f") bytes, $(wc -l < "$f") lines"; fi
    echo "kill at ftruncate during an in-place save: after the next open the file holds $state; message: $(head -c 200 "$d/ls.err")"
}

# ROWS="editor presets" runs only those rows.
for row in ${ROWS:-adders10 adders20 shell_race mixed editor archives presets inplace_kill}; do
    case $row in
        adders10) adders 10 30 ;;
        adders20) adders 20 50 ;;
        *) $row ;;
    esac
done
