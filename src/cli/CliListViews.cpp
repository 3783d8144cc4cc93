// SPDX-License-Identifier: MIT
// quo-cli status, preset and config, and the view options of ls.

#include "cli/CliListViews.h"

#include "cli/CliCommands.h"
#include "cli/CliSupport.h"

#include "core/app/QuoDefaultsTable.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoArrayController.h"
#include "core/document/QuoDocument.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "core/listviews/QuoTaskFiltering.h"
#include "core/listviews/QuoTaskSorting.h"

#include <optional>

namespace {

// Turns --sort, --preset and --search into a filtered and sorted set of tasks, and runs the
// status, preset and config commands. viewFor() resolves the options and the stored sort type into
// a CliView; quoCliArrangedTasks() applies it to a document, quoCliShownTasks() to a plain list.
// Options should pass quoCliCheckViewOptions() first, because viewFor() silently takes 0 for a
// value it cannot read. Changes to settings end in saveSettings(), and a failed save becomes the
// file error exit code.
const QString kSort = QStringLiteral("--sort");
const QString kPreset = QStringLiteral("--preset");
const QString kSearch = QStringLiteral("--search");
const QString kFormat = QStringLiteral("--format");

// Gives null both for text that is no number and for numbers above 9. Zero is not refused here,
// since --preset may use it; quoCliPreset() rejects it on its own.
std::optional<quint64> presetFromText(const QString &text)
{
    const std::optional<quint64> n = QuoCli::parseTaskNumber(text);
    if (!n || *n > 9)
        return std::nullopt;
    return n;
}

void print(const QuoCliContext &context, const QString &text)
{
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), context.out);
}

bool saveSettings(const QuoCliContext &context)
{
    QString error;
    if (context.settings->sync(&error))
        return true;
    // A leading "quo: " (five characters) is cut off, so that the message does not name the
    // program twice.
    QuoCli::failPlain(context, error.startsWith(QLatin1String("quo: ")) ? error.mid(5) : error);
    // Reported here, and the command fails: the exit must not try the same save again.
    context.settings->discardPendingChanges();
    return false;
}

// The two font keys are accepted by name as well as by table entry, so a key that passes may still
// have no entry; quoCliConfig() allows for that.
bool isSettingKey(const QString &key)
{
    return QuoDefaultsTable::entry(key) || key == u"userFontFamily" || key == u"userFontPointSize";
}

} // namespace

bool quoCliCheckViewOptions(const QMap<QString, QString> &values, QString *error)
{
    // An option that was not given passes the check; only a value that is present and unreadable
    // fills in the error.
    if (values.contains(kSort) && !QuoTaskSorting::sortTypeFromText(values.value(kSort))) {
        *error = QuoCliText::tr("unknown sort type \"%1\" (0 to 8, or File, Priority, Project, Context, Due Date, "
                                "Creation Date, Completion Date, Threshold Date, Alphabetical)")
                     .arg(values.value(kSort));
        return false;
    }
    if (values.contains(kPreset) && !presetFromText(values.value(kPreset))) {
        *error = QuoCliText::tr("the filter preset must be a number from 0 to 9, not \"%1\"").arg(values.value(kPreset));
        return false;
    }
    return true;
}

namespace {

// The view the options ask for (see quoCliArrangedTasks()).
struct CliView {
    quint64 sortType = 0;   // as given or stored; above 8 orders as 0
    quint64 preset = 0;
    QuoPredicatePtr search;
    QuoPredicatePtr filter;   // the preset combined with the search; null shows every task
};

CliView viewFor(QuoSettings &settings, const QMap<QString, QString> &values, const QuoPredicatePtr &terms = nullptr)
{
    CliView view;
    if (values.contains(kSort)) {
        view.sortType = QuoTaskSorting::sortTypeFromText(values.value(kSort)).value_or(0);
    } else {
        // A negative stored value becomes 0 before the cast, as -1 would otherwise turn into a
        // huge unsigned number.
        const qint64 stored = settings.integerForKey(QStringLiteral("taskListSortType"));
        view.sortType = stored < 0 ? 0 : quint64(stored);
    }
    // Without --preset the view uses preset 0, unlike the sort type, which falls back to the
    // stored setting.
    view.preset = values.contains(kPreset) ? presetFromText(values.value(kPreset)).value_or(0) : 0;
    view.search = QuoTaskFiltering::searchPredicate(values.value(kSearch));
    // Terms narrow the search: a task must match both when both are given. Either may be null, so
    // they are combined only when there are two.
    if (terms)
        view.search = view.search ? QuoPredicate::allOf({view.search, terms}) : terms;
    // Preset 0 goes through the lookup as well, because the hide options can filter tasks even
    // when no preset is chosen.
    view.filter = QuoDocument::combineFilterPresetPredicate(
        QuoFilterPredicates(settings).getFilterPredicateFromPresetNumber(view.preset), view.search);
    return view;
}

} // namespace

