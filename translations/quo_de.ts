<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>QMessageBox</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>QuoAboutBox</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>%1 icon</source>
        <translation>Symbol von %1</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>A desktop editor for task lists in the todo.txt format.</source>
        <translation>Ein Desktop-Editor für Aufgabenlisten im todo.txt-Format.</translation>
    </message>
    <message>
        <source>Free software under the MIT licence.</source>
        <translation>Freie Software unter der MIT-Lizenz.</translation>
    </message>
</context>
<context>
    <name>QuoAppController</name>
    <message>
        <source>No file name was given.</source>
        <translation>Es wurde kein Dateiname angegeben.</translation>
    </message>
    <message>
        <source>“%1” could not be opened: the file could not be read.</source>
        <translation>„%1“ konnte nicht geöffnet werden: Die Datei ließ sich nicht lesen.</translation>
    </message>
    <message>
        <source>“%1” could not be opened. %2</source>
        <translation>„%1“ konnte nicht geöffnet werden. %2</translation>
    </message>
    <message>
        <source>The file could not be opened</source>
        <translation>Die Datei konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Open Task List</source>
        <translation>Aufgabenliste öffnen</translation>
    </message>
    <message>
        <source>Task lists (*.txt)</source>
        <translation>Aufgabenlisten (*.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The page could not be opened</source>
        <translation>Die Seite konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>No program to show %1 was found.</source>
        <translation>Es wurde kein Programm gefunden, das %1 anzeigen kann.</translation>
    </message>
</context>
<context>
    <name>QuoAppDelegate</name>
    <message>
        <source>The option “%1” needs a value and was ignored.</source>
        <translation>Die Option „%1“ braucht einen Wert und wurde ignoriert.</translation>
    </message>
    <message>
        <source>A file could not be opened</source>
        <translation>Eine Datei konnte nicht geöffnet werden</translation>
    </message>
    <message numerus="yes">
        <source>%n files could not be opened</source>
        <translation>
            <numerusform>%n Datei konnte nicht geöffnet werden</numerusform>
            <numerusform>%n Dateien konnten nicht geöffnet werden</numerusform>
        </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>QuoCliText</name>
    <message>
        <source>add: no task text given</source>
        <translation>add: Kein Aufgabentext angegeben</translation>
    </message>
    <message>
        <source>the task text is empty; nothing was added</source>
        <translation>Der Aufgabentext ist leer; es wurde nichts hinzugefügt</translation>
    </message>
    <message>
        <source>paste takes no arguments (the tasks come from standard input)</source>
        <translation>paste nimmt keine Argumente (die Aufgaben kommen von der Standardeingabe)</translation>
    </message>
    <message>
        <source>cannot read standard input</source>
        <translation>Die Standardeingabe kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>standard input: </source>
        <translation>Standardeingabe: </translation>
    </message>
    <message>
        <source>edit: give a task number and the new text</source>
        <translation>edit: Geben Sie eine Aufgabennummer und den neuen Text an</translation>
    </message>
    <message>
        <source>edit: %1 is no task number</source>
        <translation>edit: %1 ist keine Aufgabennummer</translation>
    </message>
    <message>
        <source>archive takes no arguments</source>
        <translation>archive nimmt keine Argumente</translation>
    </message>
    <message>
        <source>unknown sort type &quot;%1&quot; (0 to 8, or File, Priority, Project, Context, Due Date, Creation Date, Completion Date, Threshold Date, Alphabetical)</source>
        <translation>Unbekannte Sortierung „%1“ (0 bis 8, oder File, Priority, Project, Context, Due Date, Creation Date, Completion Date, Threshold Date, Alphabetical)</translation>
    </message>
    <message>
        <source>the filter preset must be a number from 0 to 9, not &quot;%1&quot;</source>
        <translation>Die Filtervorgabe muss eine Zahl von 0 bis 9 sein, nicht „%1“</translation>
    </message>
    <message>
        <source>preset: give a preset number, optionally with a filter text, or --reset</source>
        <translation>preset: Geben Sie eine Vorgabennummer an, wahlweise mit einem Filtertext, oder --reset</translation>
    </message>
    <message>
        <source>preset: the preset number must be 1 to 9, not &quot;%1&quot;</source>
        <translation>preset: Die Vorgabennummer muss 1 bis 9 sein, nicht „%1“</translation>
    </message>
    <message>
        <source>preset %1: cannot read the filter: %2</source>
        <translation>preset %1: Der Filter kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>config: give a setting name, optionally with a value, or --reset</source>
        <translation>config: Geben Sie den Namen einer Einstellung an, wahlweise mit einem Wert, oder --reset</translation>
    </message>
    <message>
        <source>unknown setting &quot;%1&quot;</source>
        <translation>Unbekannte Einstellung „%1“</translation>
    </message>
    <message>
        <source>invalid value &quot;%1&quot; for %2: %3</source>
        <translation>Ungültiger Wert „%1“ für %2: %3</translation>
    </message>
    <message>
        <source>expected true or false</source>
        <translation>erwartet wird true oder false</translation>
    </message>
    <message>
        <source>expected a whole number</source>
        <translation>erwartet wird eine ganze Zahl</translation>
    </message>
    <message>
        <source>expected a colour written #rrggbb or #rrggbbaa</source>
        <translation>erwartet wird eine Farbe in der Form #rrggbb oder #rrggbbaa</translation>
    </message>
    <message>
        <source>%1: wrong number of arguments</source>
        <translation>%1: Falsche Anzahl von Argumenten</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no date (use yyyy-MM-dd, today, tomorrow, yesterday or a weekday)</source>
        <translation>„%1“ ist kein Datum (verwenden Sie yyyy-MM-dd, heute, morgen, gestern oder einen Wochentag)</translation>
    </message>
    <message>
        <source>the text to append is empty</source>
        <translation>Der anzuhängende Text ist leer</translation>
    </message>
    <message>
        <source>the text to prepend is empty</source>
        <translation>Der voranzustellende Text ist leer</translation>
    </message>
    <message>
        <source>the text to find is empty</source>
        <translation>Der zu suchende Text ist leer</translation>
    </message>
    <message>
        <source>%1 is no task number or range (use 3, 2,5 or 4-7)</source>
        <translation>%1 ist keine Aufgabennummer und kein Bereich (verwenden Sie 3, 2,5 oder 4-7)</translation>
    </message>
    <message>
        <source>range %1 is too large</source>
        <translation>Der Bereich %1 ist zu groß</translation>
    </message>
    <message>
        <source>cannot write the output: %1</source>
        <translation>Die Ausgabe kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>there is no task %1 (the list is empty)</source>
        <translation>Es gibt keine Aufgabe %1 (die Liste ist leer)</translation>
    </message>
    <message>
        <source>there is no task %1 (tasks are numbered 1 to %2)</source>
        <translation>Es gibt keine Aufgabe %1 (die Aufgaben sind von 1 bis %2 nummeriert)</translation>
    </message>
    <message>
        <source>delete tasks</source>
        <translation>Aufgaben löschen</translation>
    </message>
    <message>
        <source>replace the text of task N</source>
        <translation>den Text der Aufgabe N ersetzen</translation>
    </message>
    <message>
        <source>append text</source>
        <translation>Text anhängen</translation>
    </message>
    <message>
        <source>prepend text</source>
        <translation>Text voranstellen</translation>
    </message>
    <message>
        <source>find and replace text</source>
        <translation>Text suchen und ersetzen</translation>
    </message>
    <message>
        <source>raise the priority</source>
        <translation>die Priorität erhöhen</translation>
    </message>
    <message>
        <source>lower the priority</source>
        <translation>die Priorität senken</translation>
    </message>
    <message>
        <source>remove the priority</source>
        <translation>die Priorität entfernen</translation>
    </message>
    <message>
        <source>set the due date</source>
        <translation>das Fälligkeitsdatum setzen</translation>
    </message>
    <message>
        <source>move the due date one day later</source>
        <translation>das Fälligkeitsdatum einen Tag später legen</translation>
    </message>
    <message>
        <source>move the due date one day earlier</source>
        <translation>das Fälligkeitsdatum einen Tag früher legen</translation>
    </message>
    <message>
        <source>remove the due date</source>
        <translation>das Fälligkeitsdatum entfernen</translation>
    </message>
    <message>
        <source>set the threshold date</source>
        <translation>das Startdatum setzen</translation>
    </message>
    <message>
        <source>move the threshold date one day later</source>
        <translation>das Startdatum einen Tag später legen</translation>
    </message>
    <message>
        <source>move the threshold date one day earlier</source>
        <translation>das Startdatum einen Tag früher legen</translation>
    </message>
    <message>
        <source>remove the threshold date</source>
        <translation>das Startdatum entfernen</translation>
    </message>
    <message>
        <source>print the status bar text</source>
        <translation>den Text der Statusleiste ausgeben</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 braucht einen Wert</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>Kein Befehl angegeben</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>Unbekannter Befehl %1</translation>
    </message>
    <message>
        <source>edit: the new text is empty (use rm to delete a task)</source>
        <translation>edit: Der neue Text ist leer (löschen Sie eine Aufgabe mit rm)</translation>
    </message>
    <message>
        <source>--file needs a file name (it was given an empty one)</source>
        <translation>--file braucht einen Dateinamen (angegeben wurde ein leerer)</translation>
    </message>
    <message>
        <source>no line holds a task; nothing was added</source>
        <translation>Keine Zeile enthält eine Aufgabe; es wurde nichts hinzugefügt</translation>
    </message>
    <message>
        <source>status: unknown argument %1</source>
        <translation>status: Unbekanntes Argument %1</translation>
    </message>
    <message>
        <source>status: %1</source>
        <translation>status: %1</translation>
    </message>
    <message>
        <source>preset: --reset takes no other argument</source>
        <translation>preset: --reset nimmt kein weiteres Argument</translation>
    </message>
    <message>
        <source>config: --reset takes no other argument</source>
        <translation>config: --reset nimmt kein weiteres Argument</translation>
    </message>
    <message>
        <source>TODO: %1 of %2 tasks shown</source>
        <translation>TODO: %1 von %2 Aufgaben angezeigt</translation>
    </message>
    <message>
        <source>DONE: %1 of %2 tasks shown</source>
        <translation>DONE: %1 von %2 Aufgaben angezeigt</translation>
    </message>
    <message>
        <source>total %1 of %2 tasks shown</source>
        <translation>insgesamt %1 von %2 Aufgaben angezeigt</translation>
    </message>
    <message>
        <source>%1 takes no arguments</source>
        <translation>%1 nimmt keine Argumente</translation>
    </message>
    <message>
        <source>%1; nothing was changed</source>
        <translation>%1; es wurde nichts geändert</translation>
    </message>
    <message>
        <source>task %1 is already completed</source>
        <translation>Aufgabe %1 ist bereits erledigt</translation>
    </message>
    <message>
        <source>task %1 is not completed</source>
        <translation>Aufgabe %1 ist nicht erledigt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no priority (give one letter A to Z)</source>
        <translation>„%1“ ist keine Priorität (geben Sie einen Buchstaben von A bis Z an)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no postponement (give a count other than 0 with an optional unit d, w, m, y or b, such as 3, 1w or 2m)</source>
        <translation>„%1“ ist keine Verschiebung (geben Sie eine Anzahl ungleich 0 an, wahlweise mit einer Einheit d, w, m, y oder b, etwa 3, 1w oder 2m)</translation>
    </message>
    <message>
        <source>nothing to change</source>
        <translation>Nichts zu ändern</translation>
    </message>
    <message>
        <source>list the tasks containing every TERM and no -TERM</source>
        <translation>die Aufgaben auflisten, die jeden TERM und keinen -TERM enthalten</translation>
    </message>
    <message>
        <source>list the prioritized tasks by priority (a range: A-C)</source>
        <translation>die Aufgaben mit Priorität nach Priorität auflisten (ein Bereich: A-C)</translation>
    </message>
    <message>
        <source>list the tasks and the archive&apos;s (numbered after them)</source>
        <translation>die Aufgaben und die des Archivs auflisten (nach ihnen nummeriert)</translation>
    </message>
    <message>
        <source>list the projects in use, one per line</source>
        <translation>die verwendeten Projekte auflisten, eines je Zeile</translation>
    </message>
    <message>
        <source>list the contexts in use, one per line</source>
        <translation>die verwendeten Kontexte auflisten, einen je Zeile</translation>
    </message>
    <message>
        <source>add a task per line of TEXT (-: from standard input)</source>
        <translation>je Zeile von TEXT eine Aufgabe hinzufügen (-: von der Standardeingabe)</translation>
    </message>
    <message>
        <source>add one task per line of standard input (as add -)</source>
        <translation>je Zeile der Standardeingabe eine Aufgabe hinzufügen (wie add -)</translation>
    </message>
    <message>
        <source>complete tasks</source>
        <translation>Aufgaben erledigen</translation>
    </message>
    <message>
        <source>reopen completed tasks</source>
        <translation>erledigte Aufgaben wieder öffnen</translation>
    </message>
    <message>
        <source>set the priority (one letter A to Z)</source>
        <translation>die Priorität setzen (ein Buchstabe von A bis Z)</translation>
    </message>
    <message>
        <source>move the due date (or today) by COUNT days or units</source>
        <translation>das Fälligkeitsdatum (oder heute) um COUNT Tage oder Einheiten verschieben</translation>
    </message>
    <message>
        <source>move completed tasks to the archive</source>
        <translation>erledigte Aufgaben ins Archiv verschieben</translation>
    </message>
    <message>
        <source>print or set filter preset N (--reset: all nine)</source>
        <translation>Filtervorgabe N ausgeben oder setzen (--reset: alle neun)</translation>
    </message>
    <message>
        <source>print or set a setting (--reset: all of them)</source>
        <translation>eine Einstellung ausgeben oder setzen (--reset: alle)</translation>
    </message>
    <message>
        <source>print this text, or the usage of COMMAND</source>
        <translation>diesen Text ausgeben, oder den Aufruf von COMMAND</translation>
    </message>
    <message>
        <source>Try &apos;quo-cli --help&apos;.</source>
        <translation>Siehe &apos;quo-cli --help&apos;.</translation>
    </message>
    <message>
        <source>The task list.</source>
        <translation>Die Aufgabenliste.</translation>
    </message>
    <message>
        <source>The archive.</source>
        <translation>Das Archiv.</translation>
    </message>
    <message>
        <source>auto, always or never.</source>
        <translation>auto, always oder never.</translation>
    </message>
    <message>
        <source>Print the footer of the listings.</source>
        <translation>Die Fußzeile der Auflistungen ausgeben.</translation>
    </message>
    <message>
        <source>Print the usage.</source>
        <translation>Den Aufruf ausgeben.</translation>
    </message>
    <message>
        <source>%1 needs a file name</source>
        <translation>%1 braucht einen Dateinamen</translation>
    </message>
    <message>
        <source>%1 -: standard input cannot be used, give the path of a file</source>
        <translation>%1 -: Die Standardeingabe kann nicht verwendet werden, geben Sie den Pfad einer Datei an</translation>
    </message>
    <message>
        <source>usage: quo-cli [OPTIONS] [-key value ...] COMMAND [ARGUMENTS]

The task list is --file FILE, else $TODO_FILE, else $TODO_DIR/todo.txt, else todo.txt in
the current folder. The archive (archive, do with archiving on, lsa) is --archive FILE,
else $DONE_FILE, else the archive setting (archiveFilePath), else done.txt beside the
task list (created on first use). &quot;-key value&quot; sets a setting for this run only.
Task numbers are those ls prints. SEL is a comma-separated list of numbers and ranges
(3, 2,5, 4-7). DATE is yyyy-MM-dd or a word such as today, tomorrow, friday.
&apos;--&apos; ends the options: quo-cli add -- &quot;-text with a dash&quot;.

commands:
</source>
        <translation>Aufruf: quo-cli [OPTIONS] [-key value ...] COMMAND [ARGUMENTS]

Die Aufgabenliste ist --file FILE, sonst $TODO_FILE, sonst $TODO_DIR/todo.txt, sonst todo.txt
im aktuellen Ordner. Das Archiv (archive, do bei eingeschalteter Archivierung, lsa) ist
--archive FILE, sonst $DONE_FILE, sonst die Archiv-Einstellung (archiveFilePath), sonst
done.txt neben der Aufgabenliste (beim ersten Gebrauch angelegt). „-key value“ setzt eine
Einstellung nur für diesen Aufruf. Aufgabennummern sind die, die ls ausgibt. SEL ist eine durch
Kommas getrennte Liste von Nummern und Bereichen (3, 2,5, 4-7). DATE ist yyyy-MM-dd oder ein
Wort wie today, tomorrow, friday.
&apos;--&apos; beendet die Optionen: quo-cli add -- &quot;-Text mit Bindestrich&quot;.

Befehle:
</translation>
    </message>
    <message>
        <source>the same as %1</source>
        <translation>dasselbe wie %1</translation>
    </message>
    <message>
        <source>
options (before or after the command):
  --file FILE        the task list
  --archive FILE     the archive
  --color WHEN       auto (on a terminal, unless NO_COLOR is set), always or never
  --footer           print the footer of the listings also when not on a terminal
  -h, --help         print this text (quo-cli help COMMAND: the usage of one command)
  --version          print the version
ls, lsp, lsa and status also take --sort TYPE, --preset N and --search TEXT; the listings
take --json (JSON Lines, schema version 1, see docs/cli-json.md) or --json=v0 (the old
fields). The footer (&quot;--&quot; and &quot;TODO: 3 of 12 tasks shown&quot;) is printed on a terminal and
with --footer, never with --json.

exit status:
  0   done
  1   nothing done: input refused, no such task, nothing to change (a command that
      would change nothing says &quot;nothing to change&quot; on standard error and saves
      nothing), or the task list is being changed by another Quo program
  2   usage error
  3   a file cannot be read or written (the task list, the archive or the settings)
</source>
        <translation>
Optionen (vor oder nach dem Befehl):
  --file FILE        die Aufgabenliste
  --archive FILE     das Archiv
  --color WHEN       auto (auf einem Terminal, außer NO_COLOR ist gesetzt), always oder never
  --footer           die Fußzeile der Auflistungen auch außerhalb eines Terminals ausgeben
  -h, --help         diesen Text ausgeben (quo-cli help COMMAND: der Aufruf eines Befehls)
  --version          die Version ausgeben
ls, lsp, lsa und status nehmen auch --sort TYPE, --preset N und --search TEXT; die
Auflistungen nehmen --json (JSON Lines, Schemaversion 1, siehe docs/cli-json.md) oder
--json=v0 (die alten Felder). Die Fußzeile („--“ und „TODO: 3 von 12 Aufgaben angezeigt“) wird
auf einem Terminal und mit --footer ausgegeben, nie mit --json.

Exit-Status:
  0   erledigt
  1   nichts getan: Eingabe abgelehnt, keine solche Aufgabe, nichts zu ändern (ein Befehl,
      der nichts ändern würde, meldet „Nichts zu ändern“ auf der Standardfehlerausgabe und
      speichert nichts), oder die Aufgabenliste wird gerade von einem anderen Quo-Programm
      geändert
  2   Aufruffehler
  3   eine Datei kann nicht gelesen oder geschrieben werden (die Aufgabenliste, das Archiv
      oder die Einstellungen)
</translation>
    </message>
    <message>
        <source>A TERM must occur in the task&apos;s text and a -TERM must not (case and accents ignored).
lsp shows prioritized tasks only, of the range given (A, A-C). lsa numbers the archived
tasks after the task list&apos;s.</source>
        <translation>Ein TERM muss im Text der Aufgabe vorkommen, ein -TERM darf es nicht (Groß- und
Kleinschreibung und Akzente werden nicht beachtet). lsp zeigt nur Aufgaben mit Priorität, aus
dem angegebenen Bereich (A, A-C). lsa nummeriert die archivierten Aufgaben nach denen der
Aufgabenliste.</translation>
    </message>
    <message>
        <source>A task that is already in that state is left alone and named on standard error;
the exit status is 1 when no task was left to change.</source>
        <translation>Eine Aufgabe, die schon in diesem Zustand ist, bleibt unverändert und wird auf der
Standardfehlerausgabe genannt; der Exit-Status ist 1, wenn keine Aufgabe zu ändern blieb.</translation>
    </message>
    <message>
        <source>COUNT is a whole number other than 0 (negative moves earlier), optionally followed by
d (days, the default), w (weeks), m (months), y (years) or b (business days,
forward only): 3, 1w, 2m, 5b, and after -- a negative one: postpone 2 -- -3.
Without a due date the count starts from today.</source>
        <translation>COUNT ist eine ganze Zahl ungleich 0 (negativ verschiebt früher), wahlweise gefolgt von
d (Tage, die Vorgabe), w (Wochen), m (Monate), y (Jahre) oder b (Werktage, nur vorwärts):
3, 1w, 2m, 5b, und nach -- eine negative: postpone 2 -- -3.
Ohne Fälligkeitsdatum beginnt die Zählung bei heute.</translation>
    </message>
    <message>
        <source>LETTER is one letter A to Z; a lower-case one is raised.</source>
        <translation>LETTER ist ein Buchstabe von A bis Z; ein Kleinbuchstabe wird zum Großbuchstaben.</translation>
    </message>
    <message>
        <source>The words are joined by spaces; a line break in them starts another task. Use
quo-cli add -- &quot;-text&quot; for a task that starts with a dash.</source>
        <translation>Die Wörter werden mit Leerzeichen verbunden; ein Zeilenumbruch darin beginnt eine weitere
Aufgabe. Verwenden Sie quo-cli add -- &quot;-Text&quot; für eine Aufgabe, die mit einem Bindestrich beginnt.</translation>
    </message>
    <message>
        <source>usage: quo-cli %1</source>
        <translation>Aufruf: quo-cli %1</translation>
    </message>
    <message>
        <source>The same as %1: </source>
        <translation>Dasselbe wie %1: </translation>
    </message>
    <message>
        <source>A change that would leave every task as it is is refused with &quot;nothing to change&quot;
(exit status 1) and nothing is saved.
</source>
        <translation>Eine Änderung, die jede Aufgabe ließe, wie sie ist, wird mit „Nichts zu ändern“ abgelehnt
(Exit-Status 1), und nichts wird gespeichert.
</translation>
    </message>
    <message>
        <source>Print the version.</source>
        <translation>Die Version ausgeben.</translation>
    </message>
    <message>
        <source>%1: %2 is no task number</source>
        <translation>%1: %2 ist keine Aufgabennummer</translation>
    </message>
    <message>
        <source>help: give one command</source>
        <translation>help: Geben Sie einen Befehl an</translation>
    </message>
    <message>
        <source>help: unknown command %1</source>
        <translation>help: Unbekannter Befehl %1</translation>
    </message>
    <message>
        <source>%1: --json=%2: the JSON versions are v1 and v0</source>
        <translation>%1: --json=%2: Die JSON-Versionen sind v1 und v0</translation>
    </message>
    <message>
        <source>the archive %1 is the task list itself; give another archive file</source>
        <translation>Das Archiv %1 ist die Aufgabenliste selbst; geben Sie eine andere Archivdatei an</translation>
    </message>
    <message>
        <source>--color=%1: use auto, always or never</source>
        <translation>--color=%1: Verwenden Sie auto, always oder never</translation>
    </message>
    <message>
        <source>Statistics of %1 on %2 (weeks start on %3)
</source>
        <translation>Statistik von %1 am %2 (Wochen beginnen am %3)
</translation>
    </message>
    <message>
        <source>week of</source>
        <translation>Woche ab</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>erledigt</translation>
    </message>
    <message>
        <source>created</source>
        <translation>erstellt</translation>
    </message>
    <message>
        <source>%1 weeks</source>
        <translation>%1 Wochen</translation>
    </message>
    <message>
        <source>tasks without creation date, not counted as created: %1
</source>
        <translation>Aufgaben ohne Erstellungsdatum, nicht als erstellt gezählt: %1
</translation>
    </message>
    <message>
        <source>open tasks</source>
        <translation>offene Aufgaben</translation>
    </message>
    <message>
        <source>overdue</source>
        <translation>überfällig</translation>
    </message>
    <message>
        <source>due today</source>
        <translation>heute fällig</translation>
    </message>
    <message>
        <source>open tasks by project (%1 of %2):</source>
        <translation>offene Aufgaben nach Projekt (%1 von %2):</translation>
    </message>
    <message>
        <source>(no project)</source>
        <translation>(kein Projekt)</translation>
    </message>
    <message>
        <source>open tasks by context (%1 of %2):</source>
        <translation>offene Aufgaben nach Kontext (%1 von %2):</translation>
    </message>
    <message>
        <source>(no context)</source>
        <translation>(kein Kontext)</translation>
    </message>
    <message>
        <source>(no priority)</source>
        <translation>(keine Priorität)</translation>
    </message>
    <message>
        <source>open tasks by priority:</source>
        <translation>offene Aufgaben nach Priorität:</translation>
    </message>
    <message>
        <source>%1: --today %2: not a date (yyyy-MM-dd or a word such as yesterday)</source>
        <translation>%1: --today %2: kein Datum (yyyy-MM-dd oder ein Wort wie yesterday)</translation>
    </message>
    <message>
        <source>print the numbers of the statistics window</source>
        <translation>die Zahlen des Statistikfensters ausgeben</translation>
    </message>
    <message>
        <source>Tasks completed and created in each of the last 26 weeks (the task list&apos;s and the
archive&apos;s), weeks starting on the locale&apos;s first day of the week; the open tasks
(hidden ones, h:1, not counted): overdue, due today, the 15 projects and contexts
with the most, and by priority. --today DATE counts as on that day. --json prints
one JSON object (see docs/cli-json.md). An archive that is missing or cannot be read
is named on standard error and the task list is counted alone.</source>
        <translation>Erledigte und erstellte Aufgaben in jeder der letzten 26 Wochen (die der Aufgabenliste
und des Archivs), die Wochen ab dem ersten Wochentag der Spracheinstellung; die offenen
Aufgaben (versteckte, h:1, nicht gezählt): überfällig, heute fällig, die 15 Projekte und
Kontexte mit den meisten und nach Priorität. --today DATE zählt wie an diesem Tag.
--json gibt ein JSON-Objekt aus (siehe docs/cli-json.md). Ein Archiv, das fehlt oder
nicht gelesen werden kann, wird auf der Standardfehlerausgabe genannt, und die
Aufgabenliste wird allein gezählt.</translation>
    </message>
    <message>
        <source>%1: --json=%2: its JSON has version v1 only</source>
        <translation>%1: --json=%2: sein JSON gibt es nur in Version v1</translation>
    </message>
    <message>
        <source>history takes nothing, show N or restore N</source>
        <translation>history nimmt nichts, show N oder restore N</translation>
    </message>
    <message>
        <source>history %1: %2 is no version number</source>
        <translation>history %1: %2 ist keine Versionsnummer</translation>
    </message>
    <message>
        <source>no history is kept</source>
        <translation>Es wird kein Verlauf geführt</translation>
    </message>
    <message>
        <source>there is no version %1 in its history</source>
        <translation>Es gibt keine Version %1 in ihrem Verlauf</translation>
    </message>
    <message>
        <source>current</source>
        <translation>aktuell</translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Nothing was restored.</source>
        <translation>Es wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>another program wrote into the file while it was restored; what it wrote is kept in the history</source>
        <translation>Ein anderes Programm hat in die Datei geschrieben, während sie wiederhergestellt wurde; was es schrieb, ist im Verlauf aufbewahrt</translation>
    </message>
    <message>
        <source>restored version %1
</source>
        <translation>Version %1 wiederhergestellt
</translation>
    </message>
    <message>
        <source>list the kept versions, show one&apos;s difference, restore one</source>
        <translation>die aufbewahrten Versionen auflisten, den Unterschied einer zeigen, eine wiederherstellen</translation>
    </message>
    <message>
        <source>Every version that Quo saved or read back after another program changed the file is
kept (see the settings historyKeepDays and historyMaxMegabytes). history lists them
(number, time, who wrote it, lines added / removed); show N prints what restoring
version N would change, as a unified diff; restore N makes the file version N again,
byte for byte, as a new version.</source>
        <translation>Jede Version, die Quo gespeichert oder nach der Änderung durch ein anderes Programm
gelesen hat, wird aufbewahrt (siehe die Einstellungen historyKeepDays und
historyMaxMegabytes). history listet sie auf (Nummer, Zeit, wer sie schrieb, Zeilen
hinzugefügt / entfernt); show N gibt aus, was das Wiederherstellen von Version N ändern
würde, als Unified Diff; restore N macht die Datei wieder zu Version N, Byte für Byte,
als neue Version.</translation>
    </message>
</context>
<context>
    <name>QuoCommandTexts</name>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to delete all selected tasks?</source>
        <translation>Möchten Sie wirklich alle ausgewählten Aufgaben löschen?</translation>
    </message>
    <message>
        <source>Append Text</source>
        <translation>Text anhängen</translation>
    </message>
    <message>
        <source>Text to append to each selected task:</source>
        <translation>An jede ausgewählte Aufgabe anzuhängender Text:</translation>
    </message>
    <message>
        <source>Prepend Text</source>
        <translation>Text voranstellen</translation>
    </message>
    <message>
        <source>Text to prepend to each selected task:</source>
        <translation>Jeder ausgewählten Aufgabe voranzustellender Text:</translation>
    </message>
    <message>
        <source>Replace Text</source>
        <translation>Text ersetzen</translation>
    </message>
    <message>
        <source>Text to find and replace in each selected task:</source>
        <translation>In jeder ausgewählten Aufgabe zu suchender und zu ersetzender Text:</translation>
    </message>
    <message>
        <source>Set Priority</source>
        <translation>Priorität setzen</translation>
    </message>
    <message>
        <source>Priority:</source>
        <translation>Priorität:</translation>
    </message>
    <message>
        <source>Due date</source>
        <translation>Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>Set the due date:</source>
        <translation>Fälligkeitsdatum setzen:</translation>
    </message>
    <message>
        <source>Postpone</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Days to postpone task:</source>
        <translation>Tage, um die die Aufgabe verschoben wird:</translation>
    </message>
    <message>
        <source>Threshold Date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>Set the threshold date:</source>
        <translation>Startdatum setzen:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No archive file set</source>
        <translation>Keine Archivdatei festgelegt</translation>
    </message>
    <message>
        <source>No archive file is set. Assign an archive file in Preferences and try again.</source>
        <translation>Es ist keine Archivdatei festgelegt. Legen Sie in den Einstellungen eine Archivdatei fest und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Could not archive the completed tasks</source>
        <translation>Die erledigten Aufgaben konnten nicht archiviert werden</translation>
    </message>
    <message>
        <source>The archive file “%1” is this task list itself, so no task was moved. Choose another archive file in Preferences.</source>
        <translation>Die Archivdatei „%1“ ist diese Aufgabenliste selbst, daher wurde keine Aufgabe verschoben. Wählen Sie in den Einstellungen eine andere Archivdatei.</translation>
    </message>
    <message>
        <source>The task “%1” would get a date before 0001-01-01 or after 9999-12-31, which a task line cannot hold. Nothing was changed.</source>
        <translation>Die Aufgabe „%1“ bekäme ein Datum vor 0001-01-01 oder nach 9999-12-31, das eine Aufgabenzeile nicht aufnehmen kann. Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>The next occurrence of the recurring task “%1” would get a date before 0001-01-01 or after 9999-12-31, which a task line cannot hold. Nothing was changed; change its due date or its rec: pattern first.</source>
        <translation>Das nächste Vorkommen der wiederkehrenden Aufgabe „%1“ bekäme ein Datum vor 0001-01-01 oder nach 9999-12-31, das eine Aufgabenzeile nicht aufnehmen kann. Es wurde nichts geändert; ändern Sie zuerst ihr Fälligkeitsdatum oder ihr rec:-Muster.</translation>
    </message>
    <message>
        <source>The date cannot be changed</source>
        <translation>Das Datum kann nicht geändert werden</translation>
    </message>
</context>
<context>
    <name>QuoDesktopRecentFiles</name>
    <message>
        <source>it is not a bookmark file</source>
        <translation>sie ist keine Lesezeichendatei</translation>
    </message>
    <message>
        <source>it is damaged (%1 at line %2)</source>
        <translation>sie ist beschädigt (%1 in Zeile %2)</translation>
    </message>
    <message>
        <source>The list of recent files “%1” could not be updated: %2.</source>
        <translation>Die Liste der zuletzt verwendeten Dateien „%1“ konnte nicht aktualisiert werden: %2.</translation>
    </message>
</context>
<context>
    <name>QuoDocument</name>
    <message>
        <source>Counting…</source>
        <translation>Zählen …</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>%1 is not valid UTF-8 text. </source>
        <translation>%1 ist kein gültiger UTF-8-Text. </translation>
    </message>
    <message>
        <source>The tasks could not be removed from the archive file</source>
        <translation>Die Aufgaben konnten nicht aus der Archivdatei entfernt werden</translation>
    </message>
    <message>
        <source>The archived lines are still in %1.</source>
        <translation>Die archivierten Zeilen stehen noch in %1.</translation>
    </message>
    <message>
        <source>The file is not valid UTF-8 text at byte %1 (offset %2), so it was not read and nothing was changed. Convert it to UTF-8 with a text editor and open it again.</source>
        <translation>Die Datei ist ab Byte %1 (Position %2) kein gültiger UTF-8-Text, daher wurde sie nicht gelesen und nichts geändert. Wandeln Sie sie mit einem Texteditor in UTF-8 um und öffnen Sie sie erneut.</translation>
    </message>
    <message>
        <source>No tasks yet. Type one in the field above and press Return.</source>
        <translation>Noch keine Aufgaben. Geben Sie oben im Feld eine ein und drücken Sie die Eingabetaste.</translation>
    </message>
    <message>
        <source>Filter Preset %1 has no rules yet. Filter ▸ Edit Filters… sets them.</source>
        <translation>Die Filtervorgabe %1 hat noch keine Regeln. Filter ▸ Filter bearbeiten … legt sie fest.</translation>
    </message>
    <message>
        <source>The one task is</source>
        <translation>Die einzige Aufgabe ist</translation>
    </message>
    <message>
        <source>All %1 tasks are</source>
        <translation>Alle %1 Aufgaben sind</translation>
    </message>
    <message>
        <source>%1 hidden by the filter or the search.</source>
        <translation>%1 durch den Filter oder die Suche ausgeblendet.</translation>
    </message>
    <message>
        <source>%1 hidden by the search.</source>
        <translation>%1 durch die Suche ausgeblendet.</translation>
    </message>
    <message>
        <source>%1 hidden by the filter.</source>
        <translation>%1 durch den Filter ausgeblendet.</translation>
    </message>
</context>
<context>
    <name>QuoDocumentStatusBarText</name>
    <message>
        <source>Filter #: {Filter Preset} | Sort: {Sort Name} | Tasks: {Shown Tasks} of {All Tasks} | Incomplete: {Shown Incomplete} | Due Today: {Shown Due Today} | Overdue: {Shown Overdue} | Hide Future Tasks: {Hide Future Tasks}</source>
        <extracomment>The words around the tags are translated; the {…} tags stay as they are.</extracomment>
        <translation>Filter Nr.: {Filter Preset} | Sortierung: {Sort Name} | Aufgaben: {Shown Tasks} von {All Tasks} | Offen: {Shown Incomplete} | Heute fällig: {Shown Due Today} | Überfällig: {Shown Overdue} | Künftige ausblenden: {Hide Future Tasks}</translation>
    </message>
    <message>
        <source>{All Tasks}</source>
        <translation>{All Tasks} – alle Aufgaben</translation>
    </message>
    <message>
        <source>{All Completed}</source>
        <translation>{All Completed} – alle erledigten</translation>
    </message>
    <message>
        <source>{All Incomplete}</source>
        <translation>{All Incomplete} – alle offenen</translation>
    </message>
    <message>
        <source>{All Due Today}</source>
        <translation>{All Due Today} – alle heute fälligen</translation>
    </message>
    <message>
        <source>{All Overdue}</source>
        <translation>{All Overdue} – alle überfälligen</translation>
    </message>
    <message>
        <source>{All Not Due}</source>
        <translation>{All Not Due} – alle nicht fälligen</translation>
    </message>
    <message>
        <source>{All No Due Date}</source>
        <translation>{All No Due Date} – alle ohne Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>{All Priorities}</source>
        <translation>{All Priorities} – alle Prioritäten</translation>
    </message>
    <message>
        <source>{All Projects}</source>
        <translation>{All Projects} – alle Projekte</translation>
    </message>
    <message>
        <source>{All Contexts}</source>
        <translation>{All Contexts} – alle Kontexte</translation>
    </message>
    <message>
        <source>{Shown Tasks}</source>
        <translation>{Shown Tasks} – angezeigte Aufgaben</translation>
    </message>
    <message>
        <source>{Shown Completed}</source>
        <translation>{Shown Completed} – angezeigte erledigte</translation>
    </message>
    <message>
        <source>{Shown Incomplete}</source>
        <translation>{Shown Incomplete} – angezeigte offene</translation>
    </message>
    <message>
        <source>{Shown Due Today}</source>
        <translation>{Shown Due Today} – angezeigte heute fällige</translation>
    </message>
    <message>
        <source>{Shown Overdue}</source>
        <translation>{Shown Overdue} – angezeigte überfällige</translation>
    </message>
    <message>
        <source>{Shown Not Due}</source>
        <translation>{Shown Not Due} – angezeigte nicht fällige</translation>
    </message>
    <message>
        <source>{Shown No Due Date}</source>
        <translation>{Shown No Due Date} – angezeigte ohne Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>{Shown Priorities}</source>
        <translation>{Shown Priorities} – angezeigte Prioritäten</translation>
    </message>
    <message>
        <source>{Shown Projects}</source>
        <translation>{Shown Projects} – angezeigte Projekte</translation>
    </message>
    <message>
        <source>{Shown Contexts}</source>
        <translation>{Shown Contexts} – angezeigte Kontexte</translation>
    </message>
    <message>
        <source>{Filter Preset}</source>
        <translation>{Filter Preset} – Nummer der Filtervorgabe</translation>
    </message>
    <message>
        <source>{Sort Preset}</source>
        <translation>{Sort Preset} – Nummer der Sortierung</translation>
    </message>
    <message>
        <source>{Sort Name}</source>
        <translation>{Sort Name} – Name der Sortierung</translation>
    </message>
    <message>
        <source>{Selected}</source>
        <translation>{Selected} – ausgewählte Aufgaben</translation>
    </message>
    <message>
        <source>{Hide Future Tasks}</source>
        <translation>{Hide Future Tasks} – künftige ausgeblendet</translation>
    </message>
    <message>
        <source>{Hide Hidden Tasks}</source>
        <translation>{Hide Hidden Tasks} – verborgene ausgeblendet</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>QuoDocumentWindow</name>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Context</source>
        <translation>Kontext</translation>
    </message>
    <message>
        <source>Due Date</source>
        <translation>Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <translation>Erstellungsdatum</translation>
    </message>
    <message>
        <source>Completion Date</source>
        <translation>Erledigungsdatum</translation>
    </message>
    <message>
        <source>Threshold Date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>Alphabetical</source>
        <translation>Alphabetisch</translation>
    </message>
    <message>
        <source>New task, e.g. (A) Call mom +family @phone due:tomorrow</source>
        <translation>Neue Aufgabe, z. B. (A) Mama anrufen +Familie @Telefon due:morgen</translation>
    </message>
    <message>
        <source>New task</source>
        <translation>Neue Aufgabe</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Clear Search</source>
        <translation>Suche leeren</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>Speichern unter …</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Aufgaben</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>Ö&amp;ffnen …</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As…</source>
        <translation>Speichern &amp;unter …</translation>
    </message>
    <message>
        <source>Re&amp;load File</source>
        <translation>Datei neu &amp;laden</translation>
    </message>
    <message>
        <source>Reload All</source>
        <translation>Alle neu laden</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Close All</source>
        <translation>Alle schließen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles a&amp;uswählen</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Pr&amp;eferences…</source>
        <translation>E&amp;instellungen …</translation>
    </message>
    <message>
        <source>&amp;Tasks</source>
        <translation>&amp;Aufgaben</translation>
    </message>
    <message>
        <source>&amp;New Task</source>
        <translation>&amp;Neue Aufgabe</translation>
    </message>
    <message>
        <source>&amp;Edit Task</source>
        <translation>Aufgabe &amp;bearbeiten</translation>
    </message>
    <message>
        <source>Copy Task to New Task</source>
        <translation>Aufgabe als neue Aufgabe kopieren</translation>
    </message>
    <message>
        <source>Toggle &amp;Completion</source>
        <translation>&amp;Erledigt umschalten</translation>
    </message>
    <message>
        <source>&amp;Delete Tasks…</source>
        <translation>Aufgaben &amp;löschen …</translation>
    </message>
    <message>
        <source>&amp;Append Text…</source>
        <translation>Text &amp;anhängen …</translation>
    </message>
    <message>
        <source>Prepend Text…</source>
        <translation>Text voranstellen …</translation>
    </message>
    <message>
        <source>&amp;Replace Text…</source>
        <translation>Text &amp;ersetzen …</translation>
    </message>
    <message>
        <source>&amp;Set Priority…</source>
        <translation>&amp;Priorität setzen …</translation>
    </message>
    <message>
        <source>Increase Priority</source>
        <translation>Priorität erhöhen</translation>
    </message>
    <message>
        <source>Decrease Priority</source>
        <translation>Priorität senken</translation>
    </message>
    <message>
        <source>Remove Priority</source>
        <translation>Priorität entfernen</translation>
    </message>
    <message>
        <source>Set D&amp;ue Date…</source>
        <translation>&amp;Fälligkeitsdatum setzen …</translation>
    </message>
    <message>
        <source>Increase Due Date</source>
        <translation>Fälligkeitsdatum später</translation>
    </message>
    <message>
        <source>Decrease Due Date</source>
        <translation>Fälligkeitsdatum früher</translation>
    </message>
    <message>
        <source>Remove Due Date</source>
        <translation>Fälligkeitsdatum entfernen</translation>
    </message>
    <message>
        <source>&amp;Postpone…</source>
        <translation>&amp;Verschieben …</translation>
    </message>
    <message>
        <source>Set &amp;Threshold Date…</source>
        <translation>&amp;Startdatum setzen …</translation>
    </message>
    <message>
        <source>Increase Threshold Date</source>
        <translation>Startdatum später</translation>
    </message>
    <message>
        <source>Decrease Threshold Date</source>
        <translation>Startdatum früher</translation>
    </message>
    <message>
        <source>Remove Threshold Date</source>
        <translation>Startdatum entfernen</translation>
    </message>
    <message>
        <source>Archive Completed Tasks</source>
        <translation>Erledigte Aufgaben archivieren</translation>
    </message>
    <message>
        <source>&amp;Sort</source>
        <translation>&amp;Sortieren</translation>
    </message>
    <message>
        <source>F&amp;ilter</source>
        <translation>F&amp;ilter</translation>
    </message>
    <message>
        <source>No Filter</source>
        <translation>Kein Filter</translation>
    </message>
    <message>
        <source>Filter Preset %1</source>
        <translation>Filtervorgabe %1</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>A&amp;nsicht</translation>
    </message>
    <message>
        <source>Hide Status Bar</source>
        <translation>Statusleiste ausblenden</translation>
    </message>
    <message>
        <source>Task List &amp;Info…</source>
        <translation>&amp;Informationen zur Aufgabenliste …</translation>
    </message>
    <message>
        <source>&amp;Refresh All Windows</source>
        <translation>Alle Fenster &amp;aktualisieren</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Filters…</source>
        <translation>&amp;Filter …</translation>
    </message>
    <message>
        <source>&amp;Minimize</source>
        <translation>&amp;Minimieren</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Quo &amp;Home Page</source>
        <translation>Quo-&amp;Webseite</translation>
    </message>
    <message>
        <source>Quo User &amp;Guide</source>
        <translation>Quo-&amp;Benutzerhandbuch</translation>
    </message>
    <message>
        <source>todo.txt Format &amp;Tips</source>
        <translation>&amp;Tipps zum todo.txt-Format</translation>
    </message>
    <message>
        <source>&amp;About Quo</source>
        <translation>&amp;Über Quo</translation>
    </message>
    <message>
        <source>No Recent Files</source>
        <translation>Keine zuletzt geöffneten Dateien</translation>
    </message>
    <message>
        <source>Clear Menu</source>
        <translation>Menü leeren</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Show Status Bar</source>
        <translation>Statusleiste einblenden</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Wiederholen: %1</translation>
    </message>
    <message>
        <source>Save Task List As</source>
        <translation>Aufgabenliste speichern unter</translation>
    </message>
    <message>
        <source>Task lists (*.txt)</source>
        <translation>Aufgabenlisten (*.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Unsaved Changes</source>
        <translation>Ungespeicherte Änderungen</translation>
    </message>
    <message>
        <source>Do you want to save the changes made to “%1”?</source>
        <translation>Möchten Sie die Änderungen an „%1“ speichern?</translation>
    </message>
    <message>
        <source>Your changes will be lost if you don&apos;t save them.</source>
        <translation>Ihre Änderungen gehen verloren, wenn Sie sie nicht speichern.</translation>
    </message>
    <message>
        <source>The last save failed: %1</source>
        <translation>Das letzte Speichern ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>Speichern …</translation>
    </message>
    <message>
        <source>Don&apos;t Save</source>
        <translation>Nicht speichern</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to delete all selected tasks?</source>
        <translation>Möchten Sie wirklich alle ausgewählten Aufgaben löschen?</translation>
    </message>
    <message>
        <source>Append Text</source>
        <translation>Text anhängen</translation>
    </message>
    <message>
        <source>Text to append to each selected task:</source>
        <translation>An jede ausgewählte Aufgabe anzuhängender Text:</translation>
    </message>
    <message>
        <source>Prepend Text</source>
        <translation>Text voranstellen</translation>
    </message>
    <message>
        <source>Text to prepend to each selected task:</source>
        <translation>Jeder ausgewählten Aufgabe voranzustellender Text:</translation>
    </message>
    <message>
        <source>Replace Text</source>
        <translation>Text ersetzen</translation>
    </message>
    <message>
        <source>Text to find and replace in each selected task:</source>
        <translation>In jeder ausgewählten Aufgabe zu suchender und zu ersetzender Text:</translation>
    </message>
    <message>
        <source>Set Priority</source>
        <translation>Priorität setzen</translation>
    </message>
    <message>
        <source>Priority:</source>
        <translation>Priorität:</translation>
    </message>
    <message>
        <source>Due date</source>
        <translation>Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>Set the due date:</source>
        <translation>Fälligkeitsdatum setzen:</translation>
    </message>
    <message>
        <source>Set the threshold date:</source>
        <translation>Startdatum setzen:</translation>
    </message>
    <message>
        <source>Postpone</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Days to postpone task:</source>
        <translation>Tage, um die die Aufgabe verschoben wird:</translation>
    </message>
    <message>
        <source>%1 in the task list</source>
        <translation>%1 in der Aufgabenliste</translation>
    </message>
    <message>
        <source> or </source>
        <translation> oder </translation>
    </message>
    <message>
        <source>%1, or %2</source>
        <translation>%1, oder %2</translation>
    </message>
    <message>
        <source>Edit Filters…</source>
        <translation>Filter bearbeiten …</translation>
    </message>
    <message>
        <source>&amp;Statistics</source>
        <translation>&amp;Statistik</translation>
    </message>
    <message>
        <source>&amp;History…</source>
        <translation>&amp;Verlauf…</translation>
    </message>
    <message>
        <source>Open Link</source>
        <translation>Link öffnen</translation>
    </message>
</context>
<context>
    <name>QuoDueReminder</name>
    <message>
        <source>1 task due today</source>
        <translation>1 Aufgabe heute fällig</translation>
    </message>
    <message numerus="yes">
        <source>%n tasks due today</source>
        <translation>
            <numerusform>%n Aufgabe heute fällig</numerusform>
            <numerusform>%n Aufgaben heute fällig</numerusform>
        </translation>
    </message>
    <message>
        <source>1 overdue</source>
        <translation>1 überfällig</translation>
    </message>
    <message numerus="yes">
        <source>%n overdue</source>
        <translation>
            <numerusform>%n überfällig</numerusform>
            <numerusform>%n überfällig</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>&quot;3 tasks due today&quot; and &quot;1 overdue&quot; joined</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>1 task overdue</source>
        <translation>1 Aufgabe überfällig</translation>
    </message>
    <message numerus="yes">
        <source>%n tasks overdue</source>
        <translation>
            <numerusform>%n Aufgabe überfällig</numerusform>
            <numerusform>%n Aufgaben überfällig</numerusform>
        </translation>
    </message>
    <message>
        <source>and 1 more</source>
        <translation>und 1 weitere</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QuoDueReminders</name>
    <message>
        <source>Show Tasks</source>
        <translation>Aufgaben zeigen</translation>
    </message>
</context>
<context>
    <name>QuoFileIO</name>
    <message>
        <source>it does not exist. Check that the file has not been moved, renamed or deleted.</source>
        <translation>sie existiert nicht. Prüfen Sie, ob die Datei verschoben, umbenannt oder gelöscht wurde.</translation>
    </message>
    <message>
        <source>the file or its folder no longer exists. Check that the folder has not been moved or deleted, then try again.</source>
        <translation>die Datei oder ihr Ordner existiert nicht mehr. Prüfen Sie, ob der Ordner verschoben oder gelöscht wurde, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>permission denied. Check the file&apos;s permissions.</source>
        <translation>Zugriff verweigert. Prüfen Sie die Zugriffsrechte der Datei.</translation>
    </message>
    <message>
        <source>permission denied. Check the permissions of the file and its folder.</source>
        <translation>Zugriff verweigert. Prüfen Sie die Zugriffsrechte der Datei und ihres Ordners.</translation>
    </message>
    <message>
        <source>there is not enough space on the disk. Free some space and try again.</source>
        <translation>auf dem Datenträger ist nicht genug Platz. Geben Sie Speicherplatz frei und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>your disk quota is exceeded. Free some space and try again.</source>
        <translation>Ihr Speicherkontingent ist überschritten. Geben Sie Speicherplatz frei und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>the disk is read-only. Save the file to another place.</source>
        <translation>der Datenträger ist schreibgeschützt. Speichern Sie die Datei an einem anderen Ort.</translation>
    </message>
    <message>
        <source>it is a folder, not a file. Choose a file.</source>
        <translation>sie ist ein Ordner, keine Datei. Wählen Sie eine Datei.</translation>
    </message>
    <message>
        <source>a part of its path is not a folder. Check the path.</source>
        <translation>ein Teil ihres Pfades ist kein Ordner. Prüfen Sie den Pfad.</translation>
    </message>
    <message>
        <source>its symbolic links form a loop. Fix or remove the link.</source>
        <translation>ihre symbolischen Verknüpfungen bilden eine Schleife. Reparieren oder entfernen Sie die Verknüpfung.</translation>
    </message>
    <message>
        <source>its name is too long. Choose a shorter name.</source>
        <translation>ihr Name ist zu lang. Wählen Sie einen kürzeren Namen.</translation>
    </message>
    <message>
        <source>a read or write error occurred on the disk. Check the disk and try again.</source>
        <translation>auf dem Datenträger ist ein Lese- oder Schreibfehler aufgetreten. Prüfen Sie den Datenträger und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>it is in use by another program. Close that program and try again.</source>
        <translation>sie wird von einem anderen Programm verwendet. Schließen Sie dieses Programm und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>there is not enough memory. Close other programs and try again.</source>
        <translation>es ist nicht genug Arbeitsspeicher frei. Schließen Sie andere Programme und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>the file would become too large for the disk. Save it to another place.</source>
        <translation>die Datei würde für den Datenträger zu groß. Speichern Sie sie an einem anderen Ort.</translation>
    </message>
    <message>
        <source>%1. Try again.</source>
        <translation>%1. Versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The file “%1” could not be opened: %2</source>
        <translation>Die Datei „%1“ konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>The file “%1” could not be saved: %2</source>
        <translation>Die Datei „%1“ konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>The text could not be added to the file “%1”: %2</source>
        <translation>Der Text konnte nicht zur Datei „%1“ hinzugefügt werden: %2</translation>
    </message>
    <message>
        <source>The text could not be added to the file “%1”: </source>
        <translation>Der Text konnte nicht zur Datei „%1“ hinzugefügt werden: </translation>
    </message>
    <message>
        <source>The file “%1” could not be saved: </source>
        <translation>Die Datei „%1“ konnte nicht gespeichert werden: </translation>
    </message>
    <message>
        <source>the folder “%1” does not exist. Check that the folder has not been moved or deleted, or choose another place.</source>
        <translation>der Ordner „%1“ existiert nicht. Prüfen Sie, ob der Ordner verschoben oder gelöscht wurde, oder wählen Sie einen anderen Ort.</translation>
    </message>
    <message>
        <source>“%1” is a folder, not a file. Choose a file.</source>
        <translation>„%1“ ist ein Ordner, keine Datei. Wählen Sie eine Datei.</translation>
    </message>
    <message>
        <source>“%1” is not a regular file (it may be a device or a pipe). Choose a regular file.</source>
        <translation>„%1“ ist keine gewöhnliche Datei (vielleicht ein Gerät oder eine Pipe). Wählen Sie eine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>The file&apos;s old contents could not be fully written back either; it may be damaged. Save again once the problem is solved.</source>
        <translation>Auch der alte Inhalt der Datei konnte nicht vollständig zurückgeschrieben werden; sie ist möglicherweise beschädigt. Speichern Sie erneut, sobald das Problem behoben ist.</translation>
    </message>
    <message>
        <source>No place to hold the file&apos;s contents was given.</source>
        <translation>Es wurde kein Speicherort für den Inhalt der Datei angegeben.</translation>
    </message>
    <message>
        <source>No file name was given. Choose a file.</source>
        <translation>Es wurde kein Dateiname angegeben. Wählen Sie eine Datei.</translation>
    </message>
    <message>
        <source>The file “%1” could not be opened: it is too large (%2; at most %3 can be opened). Split it into smaller files.</source>
        <translation>Die Datei „%1“ konnte nicht geöffnet werden: Sie ist zu groß (%2; höchstens %3 lassen sich öffnen). Teilen Sie sie in kleinere Dateien auf.</translation>
    </message>
    <message>
        <source>The file “%1” could not be read: %2</source>
        <translation>Die Datei „%1“ konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>No file name was given. Choose where to save the file.</source>
        <translation>Es wurde kein Dateiname angegeben. Wählen Sie, wo die Datei gespeichert werden soll.</translation>
    </message>
    <message>
        <source>The file “%1” could not be saved: it is read-only. Make it writable or save it under another name.</source>
        <translation>Die Datei „%1“ konnte nicht gespeichert werden: Sie ist schreibgeschützt. Machen Sie sie beschreibbar oder speichern Sie sie unter einem anderen Namen.</translation>
    </message>
    <message>
        <source>The file “%1” was changed by another program while it was being saved, so it was not overwritten.</source>
        <translation>Die Datei „%1“ wurde während des Speicherns von einem anderen Programm geändert und daher nicht überschrieben.</translation>
    </message>
    <message>
        <source>The file “%1” was saved, but not atomically: its folder “%2” is not writable, so the file was overwritten in place. A copy of the new contents was kept elsewhere until the save was complete, so an interrupted save is finished when the file is opened again. Allow writing to the folder to make saves atomic again.</source>
        <translation>Die Datei „%1“ wurde gespeichert, aber nicht atomar: Ihr Ordner „%2“ ist nicht beschreibbar, daher wurde die Datei an Ort und Stelle überschrieben. Bis zum Abschluss des Speicherns wurde eine Kopie des neuen Inhalts an anderer Stelle aufbewahrt, sodass ein unterbrochenes Speichern beim nächsten Öffnen der Datei abgeschlossen wird. Erlauben Sie das Schreiben in den Ordner, damit wieder atomar gespeichert wird.</translation>
    </message>
    <message>
        <source>The last save of “%1” was interrupted, and the copy it kept, “%2”, cannot be read: %3 The file may be damaged; nothing was changed.</source>
        <translation>Das letzte Speichern von „%1“ wurde unterbrochen, und die dabei aufbewahrte Kopie „%2“ kann nicht gelesen werden: %3 Die Datei ist möglicherweise beschädigt; es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>The last save of “%1” was interrupted, and the file cannot be read to finish it. The bytes that were being saved are kept in “%2”.</source>
        <translation>Das letzte Speichern von „%1“ wurde unterbrochen, und die Datei kann nicht gelesen werden, um es abzuschließen. Die Bytes, die gespeichert werden sollten, liegen in „%2“.</translation>
    </message>
    <message>
        <source>The last save of “%1” was interrupted, and the file&apos;s damaged bytes could not be kept aside (%2), so it was not finished. The bytes that were being saved are kept in “%3”.</source>
        <translation>Das letzte Speichern von „%1“ wurde unterbrochen, und die beschädigten Bytes der Datei konnten nicht beiseitegelegt werden (%2), daher wurde es nicht abgeschlossen. Die Bytes, die gespeichert werden sollten, liegen in „%3“.</translation>
    </message>
    <message>
        <source>The last save of “%1” was interrupted and could not be finished: %2 The bytes that were being saved are kept in “%3”.</source>
        <translation>Das letzte Speichern von „%1“ wurde unterbrochen und konnte nicht abgeschlossen werden: %2 Die Bytes, die gespeichert werden sollten, liegen in „%3“.</translation>
    </message>
    <message>
        <source>The last save of “%1” was interrupted; it has been finished from the copy that was kept.</source>
        <translation>Das letzte Speichern von „%1“ wurde unterbrochen; es wurde mit der aufbewahrten Kopie abgeschlossen.</translation>
    </message>
    <message>
        <source>The last save of “%1” was interrupted; it has been finished from the copy that was kept. What the file held before is kept as “%2”.</source>
        <translation>Das letzte Speichern von „%1“ wurde unterbrochen; es wurde mit der aufbewahrten Kopie abgeschlossen. Der vorherige Inhalt der Datei liegt in „%2“.</translation>
    </message>
</context>
<context>
    <name>QuoFileLock</name>
    <message>
        <source>no private folder for lock files could be had (“%1” is missing, not a folder, not writable, or belongs to another user). Set XDG_RUNTIME_DIR to a private folder, or remove “%1”.</source>
        <translation>es war kein privater Ordner für Sperrdateien zu bekommen („%1“ fehlt, ist kein Ordner, ist nicht beschreibbar oder gehört einem anderen Benutzer). Setzen Sie XDG_RUNTIME_DIR auf einen privaten Ordner, oder entfernen Sie „%1“.</translation>
    </message>
    <message>
        <source>The file “%1” could not be locked against other Quo programs: its symbolic links form a loop. Fix or remove the link.</source>
        <translation>Die Datei „%1“ konnte nicht gegen andere Quo-Programme gesperrt werden: Ihre symbolischen Verknüpfungen bilden eine Schleife. Reparieren oder entfernen Sie die Verknüpfung.</translation>
    </message>
    <message>
        <source>The file “%1” could not be locked against other Quo programs: %2</source>
        <translation>Die Datei „%1“ konnte nicht gegen andere Quo-Programme gesperrt werden: %2</translation>
    </message>
    <message>
        <source>The file “%1” could not be locked against other Quo programs: the lock file “%2” cannot be opened (%3). Check the permissions of its folder.</source>
        <translation>Die Datei „%1“ konnte nicht gegen andere Quo-Programme gesperrt werden: Die Sperrdatei „%2“ kann nicht geöffnet werden (%3). Prüfen Sie die Zugriffsrechte ihres Ordners.</translation>
    </message>
    <message>
        <source>The file “%1” could not be locked against other Quo programs: %2. Try again.</source>
        <translation>Die Datei „%1“ konnte nicht gegen andere Quo-Programme gesperrt werden: %2. Versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The file “%1” is being changed by another Quo program, which did not finish within %2 seconds. Nothing was changed. Try again when it is done.</source>
        <translation>Die Datei „%1“ wird gerade von einem anderen Quo-Programm geändert, das nicht innerhalb von %2 Sekunden fertig wurde. Es wurde nichts geändert. Versuchen Sie es erneut, wenn es fertig ist.</translation>
    </message>
</context>
<context>
    <name>QuoFiltersWindow</name>
    <message>
        <source>Filters</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Show the tasks for which these rules hold. Choose Filter Preset %1 in a window&apos;s Filter menu to use them.</source>
        <translation>Zeigt die Aufgaben, für die diese Regeln gelten. Wählen Sie im Menü „Filter“ eines Fensters die Filtervorgabe %1, um sie zu verwenden.</translation>
    </message>
    <message>
        <source>Preset %1</source>
        <translation>Vorgabe %1</translation>
    </message>
    <message>
        <source>Clear All Filters…</source>
        <translation>Alle Filter löschen …</translation>
    </message>
    <message>
        <source>Clear all filters</source>
        <translation>Alle Filter löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to do this? You will lose all filter customizations.</source>
        <translation>Möchten Sie das wirklich tun? Alle Anpassungen der Filter gehen verloren.</translation>
    </message>
</context>
<context>
    <name>QuoHistory</name>
    <message>
        <source>Quo</source>
        <translation>Quo</translation>
    </message>
    <message>
        <source>changed outside</source>
        <translation>außerhalb geändert</translation>
    </message>
</context>
<context>
    <name>QuoHistoryStore</name>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made private</source>
        <translation>der Ordner %1 kann nicht privat gemacht werden</translation>
    </message>
    <message>
        <source>The history of %1 is not kept: %2.</source>
        <translation>Der Verlauf von %1 wird nicht geführt: %2.</translation>
    </message>
    <message>
        <source>it is no history store</source>
        <translation>es ist kein Verlaufsspeicher</translation>
    </message>
    <message>
        <source>A version of %1 could not be kept in its history (%2).</source>
        <translation>Eine Version von %1 konnte nicht in ihrem Verlauf aufbewahrt werden (%2).</translation>
    </message>
    <message>
        <source>The history of %1 cannot be read (%2), and cannot be set aside; no versions are kept.</source>
        <translation>Der Verlauf von %1 kann nicht gelesen werden (%2) und lässt sich nicht beiseitelegen; es werden keine Versionen aufbewahrt.</translation>
    </message>
    <message>
        <source>The history of %1 cannot be read (%2); it was kept as %3, but a new one cannot be started (%4). No versions are kept.</source>
        <translation>Der Verlauf von %1 kann nicht gelesen werden (%2); er wurde als %3 aufbewahrt, aber ein neuer kann nicht begonnen werden (%4). Es werden keine Versionen aufbewahrt.</translation>
    </message>
    <message>
        <source>The history of %1 could not be read (%2). It was kept as %3, and a new history was started.</source>
        <translation>Der Verlauf von %1 konnte nicht gelesen werden (%2). Er wurde als %3 aufbewahrt, und ein neuer Verlauf wurde begonnen.</translation>
    </message>
</context>
<context>
    <name>QuoHistoryWindow</name>
    <message>
        <source>History of %1</source>
        <translation>Verlauf von %1</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Written by</source>
        <translation>Geschrieben von</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>Zeilen</translation>
    </message>
    <message>
        <source>Restore This Version</source>
        <translation>Diese Version wiederherstellen</translation>
    </message>
    <message>
        <source>Version %1, %2 bytes</source>
        <translation>Version %1, %2 Bytes</translation>
    </message>
    <message>
        <source>No versions are kept yet.</source>
        <translation>Es sind noch keine Versionen aufbewahrt.</translation>
    </message>
    <message>
        <source>No versions are kept for a list that was never saved.</source>
        <translation>Für eine Liste, die nie gespeichert wurde, werden keine Versionen aufbewahrt.</translation>
    </message>
    <message>
        <source>This version cannot be read from the history.</source>
        <translation>Diese Version kann nicht aus dem Verlauf gelesen werden.</translation>
    </message>
    <message>
        <source>This version holds the same tasks as the list now.</source>
        <translation>Diese Version enthält dieselben Aufgaben wie die Liste jetzt.</translation>
    </message>
    <message>
        <source>Restoring this version adds the %1 green lines and removes the %2 red ones.</source>
        <translation>Das Wiederherstellen dieser Version fügt die %1 grünen Zeilen hinzu und entfernt die %2 roten.</translation>
    </message>
    <message numerus="yes">
        <source>… %n more lines not shown</source>
        <translation>
            <numerusform>… %n weitere Zeile nicht angezeigt</numerusform>
            <numerusform>… %n weitere Zeilen nicht angezeigt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QuoMain</name>
    <message>
        <source>Usage: quo [FILE...] [-todo-file FILE] [-KEY VALUE...]
Edit task lists in the todo.txt format.

  FILE, -todo-file FILE   open these task lists (--todo-file also works)
  -KEY VALUE              use VALUE for the setting KEY in this run only,
                          e.g. -showStatusBar NO
  --                      treat every later argument as a file name
  -h, --help              show this help
  --version               show the version
</source>
        <translation>Aufruf: quo [DATEI...] [-todo-file DATEI] [-SCHLÜSSEL WERT...]
Aufgabenlisten im todo.txt-Format bearbeiten.

  DATEI, -todo-file DATEI diese Aufgabenlisten öffnen (auch --todo-file)
  -SCHLÜSSEL WERT         WERT für die Einstellung SCHLÜSSEL nur in diesem Lauf verwenden,
                          z. B. -showStatusBar NO
  --                      jedes weitere Argument als Dateinamen behandeln
  -h, --help              diese Hilfe anzeigen
  --version               die Version anzeigen
</translation>
    </message>
</context>
<context>
    <name>QuoPredicate</name>
    <message>
        <source>%1 at character %2</source>
        <translation>%1 bei Zeichen %2</translation>
    </message>
    <message>
        <source>end of text</source>
        <translation>Textende</translation>
    </message>
    <message>
        <source>only whole numbers are allowed</source>
        <translation>nur ganze Zahlen sind erlaubt</translation>
    </message>
    <message>
        <source>number out of range</source>
        <translation>Zahl außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>unterminated text constant</source>
        <translation>nicht abgeschlossene Textkonstante</translation>
    </message>
    <message>
        <source>unsupported format argument</source>
        <translation>nicht unterstütztes Formatargument</translation>
    </message>
    <message>
        <source>unterminated option bracket</source>
        <translation>nicht geschlossene Optionsklammer</translation>
    </message>
    <message>
        <source>unexpected character &quot;%1&quot;</source>
        <translation>unerwartetes Zeichen „%1“</translation>
    </message>
    <message>
        <source>expected a condition, found the end of the text</source>
        <translation>Bedingung erwartet, aber Textende gefunden</translation>
    </message>
    <message>
        <source>expected a field name</source>
        <translation>Feldname erwartet</translation>
    </message>
    <message>
        <source>unknown field &quot;%1&quot;</source>
        <translation>unbekanntes Feld „%1“</translation>
    </message>
    <message>
        <source>expected an operator after &quot;%1&quot;</source>
        <translation>Operator nach „%1“ erwartet</translation>
    </message>
    <message>
        <source>unknown option &quot;%1&quot;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no date of the form yyyy-MM-dd</source>
        <translation>„%1“ ist kein Datum der Form yyyy-MM-dd</translation>
    </message>
    <message>
        <source>no value given for %d</source>
        <translation>kein Wert für %d angegeben</translation>
    </message>
    <message>
        <source>expected a value, found the end of the text</source>
        <translation>Wert erwartet, aber Textende gefunden</translation>
    </message>
    <message>
        <source>expected a date text or a number</source>
        <translation>Datumstext oder Zahl erwartet</translation>
    </message>
    <message>
        <source>the filter is nested more than %1 levels deep</source>
        <translation>der Filter ist mehr als %1 Ebenen tief verschachtelt</translation>
    </message>
</context>
<context>
    <name>QuoPreferencesWindow</name>
    <message>
        <source>Tasks due today</source>
        <translation>Heute fällige Aufgaben</translation>
    </message>
    <message>
        <source>Overdue tasks</source>
        <translation>Überfällige Aufgaben</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>Contexts</source>
        <translation>Kontexte</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Due dates</source>
        <translation>Fälligkeitsdaten</translation>
    </message>
    <message>
        <source>Threshold dates</source>
        <translation>Startdaten</translation>
    </message>
    <message>
        <source>Creation dates</source>
        <translation>Erstellungsdaten</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Files and Archive</source>
        <translation>Dateien und Archiv</translation>
    </message>
    <message>
        <source>Display and Colours</source>
        <translation>Anzeige und Farben</translation>
    </message>
    <message>
        <source>Filtering</source>
        <translation>Filtern</translation>
    </message>
    <message>
        <source>Status Bar</source>
        <translation>Statusleiste</translation>
    </message>
    <message>
        <source>Reset All Preferences</source>
        <translation>Alle Einstellungen zurücksetzen</translation>
    </message>
    <message>
        <source>Return every preference to its default. Filter presets and the task list font are kept.</source>
        <translation>Setzt jede Einstellung auf ihren Standardwert zurück. Filtervorgaben und die Schrift der Aufgabenliste bleiben erhalten.</translation>
    </message>
    <message>
        <source>New tasks</source>
        <translation>Neue Aufgaben</translation>
    </message>
    <message>
        <source>Prepend today&apos;s date to new tasks</source>
        <translation>Neuen Aufgaben das heutige Datum voranstellen</translation>
    </message>
    <message>
        <source>Move to the task list after adding a task</source>
        <translation>Nach dem Hinzufügen einer Aufgabe zur Aufgabenliste wechseln</translation>
    </message>
    <message>
        <source>Editing</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Escape cancels all text changes in a field</source>
        <translation>Escape verwirft alle Textänderungen in einem Feld</translation>
    </message>
    <message>
        <source>Levels of undo:</source>
        <translation>Rückgängig-Schritte:</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Unbegrenzt</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Sort new windows by:</source>
        <translation>Neue Fenster sortieren nach:</translation>
    </message>
    <message>
        <source>Quit when the last window is closed</source>
        <translation>Beenden, wenn das letzte Fenster geschlossen wird</translation>
    </message>
    <message>
        <source>Default task list</source>
        <translation>Standard-Aufgabenliste</translation>
    </message>
    <message>
        <source>Open the default todo.txt file at start-up</source>
        <translation>Beim Start die Standard-todo.txt-Datei öffnen</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Auswählen …</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archiv</translation>
    </message>
    <message>
        <source>Archive tasks when they are completed</source>
        <translation>Aufgaben archivieren, sobald sie erledigt sind</translation>
    </message>
    <message>
        <source>Allow undo of the archive command</source>
        <translation>Rückgängigmachen des Archivierens erlauben</translation>
    </message>
    <message>
        <source>Task list font</source>
        <translation>Schrift der Aufgabenliste</translation>
    </message>
    <message>
        <source>Use a custom font for the task list</source>
        <translation>Eigene Schrift für die Aufgabenliste verwenden</translation>
    </message>
    <message>
        <source>Choose Font…</source>
        <translation>Schrift auswählen …</translation>
    </message>
    <message>
        <source>Colours</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Highlight projects, contexts, tags and dates</source>
        <translation>Projekte, Kontexte, Tags und Daten hervorheben</translation>
    </message>
    <message>
        <source>Ticked items use the chosen colour; the others keep the built-in colour. Choosing a colour ticks its item.</source>
        <translation>Angehakte Einträge verwenden die gewählte Farbe, die übrigen die eingebaute. Das Wählen einer Farbe hakt ihren Eintrag an.</translation>
    </message>
    <message>
        <source>Hide tasks in every filter</source>
        <translation>Aufgaben in jedem Filter ausblenden</translation>
    </message>
    <message>
        <source>Hide future tasks (threshold date after today)</source>
        <translation>Künftige Aufgaben ausblenden (Startdatum nach heute)</translation>
    </message>
    <message>
        <source>Hide hidden tasks (marked h:1)</source>
        <translation>Verborgene Aufgaben ausblenden (markiert mit h:1)</translation>
    </message>
    <message>
        <source>These apply on top of the filter preset chosen in each window, and also when no preset is chosen.</source>
        <translation>Dies gilt zusätzlich zur Filtervorgabe jedes Fensters, auch wenn keine Vorgabe gewählt ist.</translation>
    </message>
    <message>
        <source>Show the status bar in new windows</source>
        <translation>Statusleiste in neuen Fenstern anzeigen</translation>
    </message>
    <message>
        <source>Status bar format</source>
        <translation>Format der Statusleiste</translation>
    </message>
    <message>
        <source>Tags:</source>
        <translation>Tags:</translation>
    </message>
    <message>
        <source>Insert Tag</source>
        <translation>Tag einfügen</translation>
    </message>
    <message>
        <source>Reset to Default…</source>
        <translation>Auf Standard zurücksetzen …</translation>
    </message>
    <message>
        <source>Double-click a tag to insert it at the cursor.</source>
        <translation>Doppelklicken Sie auf ein Tag, um es an der Schreibmarke einzufügen.</translation>
    </message>
    <message>
        <source>None chosen</source>
        <translation>Keine gewählt</translation>
    </message>
    <message>
        <source>Choose the colour of %1</source>
        <translation>Farbe für %1 wählen</translation>
    </message>
    <message>
        <source>Choose Archive File</source>
        <translation>Archivdatei auswählen</translation>
    </message>
    <message>
        <source>Choose todo.txt File</source>
        <translation>todo.txt-Datei auswählen</translation>
    </message>
    <message>
        <source>Reset status bar format to default?</source>
        <translation>Format der Statusleiste auf den Standard zurücksetzen?</translation>
    </message>
    <message>
        <source>Are you sure you want to do this? You will lose all status bar customizations.</source>
        <translation>Möchten Sie das wirklich tun? Alle Anpassungen der Statusleiste gehen verloren.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Reset all preferences to their defaults?</source>
        <translation>Alle Einstellungen auf ihre Standardwerte zurücksetzen?</translation>
    </message>
    <message>
        <source>The archive file, colours, font, hide options and every other preference return to their defaults. Filter presets are kept.</source>
        <translation>Archivdatei, Farben, Schrift, Ausblendoptionen und alle anderen Einstellungen erhalten wieder ihre Standardwerte. Die Filtervorgaben bleiben erhalten.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Reminders</source>
        <translation>Erinnerungen</translation>
    </message>
    <message>
        <source>Show a desktop notification of tasks due today and overdue</source>
        <translation>Heute fällige und überfällige Aufgaben als Desktop-Benachrichtigung melden</translation>
    </message>
    <message>
        <source>At start, when the day changes, and daily at:</source>
        <translation>Beim Start, beim Tageswechsel und täglich um:</translation>
    </message>
</context>
<context>
    <name>QuoPromptSheet</name>
    <message>
        <source>Find:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Ersetzen durch:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>QuoRuleEditor</name>
    <message>
        <source>This rule cannot be shown with the rule controls. It is kept exactly as stored; remove it to replace it.</source>
        <translation>Diese Regel lässt sich mit den Regelelementen nicht darstellen. Sie bleibt genau so erhalten, wie sie gespeichert ist; entfernen Sie sie, um sie zu ersetzen.</translation>
    </message>
    <message>
        <source>read-only</source>
        <translation>schreibgeschützt</translation>
    </message>
    <message>
        <source>is on or before</source>
        <translation>ist am oder vor</translation>
    </message>
    <message>
        <source>threshold before today</source>
        <translation>Start vor heute</translation>
    </message>
    <message>
        <source>Remove this rule</source>
        <translation>Diese Regel entfernen</translation>
    </message>
    <message>
        <source>Add a rule to this group</source>
        <translation>Dieser Gruppe eine Regel hinzufügen</translation>
    </message>
    <message>
        <source>Add a rule after this one</source>
        <translation>Nach dieser Regel eine Regel hinzufügen</translation>
    </message>
    <message>
        <source>Add Rule</source>
        <translation>Regel hinzufügen</translation>
    </message>
    <message>
        <source>Add Group of Rules</source>
        <translation>Regelgruppe hinzufügen</translation>
    </message>
</context>
<context>
    <name>QuoRuleRows</name>
    <message>
        <source>is</source>
        <translation>ist</translation>
    </message>
    <message>
        <source>completed menu</source>
        <translation>Menü Erledigt</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>erledigt</translation>
    </message>
    <message>
        <source>hidden</source>
        <translation>verborgen</translation>
    </message>
    <message>
        <source>Yes/No</source>
        <translation>Ja/Nein</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Any</source>
        <translation>Eine</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>of the following are true</source>
        <translation>der folgenden Bedingungen treffen zu</translation>
    </message>
    <message>
        <source>date field menu</source>
        <translation>Menü Datumsfeld</translation>
    </message>
    <message>
        <source>due date</source>
        <translation>Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>threshold date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>creation date</source>
        <translation>Erstellungsdatum</translation>
    </message>
    <message>
        <source>completion date</source>
        <translation>Erledigungsdatum</translation>
    </message>
    <message>
        <source>is not</source>
        <translation>ist nicht</translation>
    </message>
    <message>
        <source>is before</source>
        <translation>ist vor</translation>
    </message>
    <message>
        <source>is on or before</source>
        <translation>ist am oder vor</translation>
    </message>
    <message>
        <source>is after</source>
        <translation>ist nach</translation>
    </message>
    <message>
        <source>is on or after</source>
        <translation>ist am oder nach</translation>
    </message>
    <message>
        <source>due state menu</source>
        <translation>Menü Fälligkeit</translation>
    </message>
    <message>
        <source>due state</source>
        <translation>Fälligkeit</translation>
    </message>
    <message>
        <source>Due State</source>
        <translation>Fälligkeit</translation>
    </message>
    <message>
        <source>due today</source>
        <translation>heute fällig</translation>
    </message>
    <message>
        <source>overdue</source>
        <translation>überfällig</translation>
    </message>
    <message>
        <source>not due</source>
        <translation>nicht fällig</translation>
    </message>
    <message>
        <source>no due date</source>
        <translation>kein Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>hidden menu</source>
        <translation>Menü Verborgen</translation>
    </message>
    <message>
        <source>text field menu</source>
        <translation>Menü Textfeld</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>contexts</source>
        <translation>Kontexte</translation>
    </message>
    <message>
        <source>priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>enthält</translation>
    </message>
    <message>
        <source>does not contain</source>
        <translation>enthält nicht</translation>
    </message>
    <message>
        <source>begins with</source>
        <translation>beginnt mit</translation>
    </message>
    <message>
        <source>ends with</source>
        <translation>endet mit</translation>
    </message>
    <message>
        <source>threshold state menu</source>
        <translation>Menü Startzustand</translation>
    </message>
    <message>
        <source>threshold state</source>
        <translation>Startzustand</translation>
    </message>
    <message>
        <source>Threshold State</source>
        <translation>Startzustand</translation>
    </message>
    <message>
        <source>no threshold date</source>
        <translation>kein Startdatum</translation>
    </message>
    <message>
        <source>threshold before today</source>
        <translation>Start vor heute</translation>
    </message>
    <message>
        <source>threshold is today</source>
        <translation>Start ist heute</translation>
    </message>
    <message>
        <source>threshold after today</source>
        <translation>Start nach heute</translation>
    </message>
</context>
<context>
    <name>QuoStartWindow</name>
    <message>
        <source>Task lists in the todo.txt format</source>
        <translation>Aufgabenlisten im todo.txt-Format</translation>
    </message>
    <message>
        <source>Recent files</source>
        <translation>Zuletzt geöffnete Dateien</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>Ö&amp;ffnen …</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>No recent files</source>
        <translation>Keine zuletzt geöffneten Dateien</translation>
    </message>
</context>
<context>
    <name>QuoStatistics</name>
    <message>
        <source>The archive %1 could not be read (%2): completed tasks are counted from the task list alone.</source>
        <translation>Das Archiv %1 konnte nicht gelesen werden (%2): Erledigte Aufgaben werden nur aus der Aufgabenliste gezählt.</translation>
    </message>
    <message>
        <source>The task list has no archive: completed tasks are counted from the task list alone.</source>
        <translation>Die Aufgabenliste hat kein Archiv: Erledigte Aufgaben werden nur aus der Aufgabenliste gezählt.</translation>
    </message>
    <message>
        <source>There is no archive %1 yet: completed tasks are counted from the task list alone.</source>
        <translation>Das Archiv %1 gibt es noch nicht: Erledigte Aufgaben werden nur aus der Aufgabenliste gezählt.</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is larger than %1 MB</source>
        <translation>es ist größer als %1 MB</translation>
    </message>
    <message>
        <source>it is not UTF-8 text</source>
        <translation>es ist kein UTF-8-Text</translation>
    </message>
</context>
<context>
    <name>QuoStatisticsWindow</name>
    <message>
        <source>Statistics of %1</source>
        <translation>Statistik von %1</translation>
    </message>
    <message>
        <source>Completed and created per week</source>
        <translation>Erledigt und erstellt pro Woche</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Erledigt</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>Open tasks</source>
        <translation>Offene Aufgaben</translation>
    </message>
    <message>
        <source>Priorities of open tasks</source>
        <translation>Prioritäten offener Aufgaben</translation>
    </message>
    <message>
        <source>No open task has a project</source>
        <translation>Keine offene Aufgabe hat ein Projekt</translation>
    </message>
    <message>
        <source>Open tasks by project (%1 of %2)</source>
        <translation>Offene Aufgaben nach Projekt (%1 von %2)</translation>
    </message>
    <message>
        <source>No open task has a context</source>
        <translation>Keine offene Aufgabe hat einen Kontext</translation>
    </message>
    <message>
        <source>Open tasks by context (%1 of %2)</source>
        <translation>Offene Aufgaben nach Kontext (%1 von %2)</translation>
    </message>
    <message>
        <source>Open tasks: %1</source>
        <translation>Offene Aufgaben: %1</translation>
    </message>
    <message>
        <source>Overdue: %1</source>
        <translation>Überfällig: %1</translation>
    </message>
    <message>
        <source>Due today: %1</source>
        <translation>Heute fällig: %1</translation>
    </message>
    <message>
        <source>Weeks start on %1.</source>
        <translation>Wochen beginnen am %1.</translation>
    </message>
    <message>
        <source>Tasks without creation date, not counted as created: %1.</source>
        <translation>Aufgaben ohne Erstellungsdatum, nicht als erstellt gezählt: %1.</translation>
    </message>
    <message>
        <source>d MMM</source>
        <comment>the date format of a week&apos;s first day under its bars</comment>
        <translation>d. MMM</translation>
    </message>
    <message>
        <source>Completed (%1)</source>
        <translation>Erledigt (%1)</translation>
    </message>
    <message>
        <source>Created (%1)</source>
        <translation>Erstellt (%1)</translation>
    </message>
    <message>
        <source>No open tasks</source>
        <translation>Keine offenen Aufgaben</translation>
    </message>
    <message>
        <source>None</source>
        <comment>the open tasks without priority, in the legend of the priorities</comment>
        <translation>Keine</translation>
    </message>
</context>
<context>
    <name>QuoTaskAccessibleText</name>
    <message>
        <source>blank line</source>
        <translation>leere Zeile</translation>
    </message>
    <message>
        <source>completed</source>
        <translation>erledigt</translation>
    </message>
    <message>
        <source>overdue</source>
        <translation>überfällig</translation>
    </message>
    <message>
        <source>due today</source>
        <translation>heute fällig</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>A task line and its state, as a screen reader reads a row: &quot;Call mom, overdue&quot;</extracomment>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>QuoTaskFile</name>
    <message>
        <source>%1 was changed by another program and is no longer UTF-8 text. It was not saved, so that change is not overwritten; your changes are kept in the window. Save them under another name, or restore the file as UTF-8 text.</source>
        <translation>%1 wurde von einem anderen Programm geändert und ist kein UTF-8-Text mehr. Die Datei wurde nicht gespeichert, damit diese Änderung nicht überschrieben wird; Ihre Änderungen bleiben im Fenster erhalten. Speichern Sie sie unter einem anderen Namen, oder stellen Sie die Datei als UTF-8-Text wieder her.</translation>
    </message>
    <message>
        <source>%1 kept being changed by another program while it was being saved. What that program wrote last may be missing from the file; the file as it was is kept in memory.</source>
        <translation>%1 wurde während des Speicherns immer wieder von einem anderen Programm geändert. Was dieses Programm zuletzt geschrieben hat, fehlt möglicherweise in der Datei; die Datei, wie sie war, bleibt im Speicher erhalten.</translation>
    </message>
    <message>
        <source>Your changes are kept; they are saved again at the next change.</source>
        <translation>Ihre Änderungen bleiben erhalten; sie werden bei der nächsten Änderung erneut gespeichert.</translation>
    </message>
    <message>
        <source>Nothing was changed.</source>
        <translation>Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>your changes are kept in the window.</source>
        <translation>Ihre Änderungen bleiben im Fenster erhalten.</translation>
    </message>
    <message>
        <source>nothing was changed.</source>
        <translation>es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>%1 was changed by another program and cannot be read back (%2). It was not saved, so that change is not overwritten; %3</source>
        <translation>%1 wurde von einem anderen Programm geändert und kann nicht zurückgelesen werden (%2). Die Datei wurde nicht gespeichert, damit diese Änderung nicht überschrieben wird; %3</translation>
    </message>
    <message>
        <source>%1 was changed by another program and is no longer UTF-8 text. It was not saved, so that change is not overwritten; nothing was changed. Restore the file as UTF-8 text.</source>
        <translation>%1 wurde von einem anderen Programm geändert und ist kein UTF-8-Text mehr. Die Datei wurde nicht gespeichert, damit diese Änderung nicht überschrieben wird; es wurde nichts geändert. Stellen Sie die Datei als UTF-8-Text wieder her.</translation>
    </message>
</context>
<context>
    <name>QuoTaskSorting</name>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Context</source>
        <translation>Kontext</translation>
    </message>
    <message>
        <source>Due Date</source>
        <translation>Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <translation>Erstellungsdatum</translation>
    </message>
    <message>
        <source>Completion Date</source>
        <translation>Erledigungsdatum</translation>
    </message>
    <message>
        <source>Threshold Date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>Alphabetical</source>
        <translation>Alphabetisch</translation>
    </message>
</context>
<context>
    <name>QuoTaskTableModel</name>
    <message>
        <source>Task</source>
        <translation>Aufgabe</translation>
    </message>
</context>
<context>
    <name>QuoTaskTableView</name>
    <message>
        <source>Ctrl+click to open %1</source>
        <translation>Strg+Klick öffnet %1</translation>
    </message>
</context>
<context>
    <name>QuoTasklistMetadataSheet</name>
    <message>
        <source>Task List Info</source>
        <translation>Informationen zur Aufgabenliste</translation>
    </message>
    <message>
        <source>All Tasks</source>
        <translation>Alle Aufgaben</translation>
    </message>
    <message>
        <source>Shown Tasks</source>
        <translation>Angezeigte Aufgaben</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Context</source>
        <translation>Kontext</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>Contexts</source>
        <translation>Kontexte</translation>
    </message>
    <message>
        <source>Priorities</source>
        <translation>Prioritäten</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Aufgaben</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Erledigt</translation>
    </message>
    <message>
        <source>Incomplete</source>
        <translation>Offen</translation>
    </message>
    <message>
        <source>Due Today</source>
        <translation>Heute fällig</translation>
    </message>
    <message>
        <source>Overdue</source>
        <translation>Überfällig</translation>
    </message>
    <message>
        <source>Not Due</source>
        <translation>Nicht fällig</translation>
    </message>
    <message>
        <source>No Due Date</source>
        <translation>Kein Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>Verborgen</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Shown</source>
        <translation>Angezeigt</translation>
    </message>
</context>
<context>
    <name>QuoTodoFileTypes</name>
    <message>
        <source>Task lists (.txt, .todo or no extension)</source>
        <translation>Aufgabenlisten (.txt, .todo oder ohne Endung)</translation>
    </message>
    <message>
        <source>%1 is not a task list name. Choose a name ending in .txt or .todo, or one without an extension.</source>
        <translation>%1 ist kein Name für eine Aufgabenliste. Wählen Sie einen Namen, der auf .txt oder .todo endet, oder einen ohne Endung.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist. Choose a file in an existing folder.</source>
        <translation>Der Ordner %1 existiert nicht. Wählen Sie eine Datei in einem vorhandenen Ordner.</translation>
    </message>
</context>
<context>
    <name>QuoUndoManager</name>
    <message>
        <source>Toggle Completion</source>
        <translation>Erledigt umschalten</translation>
    </message>
    <message>
        <source>Delete Tasks</source>
        <translation>Aufgaben löschen</translation>
    </message>
    <message>
        <source>Append Text</source>
        <translation>Text anhängen</translation>
    </message>
    <message>
        <source>Prepend Text</source>
        <translation>Text voranstellen</translation>
    </message>
    <message>
        <source>Replace Text</source>
        <translation>Text ersetzen</translation>
    </message>
    <message>
        <source>Set Priority</source>
        <translation>Priorität setzen</translation>
    </message>
    <message>
        <source>Increase Priority</source>
        <translation>Priorität erhöhen</translation>
    </message>
    <message>
        <source>Decrease Priority</source>
        <translation>Priorität senken</translation>
    </message>
    <message>
        <source>Remove Priority</source>
        <translation>Priorität entfernen</translation>
    </message>
    <message>
        <source>Set Due Date</source>
        <translation>Fälligkeitsdatum setzen</translation>
    </message>
    <message>
        <source>Increase Due Date</source>
        <translation>Fälligkeitsdatum später</translation>
    </message>
    <message>
        <source>Decrease Due Date</source>
        <translation>Fälligkeitsdatum früher</translation>
    </message>
    <message>
        <source>Remove Due Date</source>
        <translation>Fälligkeitsdatum entfernen</translation>
    </message>
    <message>
        <source>Postpone</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Set Threshold Date</source>
        <translation>Startdatum setzen</translation>
    </message>
    <message>
        <source>Increase Threshold Date</source>
        <translation>Startdatum später</translation>
    </message>
    <message>
        <source>Decrease Threshold Date</source>
        <translation>Startdatum früher</translation>
    </message>
    <message>
        <source>Remove Threshold Date</source>
        <translation>Startdatum entfernen</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>Neue Aufgabe hinzufügen</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Drag and Drop</source>
        <translation>Ziehen und Ablegen</translation>
    </message>
    <message>
        <source>Edit Task</source>
        <translation>Aufgabe bearbeiten</translation>
    </message>
    <message>
        <source>Add Recurring Task</source>
        <translation>Wiederkehrende Aufgabe hinzufügen</translation>
    </message>
    <message>
        <source>Add Recurring Tasks</source>
        <translation>Wiederkehrende Aufgaben hinzufügen</translation>
    </message>
    <message>
        <source>Archive Tasks</source>
        <translation>Aufgaben archivieren</translation>
    </message>
    <message>
        <source>Remove Tasks From Archive</source>
        <translation>Aufgaben aus dem Archiv entfernen</translation>
    </message>
    <message>
        <source>Reload File</source>
        <translation>Datei neu laden</translation>
    </message>
    <message>
        <source>Restore Version</source>
        <translation>Version wiederherstellen</translation>
    </message>
</context>
<context>
    <name>QuoUserDefaults</name>
    <message>
        <source> A copy of the damaged file was kept as %1.</source>
        <translation> Eine Kopie der beschädigten Datei wurde als %1 aufbewahrt.</translation>
    </message>
    <message>
        <source>quo: the settings file %1 is damaged; settings that could not be read use their defaults.%2</source>
        <translation>quo: Die Einstellungsdatei %1 ist beschädigt; Einstellungen, die nicht gelesen werden konnten, haben ihren Standardwert.%2</translation>
    </message>
    <message>
        <source>quo: cannot read the settings file %1 (%2); using defaults.</source>
        <translation>quo: Die Einstellungsdatei %1 kann nicht gelesen werden (%2); es gelten die Standardwerte.</translation>
    </message>
    <message>
        <source>quo: could not save the settings to %1: %2. Check that the folder exists, is writable and the disk is not full.</source>
        <translation>quo: Die Einstellungen konnten nicht in %1 gespeichert werden: %2. Prüfen Sie, ob der Ordner existiert und beschreibbar ist und der Datenträger nicht voll ist.</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>Der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>quo: the %1 value of the setting &quot;%2&quot; cannot be read (&quot;%3&quot;); using its default instead.</source>
        <translation>quo: Der %1-Wert der Einstellung „%2“ kann nicht gelesen werden („%3“); stattdessen gilt der Standardwert.</translation>
    </message>
    <message>
        <source>quo: could not save the settings to %1: %2</source>
        <translation>quo: Die Einstellungen konnten nicht in %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>sie ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>it is not a regular file (a pipe, a device or a socket)</source>
        <translation>sie ist keine gewöhnliche Datei (eine Pipe, ein Gerät oder ein Socket)</translation>
    </message>
    <message>
        <source>it is larger than %1 MB, far more than settings take</source>
        <translation>sie ist größer als %1 MB, weit mehr als Einstellungen brauchen</translation>
    </message>
    <message>
        <source>quo: could not save the settings to %1: %2. Remove it or move it away, then save the settings again.</source>
        <translation>quo: Die Einstellungen konnten nicht in %1 gespeichert werden: %2. Entfernen oder verschieben Sie es und speichern Sie die Einstellungen dann erneut.</translation>
    </message>
</context>
<context>
    <name>RelativeDates</name>
    <message>
        <source>today</source>
        <translation>heute</translation>
    </message>
    <message>
        <source>tomorrow</source>
        <translation>morgen</translation>
    </message>
    <message>
        <source>yesterday</source>
        <translation>gestern</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>So</translation>
    </message>
</context>
</TS>
