// SPDX-License-Identifier: MIT
#include "core/app/QuoUserDefaults.h"

#include "core/app/QuoDefaultsTable.h"
#include "core/document/QuoFileLock.h"
#include "core/document/QuoTestPause.h"
#include "core/filters/QuoPredicate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the user's settings as text in an INI file and answers reads from three layers: launch
// arguments first, then stored values, then the defaults table. Value setters end in storeText(),
// which changes m_stored at once, notes the change in m_pending and asks for a delayed save;
// sync() then merges the pending keys into the file as it is at that moment, under a lock. Both
// load() and sync() read through readSettingsFile() and parseFile(), and hand a damaged file to
// handleDamagedFile(). The bool, integer, string and color getters build on objectForKey(), which
// uses lookupText() to pick the layer.
const QString kFontFamilyKey = QStringLiteral("userFontFamily");
const QString kFontSizeKey = QStringLiteral("userFontPointSize");

QuoUserDefaults *g_instance = nullptr;
QString g_configHomeOverride;

// A settings file is a few kilobytes; anything far larger is not one, and reading it whole
// would only cost memory.
constexpr qint64 kMaxSettingsFileBytes = qint64(16) << 20;

} // namespace

// Reads the whole file into `bytes` and tells four outcomes apart: Read, Missing (`why` is left
// alone), Unreadable (a system error) and NotASettingsFile (the wrong kind, or too large). The
// difference matters to sync(), which refuses to replace a NotASettingsFile but goes on after
// Missing. For every outcome except Read, `bytes` ends up empty.
QuoUserDefaults::FileRead QuoUserDefaults::readSettingsFile(const QString &path, QByteArray *bytes, QString *why)
{
    bytes->clear();
    const QByteArray name = QFile::encodeName(path);
    const auto failed = [&](const QString &reason, FileRead kind = FileRead::Unreadable) {
        bytes->clear();
        *why = reason;
        return kind;
    };
    const auto kindOf = [](mode_t mode) {
        if (S_ISDIR(mode))
            return QCoreApplication::translate("QuoUserDefaults", "it is a folder, not a file");
        return QCoreApplication::translate("QuoUserDefaults", "it is not a regular file (a pipe, a device or a socket)");
    };
    // Checked before opening, so that no device is opened; then again on what was opened,
    // in case the name changed in between. O_NONBLOCK keeps a named pipe from hanging the open.
    struct stat st{};
    // stat() follows symbolic links, so a link to a regular file is accepted and a dangling one
    // counts as Missing.
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT ? FileRead::Missing : failed(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return failed(kindOf(st.st_mode), FileRead::NotASettingsFile);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? FileRead::Missing : failed(QString::fromLocal8Bit(std::strerror(errno)));
    const auto closer = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &st) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return failed(kindOf(st.st_mode), FileRead::NotASettingsFile);
    const QString tooLarge = QCoreApplication::translate("QuoUserDefaults", "it is larger than %1 MB, far more than settings take")
                                 .arg(kMaxSettingsFileBytes >> 20);
    if (st.st_size > kMaxSettingsFileBytes)
        return failed(tooLarge, FileRead::NotASettingsFile);
    // Read to the end (the file may have grown since fstat), but never past the limit.
    bytes->resize(qsizetype(st.st_size) + 1);
    // The buffer is one byte larger than the reported size, so the end of the file shows without
    // growing it: for 100 bytes it holds 101, the first read can return 100, and the next one,
    // asking for 1, returns 0.
    qsizetype got = 0;
    for (;;) {
        if (got == bytes->size()) {
            if (got > kMaxSettingsFileBytes)
                return failed(tooLarge, FileRead::NotASettingsFile);
            // Growth stops at one byte over the limit, which is enough to tell a file that is too
            // large from one of exactly the limit. A full buffer of 101 bytes grows to 4298.
            bytes->resize(std::min<qsizetype>(got * 2 + 4096, kMaxSettingsFileBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes->data() + got, size_t(bytes->size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        got += n;
    }
    if (got > kMaxSettingsFileBytes)
        return failed(tooLarge, FileRead::NotASettingsFile);
    bytes->truncate(got);
    return FileRead::Read;
}

namespace {

// A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification asks, and
// ~/.config is used instead.
QString defaultConfigHome()
{
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg)))
        return QString::fromLocal8Bit(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

// Empty text counts as false, and a whole number other than 0 as true, so "2" gives true. Text
// such as "maybe" gives nothing, which lets lookupText() reject the value instead of reading it as
// false.
std::optional<bool> decodeBool(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"yes" || t == u"1")
        return true;
    if (t == u"false" || t == u"no" || t == u"0" || t.isEmpty())
        return false;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok)
        return n != 0;
    return std::nullopt;
}

// Takes the same words as decodeBool(), so a value stored as "true" reads as 1. "12.5" or a number
// that does not fit in 64 bits gives nothing.
std::optional<qint64> decodeInteger(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok)
        return n;
    const QString lower = t.toLower();
    if (lower == u"true" || lower == u"yes")
        return 1;
    if (lower == u"false" || lower == u"no" || lower.isEmpty())
        return 0;
    return std::nullopt;
}

// Whether `text` is a valid stored form for a key of the given type.
bool decodes(QuoSettingType type, const QString &text)
{
    switch (type) {
    case QuoSettingType::Boolean:
        return decodeBool(text).has_value();
    case QuoSettingType::Integer:
        return decodeInteger(text).has_value();
    case QuoSettingType::Text:
        return true;
    case QuoSettingType::Color:
        return QuoColor::fromText(text).has_value();
    case QuoSettingType::Filter:
        return QuoPredicate::parse(text).ok();
    }
    return false;
}

// lookupText() has already turned down text that does not decode, so objectForKey() does not
// depend on the fallbacks here. Colors and filters stay text; colorForKey() parses the color
// itself.
QVariant typedValue(QuoSettingType type, const QString &text)
{
    switch (type) {
    case QuoSettingType::Boolean:
        return QVariant(decodeBool(text).value_or(false));
    case QuoSettingType::Integer:
        return QVariant(qint64(decodeInteger(text).value_or(0)));
    default:
        return QVariant(text);
    }
}

// Gives the text form that decodeBool() and decodeInteger() read back: true becomes "true" and 42
// becomes "42". Types without a case of their own rely on QVariant's conversion, which yields an
// empty text when there is none.
QString textOfVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(value.toLongLong());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// INI value escaping compatible with QSettings' reading of quoted strings.
QString quoteValue(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : value) {
        // A raw line break would end the entry, because parseFile() splits the text at each one,
        // and a raw NUL would mark the whole file as damaged. Both are therefore written as
        // escapes.
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'"': out += QLatin1String("\\\""); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case u'\0': out += QLatin1String("\\0"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Parses one INI value (quoted with escapes, or bare). Nothing when a quote is not closed.
std::optional<QString> unquoteValue(QStringView raw)
{
    const QStringView v = raw.trimmed();
    // A bare value is taken literally after trimming, backslashes included; escapes have a meaning
    // only inside quotes.
    if (v.isEmpty() || v.front() != u'"')
        return v.toString();
    QString out;
    qsizetype i = 1;
    for (; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == u'"')
            break;
        if (c == u'\\' && i + 1 < v.size()) {
            const QChar e = v[++i];
            switch (e.unicode()) {
            case u'n': out += QLatin1Char('\n'); break;
            case u'r': out += QLatin1Char('\r'); break;
            case u't': out += QLatin1Char('\t'); break;
            case u'0': out += QChar(u'\0'); break;
            // An escaped quote or backslash lands here and stands for itself, as does any other
            // character without a case above.
            default: out += e;
            }
            continue;
        }
        out += c;
    }
    // The loop stops early only at a closing quote, so reaching the end means there was none. Text
    // after the closing quote, as in "a"b, is refused below as well.
    if (i >= v.size())
        return std::nullopt;
    if (!v.sliced(i + 1).trimmed().isEmpty())
        return std::nullopt;
    return out;
}

// parseFile() treats a line with an invalid key as damage instead of storing it. The empty key
// covers both "=x" and a line without any "=".
bool isValidKey(QStringView key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        if (c.unicode() < 0x20 || c == u'=' || c == u'[' || c == u']')
            return false;
    }
    return true;
}

} // namespace

