// SPDX-License-Identifier: MIT
#include "TaskListGenerator.h"

#include <QDate>
#include <array>
#include <random>

namespace QuoTaskListGenerator {

namespace {

const std::array<const char *, 24> kWords = {
    "call", "email", "buy", "fix", "review", "plan", "write", "read", "clean",
    "book", "pay", "send", "check", "update", "meet", "prepare", "order", "the",
    "report", "invoice", "garden", "car", "tickets", "draft"};
const std::array<const char *, 8> kForeign = {
    "café", "Müller", "naïve", "Straße", "crème", "über", "日本語", "żółw"};
const std::array<const char *, 8> kProjects = {
    "+home", "+work", "+garden", "+Quo", "+taxes", "+family", "+été", "+car"};
const std::array<const char *, 7> kContexts = {
    "@phone", "@email", "@errands", "@computer", "@office", "@home", "@café"};
const std::array<const char *, 6> kRec = {"rec:1w", "rec:+1m", "rec:3d", "rec:2b", "rec:1y", "rec:+2w"};

} // namespace

QStringList lines(int count, std::uint64_t seed)
{
    // The draws use plain remainders instead of the standard distributions, whose results differ
    // between library implementations; the engine's own sequence is fixed by the C++ standard.
    std::mt19937_64 rng(seed);
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    auto pick = [&](const auto &arr) { return QString::fromUtf8(arr[rng() % arr.size()]); };
    const QDate base(2026, 1, 1);
    // Offsets run from -365 to 364, so dates fall between 2025-01-01 and 2026-12-31. The cast
    // comes before the subtraction because an unsigned 0 - 365 would wrap.
    auto date = [&] { return base.addDays(qint64(rng() % 730) - 365).toString(Qt::ISODate); };

    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString line;
        line.reserve(96);
        if (chance(15)) {
            line += QStringLiteral("x ") + date() + QLatin1Char(' ');
            if (chance(60))
                line += date() + QLatin1Char(' ');
        } else {
            if (chance(35))
                line += QStringLiteral("(") + QChar(u'A' + int(rng() % 6)) + QStringLiteral(") ");
            if (chance(55))
                line += date() + QLatin1Char(' ');
        }
        const int words = 4 + int(rng() % 5);
        for (int w = 0; w < words; ++w) {
            if (w)
                line += QLatin1Char(' ');
            line += chance(8) ? pick(kForeign) : pick(kWords);
        }
        if (chance(60))
            line += QLatin1Char(' ') + pick(kProjects);
        // Independent of the draw above: about 12% of lines get two projects, possibly the same
        // one twice.
        if (chance(20))
            line += QLatin1Char(' ') + pick(kProjects);
        if (chance(50))
            line += QLatin1Char(' ') + pick(kContexts);
        if (chance(35))
            line += QStringLiteral(" due:") + date();
        if (chance(15))
            line += QStringLiteral(" t:") + date();
        if (chance(8))
            line += QLatin1Char(' ') + pick(kRec);
        if (chance(3))
            line += QStringLiteral(" h:1");
        if (chance(10))
            line += QStringLiteral(" id:") + QString::number(rng() % 10000);
        out.push_back(line);
    }
    return out;
}

QByteArray fileBytes(int count, std::uint64_t seed)
{
    QByteArray bytes;
    const QStringList all = lines(count, seed);
    bytes.reserve(qsizetype(count) * 80);
    for (const QString &l : all) {
        bytes += l.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

QByteArray archiveBytes(int count, std::uint64_t seed)
{
    // Mixing the seed with a constant keeps these dates from repeating the number sequence lines()
    // uses for the same seed.
    std::mt19937_64 rng(seed ^ 0x9e3779b97f4a7c15ULL);
    const QDate base(2026, 1, 1);
    QByteArray bytes;
    bytes.reserve(qsizetype(count) * 90);
    for (const QString &line : lines(count, seed)) {
        // Lines already completed keep their dates and take no draw. An open "(B) call car"
        // becomes "x 2025-03-04 (B) call car", priority included.
        if (!line.startsWith(QLatin1String("x ")))
            bytes += "x " + base.addDays(qint64(rng() % 730) - 365).toString(Qt::ISODate).toLatin1() + ' ';
        bytes += line.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

} // namespace QuoTaskListGenerator