QList<QuoTaskPtr> quoCliArrangedTasks(QuoDocument &document, const QMap<QString, QString> &values)
{
    const CliView view = viewFor(document.settings(), values);
    // What changeActiveFilterPredicateToPreset() and sortTaskList() do, minus the settings they write.
    document.setActiveSortType(view.sortType);
    document.setActiveFilterPredicateNumber(view.preset);
    document.setSearchFieldPredicate(view.search);
    QuoArrayController *controller = document.arrayController();
    // The document keeps the sort type as given or stored, while the controller gets one it can
    // order by: a stored 12 stays 12 above and sorts as 0 here.
    controller->setFilterPredicateAndSortType(view.filter, view.sortType > 8 ? 0 : int(view.sortType));
    return controller->arrangedObjects();
}

QList<QuoTaskPtr> quoCliShownTasks(QuoSettings &settings, const QList<QuoTaskPtr> &all, const QMap<QString, QString> &values,
                                   const QuoPredicatePtr &terms, std::optional<quint64> forcedSortType)
{
    const CliView view = viewFor(settings, values, terms);
    // A sort type forced by the caller wins over both --sort and the stored setting.
    const quint64 chosen = forcedSortType.value_or(view.sortType);
    const quint64 sortType = chosen > 8 ? 0 : chosen;
    // An all-of without conditions (no preset, both hide options off) holds for every task.
    const QuoPredicate *filter = view.filter.get();
    if (filter && filter->kind() == QuoPredicate::Kind::AllOf && filter->children().isEmpty())
        filter = nullptr;
    // File order of a list in file order (as read) is the list itself.
    if (!filter && sortType == 0) {
        // One pass over neighbouring ids decides whether sorting can be skipped. It stops at the
        // first pair out of order, such as 5 before 3, and then falls through to the sort; an
        // empty list or a single task counts as ordered.
        bool inOrder = true;
        for (qsizetype i = 1; i < all.size() && inOrder; ++i)
            inOrder = all[i - 1]->taskId() <= all[i]->taskId();
        if (inOrder)
            return all;
    }
    QList<QuoTaskPtr> shown;
    if (filter) {
        for (const QuoTaskPtr &t : all) {
            if (filter->evaluate(*t))
                shown.append(t);
        }
    } else {
        // The copy shares its data with the caller's list until the sort changes it, so the
        // caller's order is preserved.
        shown = all;
    }
    QuoTaskSorter().sort(shown, sortType);
    return shown;
}

int quoCliStatus(QuoCliContext &context)
{
    const QMap<QString, QString> &values = context.values;
    QString error;
    if (!context.arguments.isEmpty())
        return QuoCli::usage(context, QuoCliText::tr("status: unknown argument %1").arg(context.arguments.first()));
    if (!quoCliCheckViewOptions(values, &error))
        return QuoCli::usage(context, QuoCliText::tr("status: %1").arg(error));
    QuoDocument document(*context.settings);
    if (const int rc = QuoCli::openDocument(context, document); rc != QuoCliOk)
        return rc;
    // Called for its effect on the document, not for the list it returns: the sort type, preset,
    // search and filter must be in place before the status values are read below.
    quoCliArrangedTasks(document, values);
    document.updateTaskListMetadata();
    // Tests for presence, not content, so an explicitly empty --format still replaces the stored
    // format.
    const QString format = values.contains(kFormat)
        ? values.value(kFormat)
        : context.settings->stringForKey(QStringLiteral("statusBarFormat"));
    print(context, QuoDocumentStatusBarText(document.statusBarValues(), format, *context.settings).statusBarText());
    return QuoCliOk;
}

