# SPDX-License-Identifier: MIT
# bash completion for quo-cli: commands, options, sort names, preset numbers, and the
# +project and @context words of the task list the command line names.

_quo_cli_commands='ls lsp lsprj lsc lsa status add paste do undo reopen rm edit append prepend
replace pri pri-up pri-down depri due due-up due-down undue postpone t t-up t-down unt archive
history preset config stats help'
_quo_cli_global_options='--file --archive --color= --footer --help --version --'
_quo_cli_sort_names='file priority project context duedate creationdate completiondate
thresholddate alphabetical 0 1 2 3 4 5 6 7 8'

# The task list: --file on the line, else $TODO_FILE, else $TODO_DIR/todo.txt, else ./todo.txt.
_quo_cli_task_file()
{
    local i w file=
    for ((i = 1; i < ${#_quo_cli_words[@]}; i++)); do
        w=${_quo_cli_words[i]}
        case $w in
            --file=*) file=${w#--file=} ;;
            --file) file=${_quo_cli_words[i + 1]} ;;
        esac
    done
    if [[ -z $file ]]; then
        if [[ -n ${TODO_FILE-} ]]; then file=$TODO_FILE
        elif [[ -n ${TODO_DIR-} ]]; then file=$TODO_DIR/todo.txt
        else file=todo.txt
        fi
    fi
    printf '%s\n' "${file/#\~/$HOME}"
}

# The +project (kind "+", command lsprj) or @context (kind "@", command lsc) words in use.
_quo_cli_words_in_file()
{
    local kind=$1 command=$2 file out
    file=$(_quo_cli_task_file)
    [[ -r $file ]] || return
    if out=$(command quo-cli --file "$file" "$command" 2>/dev/null) && [[ -n $out ]]; then
        printf '%s\n' "$out"
    else
        grep -oE "(^|[[:space:]])\\${kind}[^[:space:]]+" -- "$file" 2>/dev/null |
            sed -E 's/^[[:space:]]+//' | sort -u
    fi
}

_quo_cli()
{
    local line=${COMP_LINE:0:COMP_POINT}
    local -a _quo_cli_words
    read -ra _quo_cli_words <<< "$line"
    # The word being completed, whole: bash splits words at @, = and :, which this needs whole.
    local full=
    [[ $line =~ [^[:space:]]+$ ]] && full=${BASH_REMATCH[0]}
    local nwords=${#_quo_cli_words[@]}
    [[ -z $full ]] && nwords=$((nwords + 1))
    local cword=$((nwords - 1))

    # The command: the first word after the options (and their values) before it.
    local i w command= command_index=0 prev=${_quo_cli_words[cword - 1]-}
    for ((i = 1; i < cword; i++)); do
        w=${_quo_cli_words[i]}
        case $w in
            --) command=${_quo_cli_words[i + 1]-}; command_index=$((i + 1)); break ;;
            --file | --archive) ((i++)) ;;
            --*) ;;
            -h) ;;
            -?*) ((i++)) ;;   # -key value: a setting for this run
            *) command=$w; command_index=$i; break ;;
        esac
    done
    ((command_index >= cword)) && command=

    local candidates= files= decided=
    case $full in
        --color=*) candidates='--color=auto --color=always --color=never'; decided=1 ;;
        --json=*) candidates='--json=v1 --json=v0'; decided=1 ;;
        --file=* | --archive=*) full=${full#*=}; files=1; decided=1 ;;
        +*) candidates=$(_quo_cli_words_in_file + lsprj); decided=1 ;;
        @*) candidates=$(_quo_cli_words_in_file @ lsc); decided=1 ;;
    esac

    if [[ -z $decided ]]; then
        if [[ -z $command ]]; then
            case $prev in
                --file | --archive) files=1 ;;
                *)
                    if [[ $full == -* ]]; then
                        candidates=$_quo_cli_global_options
                    else
                        candidates=$_quo_cli_commands
                    fi
                    ;;
            esac
        else
            case $prev in
                --sort) candidates=$_quo_cli_sort_names ;;
                --preset) candidates='0 1 2 3 4 5 6 7 8 9' ;;
                --search | --format) candidates= ;;
                --today) candidates='today yesterday monday tuesday wednesday thursday friday saturday
sunday' ;;
                *)
                    case $command in
                        ls | lsa)
                            [[ $full == -* ]] && candidates='--sort --preset --search --json --json=v1 --json=v0' ;;
                        status) candidates='--sort --preset --search --format' ;;
                        stats) candidates='--json --today' ;;
                        preset)
                            if ((cword == command_index + 1)); then
                                candidates='1 2 3 4 5 6 7 8 9 --reset'
                            fi
                            ;;
                        config) ((cword == command_index + 1)) && candidates='--reset' ;;
                        history) ((cword == command_index + 1)) && candidates='show restore --json' ;;
                        help) ((cword == command_index + 1)) && candidates=$_quo_cli_commands ;;
                        lsp)
                            if [[ $full == -* ]]; then
                                candidates='--sort --preset --search --json --json=v1 --json=v0'
                            elif ((cword == command_index + 1)); then
                                candidates='A B C A-B A-C B-C'
                            fi
                            ;;
                        pri) ((cword == command_index + 2)) && candidates='A B C D E' ;;
                        due | t) ((cword == command_index + 2)) && candidates='today tomorrow monday tuesday
wednesday thursday friday saturday sunday' ;;
                        postpone) ((cword == command_index + 2)) && candidates='1 2 3 7 1w 2w 1m 1y 1b' ;;
                        add) [[ $full == - || -z $full ]] && candidates='-' ;;
                    esac
                    ;;
            esac
        fi
    fi

    # What readline replaces: the word after the last = or : (both break words), or, inside
    # quotes, bash's whole word from the quote on. An @ breaks bash's words but not the text
    # readline replaces, so @context words are completed whole.
    local cur=${COMP_WORDS[COMP_CWORD]-} strip= lead= word=$full
    if [[ $cur != "$full" && $cur == *"$full" ]]; then
        lead=${cur%"$full"}
    else
        [[ $COMP_WORDBREAKS == *=* ]] && word=${word##*=}
        [[ $COMP_WORDBREAKS == *:* ]] && word=${word##*:}
        strip=${full%"$word"}
    fi
    COMPREPLY=()
    local c
    if [[ -n $files ]]; then
        compopt -o filenames 2>/dev/null
        while IFS= read -r c; do COMPREPLY+=("$lead${c#"$strip"}"); done < <(compgen -f -- "$full")
        return
    fi
    while IFS= read -r c; do
        [[ -n $c ]] && COMPREPLY+=("$lead${c#"$strip"}")
    done < <(compgen -W "$candidates" -- "$full")
    # An option that takes its value after "=" is completed without a space after it.
    if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *= ]]; then
        compopt -o nospace 2>/dev/null
    fi
}

complete -F _quo_cli quo-cli