QuoUserDefaults &QuoUserDefaults::standard()
{
    if (!g_instance) {
        // Intentionally outlives main(): its destructor runs at exit and flushes pending writes.
        static std::unique_ptr<QuoUserDefaults> holder(
            new QuoUserDefaults(g_configHomeOverride.isEmpty() ? defaultConfigHome() : g_configHomeOverride));
        g_instance = holder.get();
    }
    return *g_instance;
}

void QuoUserDefaults::resetForTesting(const QString &configHome)
{
    // Set before standard() is called: if no instance exists yet, the constructor then reads the
    // test folder and not the user's own. An instance that already exists is moved to the new path
    // below.
    g_configHomeOverride = configHome;
    QuoUserDefaults &d = standard();
    d.m_path = QDir(configHome).filePath(QStringLiteral("quo/quo.conf"));
    d.m_launch.clear();
    d.m_stored.clear();
    // Unsaved changes belong to the former file; if they stayed, the next sync() would write them
    // into the new one.
    d.m_pending.clear();
    d.m_reported.clear();
    d.m_damageReported = false;
    d.m_unusableReported = false;
    d.m_damageFingerprint.reset();
    d.noteValuesChanged();
    if (d.m_syncTimer)
        d.m_syncTimer->stop();
    d.load();
    d.registerDefaults();
}