int quoCliPreset(QuoCliContext &context)
{
    const QStringList &args = context.arguments;
    if (context.flags.contains(QStringLiteral("--reset"))) {
        if (!args.isEmpty())
            return QuoCli::usage(context, QuoCliText::tr("preset: --reset takes no other argument"));
        QuoFilterPredicates(*context.settings).resetAllFilterPredicates();
        return saveSettings(context) ? QuoCliOk : QuoCliFileError;
    }
    if (args.isEmpty() || args.size() > 2)
        return QuoCli::usage(context, QuoCliText::tr("preset: give a preset number, optionally with a filter text, or --reset"));
    const std::optional<quint64> number = presetFromText(args[0]);
    // 0 is valid for --preset but names no stored filter, so there is nothing to show or change
    // under it.
    if (!number || *number == 0)
        return QuoCli::usage(context, QuoCliText::tr("preset: the preset number must be 1 to 9, not \"%1\"").arg(args[0]));
    if (args.size() == 1) {
        // The key is dereferenced without a check, which relies on the number being 1 to 9 at this
        // point.
        const QString key = *QuoFilterPredicates::keyFromPresetNumber(*number);
        print(context, QuoFilterPredicates(*context.settings).getFilterPredicateFromUserDefaultsKey(key)->canonicalText());
        return QuoCliOk;
    }
    // The filter has to arrive as a single argument, since more than two are refused above. It is
    // parsed before anything is set, so a bad filter leaves the preset as it was.
    const QuoPredicateParseResult parsed = QuoPredicate::parse(args[1]);
    if (!parsed.ok())
        return QuoCli::failPlain(context, QuoCliText::tr("preset %1: cannot read the filter: %2").arg(*number).arg(parsed.error));
    QuoFilterPredicates(*context.settings).setFilterPredicateToPresetNumber(parsed.predicate, *number);
    if (!saveSettings(context))
        return QuoCliFileError;
    print(context, parsed.predicate->canonicalText());
    return QuoCliOk;
}

int quoCliConfig(QuoCliContext &context)
{
    const QStringList &args = context.arguments;
    QuoUserDefaults &defaults = (*context.settings);
    if (context.flags.contains(QStringLiteral("--reset"))) {
        if (!args.isEmpty())
            return QuoCli::usage(context, QuoCliText::tr("config: --reset takes no other argument"));
        defaults.resetUserDefaults();
        return saveSettings(context) ? QuoCliOk : QuoCliFileError;
    }
    if (args.isEmpty() || args.size() > 2)
        return QuoCli::usage(context, QuoCliText::tr("config: give a setting name, optionally with a value, or --reset"));
    const QString &key = args[0];
    // Unknown names are refused for reading and writing alike, so a mistyped key is never stored
    // as a new setting.
    if (!isSettingKey(key))
        return QuoCli::failPlain(context, QuoCliText::tr("unknown setting \"%1\"").arg(key));
    const QuoDefaultEntry *entry = QuoDefaultsTable::entry(key);
    if (args.size() == 1) {
        print(context, defaults.stringForKey(key));
        return QuoCliOk;
    }
    const QString &value = args[1];
    // Each case below returns through this on bad input, which skips the save at the end and
    // leaves the setting unchanged.
    auto invalid = [&](const QString &expected) {
        return QuoCli::failPlain(context, QuoCliText::tr("invalid value \"%1\" for %2: %3").arg(value, key, expected));
    };
    // A key without a table entry can only be one of the two font keys that isSettingKey() lets
    // through, and those are handled as text.
    const QuoSettingType type = entry ? entry->type : QuoSettingType::Text;
    switch (type) {
    case QuoSettingType::Boolean: {
        // Case and surrounding blanks do not matter: " YES " becomes "yes" and is stored as true.
        const QString v = value.trimmed().toLower();
        if (v == u"true" || v == u"yes" || v == u"on" || v == u"1")
            defaults.setBool(true, key);
        else if (v == u"false" || v == u"no" || v == u"off" || v == u"0")
            defaults.setBool(false, key);
        else
            return invalid(QuoCliText::tr("expected true or false"));
        break;
    }
    case QuoSettingType::Integer: {
        bool ok = false;
        // The whole trimmed text must be a number, so "12px" and an empty value are refused. No
        // range is checked, which leaves it to the readers of a setting to bound it, as viewFor()
        // does for a negative sort type.
        const qint64 n = value.trimmed().toLongLong(&ok);
        if (!ok)
            return invalid(QuoCliText::tr("expected a whole number"));
        defaults.setInteger(n, key);
        break;
    }
    case QuoSettingType::Color: {
        const std::optional<QuoColor> c = QuoColor::fromText(value);
        if (!c)
            return invalid(QuoCliText::tr("expected a colour written #rrggbb or #rrggbbaa"));
        defaults.setColor(*c, key);
        break;
    }
    case QuoSettingType::Filter: {
        const QuoPredicateParseResult parsed = QuoPredicate::parse(value);
        if (!parsed.ok())
            return invalid(parsed.error);
        // The parsed predicate is stored, not the typed text, through the same class that the
        // preset command uses.
        QuoFilterPredicates(*context.settings).setFilterPredicate(parsed.predicate, key);
        break;
    }
    case QuoSettingType::Text:
        // Text is kept exactly as given, blanks included; an empty value is stored too.
        defaults.setObject(value, key);
        break;
    }
    // Reached only after a case has set a value, so there is one save for all types.
    return saveSettings(context) ? QuoCliOk : QuoCliFileError;
}
