// SPDX-License-Identifier: MIT
// quo-cli status, preset and config.

#include "cli/CliCommands.h"
#include "cli/CliSupport.h"
#include "cli/CliView.h"

#include "core/app/QuoDefaultsTable.h"
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoDocument.h"
#include "core/filters/QuoFilterPredicates.h"
#include "core/listviews/QuoDocumentStatusBarText.h"
#include "core/listviews/QuoListViewEngine.h"
#include "core/model/QuoTaskList.h"

#include <optional>

namespace {

const QString kFormat = QStringLiteral("--format");

// Writes the text and one line feed as UTF-8, by byte count and not up to a terminator.
void print(const QuoCliContext &context, const QString &text)
{
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), context.out);
}

// The commands below change settings first and then call this to store them. On false the error
// has been reported already, so callers only return QuoCliFileError.
bool saveSettings(const QuoCliContext &context)
{
    QString error;
    if (context.settings->sync(&error))
        return true;
    // Drops a leading "quo: ", which is five characters, so that "quo: cannot write" is reported
    // as "cannot write". Other errors are passed on whole.
    QuoCli::failPlain(context, error.startsWith(QLatin1String("quo: ")) ? error.mid(5) : error);
    // Reported here, and the command fails: the exit must not try the same save again.
    context.settings->discardPendingChanges();
    return false;
}

// The two font keys are accepted besides those of the defaults table. quoCliConfig relies on this:
// a key that passes without a table entry is handled as text.
bool isSettingKey(const QString &key)
{
    return QuoDefaultsTable::entry(key) || key == u"userFontFamily" || key == u"userFontPointSize";
}

} // namespace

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
    // The counts of all tasks and of the shown ones, as a window with this view shows them.
    const QuoCliView view = quoCliViewFor(*context.settings, values);
    // The view is arranged on a list and an engine of this function's own, not through the
    // document's list view.
    QuoTaskList list;
    list.reset(document.taskList());
    QuoListViewEngine engine(QuoListViewEngine::Mode::OneTime);
    // Counting, predicate and sort type are set before arrange(), whose pass over the list yields
    // the two sets of counts read below.
    engine.setCounting(true);
    engine.setPredicate(view.predicate);
    engine.setSortType(view.sortType);
    engine.arrange(list);
    QuoStatusBarValues shown;
    // These point into the engine, so it must stay alive until the text has been made.
    shown.allTasks = &engine.allMetadata();
    shown.shownTasks = &engine.shownMetadata();
    shown.filterPreset = view.preset;
    shown.sortType = view.sortType;
    // Tests for presence, not for content: an empty --format is used as given and does not fall
    // back to the stored format.
    const QString format = values.contains(kFormat)
        ? values.value(kFormat)
        : context.settings->stringForKey(QStringLiteral("statusBarFormat"));
    print(context, QuoDocumentStatusBarText(shown, format, *context.settings).statusBarText());
    return QuoCliOk;
}

// With --reset it restores the presets, with a number it prints that preset's filter, and with a
// number and a text it stores the filter.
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
    const std::optional<quint64> number = quoCliPresetFromText(args[0]);
    // Zero is the value --preset falls back to in a listing, but here it is refused, since it
    // names no filter to show or replace.
    if (!number || *number == 0)
        return QuoCli::usage(context, QuoCliText::tr("preset: the preset number must be 1 to 9, not \"%1\"").arg(args[0]));
    if (args.size() == 1) {
        // The key is dereferenced untested; this rests on the number having passed the test above.
        const QString key = *QuoFilterPredicates::keyFromPresetNumber(*number);
        print(context, QuoFilterPredicates(*context.settings).getFilterPredicateFromUserDefaultsKey(key)->canonicalText());
        return QuoCliOk;
    }
    // Parsed before anything is stored, so an unreadable filter leaves the preset as it was.
    const QuoPredicateParseResult parsed = QuoPredicate::parse(args[1]);
    if (!parsed.ok())
        return QuoCli::failPlain(context, QuoCliText::tr("preset %1: cannot read the filter: %2").arg(*number).arg(parsed.error));
    QuoFilterPredicates(*context.settings).setFilterPredicateToPresetNumber(parsed.predicate, *number);
    if (!saveSettings(context))
        return QuoCliFileError;
    // Printed only after the save succeeded. It is the filter's canonical form, which can be
    // spelled differently from the argument.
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
    if (!isSettingKey(key))
        return QuoCli::failPlain(context, QuoCliText::tr("unknown setting \"%1\"").arg(key));
    // Null for the font keys that isSettingKey lets through besides the table.
    const QuoDefaultEntry *entry = QuoDefaultsTable::entry(key);
    if (args.size() == 1) {
        print(context, defaults.stringForKey(key));
        return QuoCliOk;
    }
    const QString &value = args[1];
    // Each use returns before a setter has been called, so a refused value leaves no pending
    // change and nothing is saved.
    auto invalid = [&](const QString &expected) {
        return QuoCli::failPlain(context, QuoCliText::tr("invalid value \"%1\" for %2: %3").arg(value, key, expected));
    };
    const QuoSettingType type = entry ? entry->type : QuoSettingType::Text;
    switch (type) {
    case QuoSettingType::Boolean: {
        // Outer white space and case do not matter: " Yes " is read as true.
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
        // The whole text must be a decimal number that fits 64 signed bits. "12abc", an empty
        // value and 9223372036854775808, one above the largest, all clear `ok`.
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
        // Stores the parsed predicate, not the text as typed.
        QuoFilterPredicates(*context.settings).setFilterPredicate(parsed.predicate, key);
        break;
    }
    // Stored exactly as given, spaces included. A value for userFontPointSize comes here too and
    // is not checked as a number.
    case QuoSettingType::Text:
        defaults.setObject(value, key);
        break;
    }
    // Reached only after one of the setters above has run, since the refusals return earlier.
    return saveSettings(context) ? QuoCliOk : QuoCliFileError;
}