QuoUserDefaults::QuoUserDefaults(const QString &configHome)
    : m_path(QDir(configHome).filePath(QStringLiteral("quo/quo.conf")))
{
    load();
    registerDefaults();
}

QuoUserDefaults::~QuoUserDefaults()
{
    // A last chance to save: changes made without an application object, or from a thread other
    // than this object's, did not start the save timer.
    if (!m_pending.isEmpty()) {
        QString error;
        if (!sync(&error))
            warn(error);
    }
    g_instance = nullptr;
}

void QuoUserDefaults::setWarningSink(std::function<void(const QString &)> sink)
{
    m_sink = std::move(sink);
}

void QuoUserDefaults::warn(const QString &message) const
{
    if (m_sink) {
        m_sink(message);
        return;
    }
    const QByteArray bytes = (message + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void QuoUserDefaults::setLaunchArguments(const QStringList &args)
{
    m_launch.clear();
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // The word after a key is its value whatever it looks like, so "-n -5" sets n to "-5". A
        // word with two leading dashes, or a key in last place, is passed over, and the later of
        // two equal keys wins. These values live in m_launch only, so sync() does not write them
        // to the file.
        if (a.size() > 1 && a.startsWith(QLatin1Char('-')) && a[1] != u'-' && i + 1 < args.size()) {
            m_launch.insert(a.mid(1), args[i + 1]);
            ++i;
        }
    }
    noteValuesChanged();
}

void QuoUserDefaults::registerDefaults()
{
    m_defaults.clear();
    for (const QuoDefaultEntry &e : QuoDefaultsTable::entries())
        m_defaults.insert(e.key, e.value);
    noteValuesChanged();
}

// A bad line sets `damaged` but does not stop the parse, so load() can keep what was readable. An
// empty file counts as damaged too. When a key appears twice, the later line wins.
void QuoUserDefaults::parseFile(const QByteArray &bytes, QMap<QString, QString> *values, bool *damaged) const
{
    *damaged = bytes.isEmpty() || bytes.contains('\0');
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        *damaged = true;
        text = QString::fromUtf8(bytes);
    }
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QStringView line = QStringView(rawLine).trimmed();
        if (line.isEmpty() || line.front() == u';' || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            if (line.back() != u']' || line.size() < 3 || line.contains(u'\0')) {
                *damaged = true;
                continue;
            }
            // Keys under [General] get no prefix, others get their section's name: "size" under
            // [Window] becomes "Window/size", which serialize() splits again.
            section = line.sliced(1, line.size() - 2).trimmed().toString();
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        // The split is at the first "=", so a value may contain more of them.
        const qsizetype eq = line.indexOf(u'=');
        const QStringView key = eq > 0 ? line.first(eq).trimmed() : QStringView();
        const std::optional<QString> value = eq > 0 ? unquoteValue(line.sliced(eq + 1)) : std::nullopt;
        // U+FFFD is what decoding puts in place of bytes that are not valid UTF-8, so an entry
        // holding it no longer has its original text and is left out.
        if (!isValidKey(key) || !value || rawLine.contains(QChar(u'\0')) || rawLine.contains(QChar(0xFFFD))) {
            *damaged = true;
            continue;
        }
        values->insert(section.isEmpty() ? key.toString() : section + QLatin1Char('/') + key.toString(), *value);
    }
}

