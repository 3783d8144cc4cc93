# SPDX-License-Identifier: MIT
# fish completion for quo-cli: commands, options, sort names, preset numbers, and the
# +project and @context words of the task list the command line names.

set -l __quo_cli_commands ls lsp lsprj lsc lsa status add paste do undo reopen rm edit append prepend replace pri pri-up pri-down depri due due-up due-down undue postpone t t-up t-down unt archive history preset config stats help

# The task list: --file on the command line, else $TODO_FILE, else $TODO_DIR/todo.txt, else todo.txt.
function __quo_cli_task_file
    set -l tokens (commandline -opc)
    set -l file
    for i in (seq (count $tokens))
        switch $tokens[$i]
            case '--file=*'
                set file (string replace -- '--file=' '' $tokens[$i])
            case --file
                set -l next (math $i + 1)
                test $next -le (count $tokens); and set file $tokens[$next]
        end
    end
    if test -z "$file"
        if set -q TODO_FILE; and test -n "$TODO_FILE"
            set file $TODO_FILE
        else if set -q TODO_DIR; and test -n "$TODO_DIR"
            set file $TODO_DIR/todo.txt
        else
            set file todo.txt
        end
    end
    echo $file
end

# The +project (kind "+", command lsprj) or @context (kind "@", command lsc) words in use.
function __quo_cli_file_words -a kind command
    set -l file (__quo_cli_task_file)
    test -r "$file"; or return
    set -l out (command quo-cli --file $file $command 2>/dev/null)
    if test $status -ne 0; or test (count $out) -eq 0
        set out (grep -oE '(^|[[:space:]])\\'$kind'[^[:space:]]+' -- $file 2>/dev/null | string trim | sort -u)
    end
    printf '%s\n' $out
end

function __quo_cli_current_word_starts -a prefix
    string match -q -- "$prefix*" (commandline -ct)
end

complete -c quo-cli -f
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -s h -l help -d 'Print the usage'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -l version -d 'Print the version'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -l file -r -F -d 'The task list'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -l archive -r -F -d 'The archive file'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -l color -x -a 'auto always never' -d 'Colour the listing'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -l footer -d 'Print the footer when not on a terminal'

complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a ls -d 'Print the tasks'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a lsp -d 'Print the tasks in priority order'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a lsprj -d 'Print the projects in use'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a lsc -d 'Print the contexts in use'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a lsa -d 'Print the task list and the archive'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a status -d 'Print the status bar text'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a add -d 'Add a task'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a paste -d 'Add a task per line of standard input'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a do -d 'Complete tasks'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a 'undo reopen' -d 'Reopen completed tasks'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a rm -d 'Delete tasks'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a edit -d 'Replace the text of a task'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a append -d 'Append text'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a prepend -d 'Prepend text'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a replace -d 'Find and replace text'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a pri -d 'Set the priority'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a pri-up -d 'Raise the priority'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a pri-down -d 'Lower the priority'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a depri -d 'Remove the priority'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a due -d 'Set the due date'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a due-up -d 'Due date one day later'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a due-down -d 'Due date one day earlier'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a undue -d 'Remove the due date'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a postpone -d 'Postpone the due date'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a t -d 'Set the threshold date'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a t-up -d 'Threshold date one day later'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a t-down -d 'Threshold date one day earlier'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a unt -d 'Remove the threshold date'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a archive -d 'Move completed tasks to the archive'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a history -d 'List, show or restore kept versions'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a preset -d 'Print or set a filter preset'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a config -d 'Print or set a setting'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a stats -d 'Print the numbers of the statistics window'
complete -c quo-cli -n "not __fish_seen_subcommand_from $__quo_cli_commands" -a help -d 'Print the usage of a command'

# Options of the listing commands.
complete -c quo-cli -n '__fish_seen_subcommand_from ls lsp lsa status' -l sort -x -a '0\tFile 1\tPriority 2\tProject 3\tContext 4\t"Due Date" 5\t"Creation Date" 6\t"Completion Date" 7\t"Threshold Date" 8\tAlphabetical file priority project context duedate creationdate completiondate thresholddate alphabetical' -d 'Sort type'
complete -c quo-cli -n '__fish_seen_subcommand_from ls lsp lsa status' -l preset -x -a '0 1 2 3 4 5 6 7 8 9' -d 'Filter preset'
complete -c quo-cli -n '__fish_seen_subcommand_from ls lsp lsa status' -l search -x -d 'Keep the tasks that match'
complete -c quo-cli -n '__fish_seen_subcommand_from ls lsp lsa' -l json -d 'Print JSON Lines, schema version 1 (--json=v0 for the old keys)'
complete -c quo-cli -n '__fish_seen_subcommand_from status' -l format -x -d 'Status bar format'
complete -c quo-cli -n '__fish_seen_subcommand_from lsp' -x -a 'A B C A-B A-C B-C'
complete -c quo-cli -n '__fish_seen_subcommand_from stats' -l json -d 'Print one JSON object'
complete -c quo-cli -n '__fish_seen_subcommand_from stats' -l today -x -a 'today yesterday monday tuesday wednesday thursday friday saturday sunday' -d 'Count as on this day'
complete -c quo-cli -n '__fish_seen_subcommand_from preset' -x -a '1 2 3 4 5 6 7 8 9 --reset'
complete -c quo-cli -n '__fish_seen_subcommand_from config' -x -a '--reset'
complete -c quo-cli -n '__fish_seen_subcommand_from history; and not __fish_seen_subcommand_from show restore' -x -a 'show restore'
complete -c quo-cli -n '__fish_seen_subcommand_from history' -l json -d 'Print JSON Lines'
complete -c quo-cli -n '__fish_seen_subcommand_from help' -x -a "$__quo_cli_commands"

# +project and @context words of the task list, wherever a task text or term goes.
complete -c quo-cli -n '__fish_seen_subcommand_from ls lsp lsa add append prepend edit replace; and __quo_cli_current_word_starts +' -x -a '(__quo_cli_file_words + lsprj)'
complete -c quo-cli -n '__fish_seen_subcommand_from ls lsp lsa add append prepend edit replace; and __quo_cli_current_word_starts @' -x -a '(__quo_cli_file_words @ lsc)'
