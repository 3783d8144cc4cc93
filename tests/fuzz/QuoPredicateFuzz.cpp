// SPDX-License-Identifier: MIT
// Fuzz target: a predicate text. Whatever parses must print to a canonical text that parses back
// to an equal tree with the same canonical text; evaluation must not crash.
#include "core/filters/QuoPredicate.h"
#include "core/model/QuoTask.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QuoPredicateParseResult parsed = QuoPredicate::parse(text, {1, 2, 3});
    if (!parsed.ok()) {
        if (parsed.error.isEmpty()) {
            std::fprintf(stderr, "failure without a message for: %s\n", text.toUtf8().constData());
            std::abort();
        }
        return 0;
    }
    const QString canonical = parsed.predicate->canonicalText();
    const QuoPredicateParseResult again = QuoPredicate::parse(canonical);
    if (!again.ok() || !again.predicate->isEqual(*parsed.predicate)
        || again.predicate->canonicalText() != canonical) {
        std::fprintf(stderr, "canonical text does not read back\ninput: %s\ncanonical: %s\nerror: %s\n",
                     text.toUtf8().constData(), canonical.toUtf8().constData(), again.error.toUtf8().constData());
        std::abort();
    }
    static const QuoTask tasks[] = {
        QuoTask(QStringLiteral("(A) 2024-01-01 call mom +family @phone due:2024-02-03 t:2024-01-30")),
        QuoTask(QStringLiteral("x 2024-01-05 2024-01-01 done thing rec:+1w h:1")),
        QuoTask(QString()),
    };
    for (const QuoTask &task : tasks)
        (void)parsed.predicate->evaluate(task);
    return 0;
}