void QuoUserDefaults::handleDamagedFile(const QByteArray &bytes)
{
    // The same damaged bytes seen again (read at start, then again before a save) need no
    // second copy and no second report.
    const size_t fingerprint = qHash(bytes);
    if (m_damageFingerprint && *m_damageFingerprint == fingerprint)
        return;
    m_damageFingerprint = fingerprint;
    // Every process that reads the same damaged file (each run of quo-cli until the settings are
    // saved again) would otherwise leave one more identical copy behind: an earlier copy of
    // these bytes is named instead.
    QString copy;
    const QFileInfo settingsFile(m_path);
    const QFileInfoList earlier = settingsFile.dir().entryInfoList(
        {settingsFile.fileName() + QStringLiteral(".damaged-*")}, QDir::Files, QDir::Name);
    for (const QFileInfo &candidate : earlier) {
        QFile f(candidate.absoluteFilePath());
        // The size is compared first, so a copy of another length is not even opened.
        if (candidate.size() == bytes.size() && f.open(QIODevice::ReadOnly) && f.readAll() == bytes) {
            copy = candidate.absoluteFilePath();
            break;
        }
    }
    if (copy.isEmpty())
        copy = m_path + QStringLiteral(".damaged-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copyNote;
    QFile out(copy);
    // An identical copy found above already exists and is not written again, only named in the
    // message. A copy that could not be written in full is removed, so that the message does not
    // point to it.
    if (!QFileInfo::exists(copy) && out.open(QIODevice::WriteOnly)) {
        if (out.write(bytes) == bytes.size() && out.flush())
            copyNote = QCoreApplication::translate("QuoUserDefaults", " A copy of the damaged file was kept as %1.").arg(copy);
        else
            out.remove();
    }
    if (copyNote.isEmpty() && QFileInfo::exists(copy))
        copyNote = QCoreApplication::translate("QuoUserDefaults", " A copy of the damaged file was kept as %1.").arg(copy);
    // The message appears once, even if different damaged bytes turn up later and are copied as
    // well.
    if (!m_damageReported) {
        m_damageReported = true;
        warn(QCoreApplication::translate("QuoUserDefaults", "quo: the settings file %1 is damaged; settings that could not be read "
                            "use their defaults.%2")
                 .arg(m_path, copyNote));
    }
}

void QuoUserDefaults::load()
{
    m_stored.clear();
    noteValuesChanged();
    QByteArray bytes;
    QString why;
    const FileRead read = readSettingsFile(m_path, &bytes, &why);
    // Having no file is the ordinary state before the first save, so nothing is reported and the
    // defaults apply.
    if (read == FileRead::Missing)
        return;
    if (read == FileRead::NotASettingsFile || read == FileRead::Unreadable) {
        if (!m_unusableReported) {
            m_unusableReported = true;
            warn(QCoreApplication::translate("QuoUserDefaults", "quo: cannot read the settings file %1 (%2); using defaults.").arg(m_path, why));
        }
        return;
    }
    bool damaged = false;
    parseFile(bytes, &m_stored, &damaged);
    noteValuesChanged();
    if (damaged)
        handleDamagedFile(bytes);
}

QByteArray QuoUserDefaults::serialize(const QMap<QString, QString> &values) const
{
    // Keys without a group go to [General]; "Group/key" keys to their own sections.
    QMap<QString, QList<std::pair<QString, QString>>> sections;
    // A key is split at its first slash only: "a/b/c" goes to section [a] as "b/c", and
    // parseFile() joins it to the same key again. QMap keeps its keys sorted, so the same values
    // give the same bytes.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        if (slash > 0)
            sections[it.key().left(slash)].append({it.key().mid(slash + 1), it.value()});
        else
            sections[QStringLiteral("General")].append({it.key(), it.value()});
    }
    QString text;
    auto writeSection = [&text](const QString &name, const QList<std::pair<QString, QString>> &entries) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + name + QStringLiteral("]\n");
        for (const auto &[k, v] : entries)
            text += k + QLatin1Char('=') + quoteValue(v) + QLatin1Char('\n');
    };
    // [General] comes first and is written even without entries, so the result is never of zero
    // length, which parseFile() would take for damage.
    const auto general = sections.constFind(QStringLiteral("General"));
    writeSection(QStringLiteral("General"), general == sections.cend() ? QList<std::pair<QString, QString>>() : *general);
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (it.key() != u"General")
            writeSection(it.key(), it.value());
    }
    return text.toUtf8();
}

// Saves the pending changes, and returns true at once when there are none. On failure it returns
// false with the reason in `error`, which may be null, and m_pending stays as it is, so the next
// call tries the same changes again.
bool QuoUserDefaults::sync(QString *error)
{
    if (m_pending.isEmpty())
        return true;
    const QString folder = QFileInfo(m_path).absolutePath();
    QDir().mkpath(folder);  // a failure is reported below, where the file is written
    // No other Quo process writes the settings between the read below and the write, so a key
    // one of them sets meanwhile is not lost.
    QuoFileLock lock(m_path);
    if (!lock.isLocked()) {
        if (error)
            *error = QCoreApplication::translate("QuoUserDefaults", "quo: could not save the settings to %1: %2")
                         .arg(m_path, lock.errorMessage());
        return false;
    }
    // Start from the file as it is now, so that keys another process wrote meanwhile survive.
    QMap<QString, QString> merged;
    QByteArray current;
    QString unreadable;
    const FileRead read = readSettingsFile(m_path, &current, &unreadable);
    // A folder, a pipe, a device or a huge file in the settings file's place is not replaced
    // by a new file: it is not ours, and what it holds could not be merged.
    if (read == FileRead::NotASettingsFile) {
        if (error)
            *error = QCoreApplication::translate("QuoUserDefaults", "quo: could not save the settings to %1: %2. Remove it or move it away, "
                                                 "then save the settings again.")
                         .arg(m_path, unreadable);
        return false;
    }
    if (read == FileRead::Read) {
        bool damaged = false;
        parseFile(current, &merged, &damaged);
        if (damaged) {
            // This comes before the save replaces the damaged bytes. The partly read map is then
            // dropped in favour of m_stored, the values this process already holds.
            handleDamagedFile(current);
            merged = m_stored;
        }
    } else {
        merged = m_stored;
    }
    // A pending entry without a value stands for a removal. Only changed keys are applied: if
    // another process wrote "a" to the file and this one changed "b", both end up in it.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it.value())
            merged.insert(it.key(), *it.value());
        else
            merged.remove(it.key());
    }

    auto fail = [&](const QString &why) {
        if (error)
            *error = QCoreApplication::translate("QuoUserDefaults", "quo: could not save the settings to %1: %2. Check that the folder "
                                    "exists, is writable and the disk is not full.")
                         .arg(m_path, why);
        return false;
    };
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(dir))
        return fail(QCoreApplication::translate("QuoUserDefaults", "cannot create the folder %1").arg(dir));
    const QByteArray bytes = serialize(merged);
    // QSaveFile writes to a temporary file, and commit() puts it in place of the old one, so a
    // failure before that leaves the former settings on disk.
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        return fail(why);
    }
    QuoTestPause::at("BEFORE_RENAME");
    if (!out.commit())
        return fail(out.errorString());
    // This also takes over keys that other processes wrote. It must wait for commit(), because
    // m_pending is the only record of what still has to be saved.
    m_stored = merged;
    m_pending.clear();
    noteValuesChanged();
    return true;
}

void QuoUserDefaults::discardPendingChanges()
{
    // m_stored keeps the changed values, so getters still return them; a sync() called now finds
    // nothing to do.
    m_pending.clear();
    if (m_syncTimer)
        m_syncTimer->stop();
}

void QuoUserDefaults::scheduleSync()
{
    QCoreApplication *app = QCoreApplication::instance();
    // A QTimer works through the event loop and must be started in its own thread. In the cases
    // turned away here, the change waits in m_pending for a later sync() or for the destructor.
    if (!app || QThread::currentThread() != thread())
        return;
    if (!m_quitHooked) {
        m_quitHooked = true;
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            QString error;
            if (!sync(&error))
                warn(error);
        });
    }
    if (!m_syncTimer) {
        m_syncTimer = new QTimer(this);
        m_syncTimer->setSingleShot(true);
        m_syncTimer->setInterval(500);
        connect(m_syncTimer, &QTimer::timeout, this, [this] {
            QString error;
            if (!sync(&error))
                warn(error);
        });
    }
    // A running timer is not restarted, so a stream of changes is saved about 500 ms after the
    // first one instead of being put off until the changes stop.
    if (!m_syncTimer->isActive())
        m_syncTimer->start();
}

void QuoUserDefaults::storeText(const QString &key, const std::optional<QString> &text)
{
    if (key.isEmpty())
        return;
    // No text means removal. The remove() call in the condition does the work as well as the test:
    // when the key was neither stored nor pending, nothing changed, and the function ends without
    // a save or a signal.
    if (text)
        m_stored.insert(key, *text);
    else if (!m_stored.remove(key) && !m_pending.contains(key))
        return;
    m_pending.insert(key, text);
    scheduleSync();
    // Sent last, when m_stored already holds the change, so a slot that reads the key gets the new
    // value unless a launch argument overrides it.
    emit valueChanged(key);
}

// Returns the text of the first layer that has a usable one, or nothing when the default applies.
// A launch argument that does not decode is reported, and the stored value is tried next. A key
// that the defaults table does not list has no type, so any text is accepted for it.
std::optional<QString> QuoUserDefaults::lookupText(const QString &key) const
{
    const QuoDefaultEntry *entry = QuoDefaultsTable::entry(key);
    auto usable = [&](const QString &text, const char *layer) {
        if (!entry || decodes(entry->type, text))
            return true;
        // A setting may be read many times, so each pair of key and text is reported once; another
        // unreadable text for the same key is reported again. The separator keeps key "a" with
        // text "bc" apart from key "ab" with text "c".
        const QString tag = key + QLatin1Char('\x1f') + text;
        if (!m_reported.contains(tag)) {
            m_reported.insert(tag);
            warn(QCoreApplication::translate("QuoUserDefaults", "quo: the %1 value of the setting \"%2\" cannot be read (\"%3\"); "
                                "using its default instead.")
                     .arg(QLatin1String(layer), key, text.left(80)));
        }
        return false;
    };
    const auto launch = m_launch.constFind(key);
    if (launch != m_launch.cend() && usable(*launch, "launch argument"))
        return *launch;
    const auto stored = m_stored.constFind(key);
    if (stored != m_stored.cend() && usable(*stored, "stored"))
        return *stored;
    return std::nullopt;
}

QVariant QuoUserDefaults::decodeDefault(const QString &key) const
{
    return m_defaults.value(key);
}

QVariant QuoUserDefaults::objectForKey(const QString &key) const
{
    const std::optional<QString> text = lookupText(key);
    if (!text)
        return decodeDefault(key);
    const QuoDefaultEntry *entry = QuoDefaultsTable::entry(key);
    return entry ? typedValue(entry->type, *text) : QVariant(*text);
}

bool QuoUserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong() != 0;
    // Reached for text values and for defaults held in another number type: an int 2 becomes "2"
    // and reads as true.
    return decodeBool(v.toString()).value_or(false);
}

qint64 QuoUserDefaults::integerForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    return decodeInteger(v.toString()).value_or(0);
}

QString QuoUserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return QString();
    return textOfVariant(v);
}

std::optional<QuoColor> QuoUserDefaults::colorForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (!v.isValid())
        return std::nullopt;
    return QuoColor::fromText(v.toString());
}

void QuoUserDefaults::setBool(bool value, const QString &key)
{
    storeText(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void QuoUserDefaults::setInteger(qint64 value, const QString &key)
{
    storeText(key, QString::number(value));
}

void QuoUserDefaults::setObject(const QVariant &value, const QString &key)
{
    // An invalid QVariant removes the key, so that a stored value no longer hides the default.
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    storeText(key, textOfVariant(value));
}

void QuoUserDefaults::setColor(const QuoColor &color, const QString &key)
{
    storeText(key, color.toText());
}

void QuoUserDefaults::removeObjectForKey(const QString &key)
{
    storeText(key, std::nullopt);
}

// Looks at the stored layer alone: launch arguments and defaults do not count, while stored text
// that cannot be decoded does.
bool QuoUserDefaults::hasStoredValue(const QString &key) const
{
    return m_stored.contains(key);
}

// Goes through removeObjectForKey(), so each removal is noted for saving and signalled. Stored
// keys outside resetKeys() stay as they are.
void QuoUserDefaults::resetUserDefaults()
{
    for (const QString &key : QuoDefaultsTable::resetKeys()) {
        if (m_stored.contains(key))
            removeObjectForKey(key);
    }
}

// Reads m_stored directly, so launch arguments have no effect on the font. Without a stored family
// there is no user font. A size that is missing, not a number or not above zero is given as 0:
// "12.5" gives 12.5 and "-3" gives 0.
std::optional<QuoUserFont> QuoUserDefaults::userFont() const
{
    const auto family = m_stored.constFind(kFontFamilyKey);
    if (family == m_stored.cend() || family->isEmpty())
        return std::nullopt;
    bool ok = false;
    const double size = m_stored.value(kFontSizeKey).toDouble(&ok);
    return QuoUserFont{*family, ok && size > 0 ? size : 0};
}

// Two keys mean two valueChanged signals; during the first one, userFont() still pairs the new
// family with the earlier size.
void QuoUserDefaults::setUserFont(const QuoUserFont &font)
{
    storeText(kFontFamilyKey, font.family);
    storeText(kFontSizeKey, QString::number(font.pointSize));
}
