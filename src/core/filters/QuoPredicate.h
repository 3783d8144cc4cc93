// SPDX-License-Identifier: MIT
#pragma once
// The filter predicate model: a tree of comparisons on task fields and all-of, any-of and not
// nodes, evaluated against one QuoTask (true = show the task).
//
// Nodes are immutable and shared (QuoPredicatePtr); building or parsing gives a new tree.
//
// Canonical text form (also the stored form of presets; parse() reads it back to an equal tree,
// preserving node kinds, key paths, operators, options and constant kinds):
//  - comparison: `keyPath OP constant`, single spaces; OP is one of < <= > >= == != and the words
//    CONTAINS, IN, BEGINSWITH, ENDSWITH, LIKE, MATCHES in capitals; options follow the operator
//    as "[c]", "[d]" or "[cd]" (case- and diacritic-insensitive);
//  - constants: text in double quotes with backslash escapes; integers in decimal; flags as TRUE
//    or FALSE; dates as CAST("yyyy-MM-dd", "NSDate");
//  - all-of: children joined by " AND ", any-of by " OR "; a child that is itself an all-of or
//    any-of node is put in parentheses;
//  - not: "NOT " and its child (in parentheses when the child is an all-of or any-of node);
//  - an all-of node without children is TRUEPREDICATE, an any-of node without children
//    FALSEPREDICATE; an all-of (any-of) node with exactly one child is "AND (child)" ("OR (child)").
// parse() also accepts word operators and keywords in any case, single-quoted text, = for ==,
// <> for !=, =< and => , && || ! for AND OR NOT, YES/NO for flags, "%d" replaced by the next integer
// argument, and a text constant compared with a date field when it is a yyyy-MM-dd date.
//
// Evaluation: equal/not equal/less/greater compare numbers, flags and dates by value and texts by
// UTF-16 code units under the options; CONTAINS, BEGINSWITH, ENDSWITH and IN (the field's text
// occurs within the constant) are false for an empty needle; LIKE matches the whole text with the
// wildcards * and ?; MATCHES is an ICU regular expression that must match the whole text. A field
// that is absent (an optional text or date the task does not have) satisfies only "!=". A
// comparison between a field and a constant of another kind is false (and "!=" true).
// Case-insensitive compares case-folded text; diacritic-insensitive strips combining marks after
// canonical decomposition, so "cafe" matches "café".

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

class QuoRegex;
class QuoTextSearch;
class QuoTask;

// Operator codes; the numbers are fixed so an operator can be carried over unchanged.
enum class QuoPredicateOperator : int {
    LessThan = 0,
    LessThanOrEqualTo = 1,
    GreaterThan = 2,
    GreaterThanOrEqualTo = 3,
    EqualTo = 4,
    NotEqualTo = 5,
    Matches = 6,
    Like = 7,
    BeginsWith = 8,
    EndsWith = 9,
    In = 10,
    Contains = 99,
};

// Task fields a key path can name; `completed` names IsCompleted.
enum class QuoTaskKey : quint8 {
    Unknown,
    RawText, TaskId, IsBlank, IsCompleted, CompletionDate, CompletionDateText, IsPrioritized,
    FullPriorityText, PriorityText, Priority, CreationDate, CreationDateText, DueDate, DueDateText,
    ThresholdDate, ThresholdDateText, Projects, Contexts, HasProjects, HasContexts, DueState,
    ThresholdState, IsRecurring, RecurrencePattern, IsHidden,
};

class QuoPredicateConstant {
public:
    enum class Kind { Text, Integer, Flag, Date };

    QuoPredicateConstant() = default;
    static QuoPredicateConstant text(const QString &text);
    static QuoPredicateConstant integer(qint64 value);
    static QuoPredicateConstant flag(bool value);
    static QuoPredicateConstant date(const QDate &date);

    Kind kind() const { return m_kind; }
    const QString &textValue() const { return m_text; }
    qint64 integerValue() const { return m_number; }    // flags: 0 or 1
    QDate dateValue() const { return m_date; }
    QString canonicalText() const;

    friend bool operator==(const QuoPredicateConstant &, const QuoPredicateConstant &) = default;

private:
    Kind m_kind = Kind::Text;
    QString m_text;
    qint64 m_number = 0;
    QDate m_date;
};

class QuoPredicate;
using QuoPredicatePtr = std::shared_ptr<const QuoPredicate>;

struct QuoPredicateParseResult {
    QuoPredicatePtr predicate;   // null on failure
    QString error;               // for a person, naming the character position (1-based)
    qsizetype errorPosition = -1;  // 0-based index into the text
    bool ok() const { return predicate != nullptr; }
};

class QuoPredicate {
    struct Private;
public:
    enum class Kind { Comparison, AllOf, AnyOf, Not };
    enum Option { CaseInsensitive = 1, DiacriticInsensitive = 2 };

    // A comparison; an unknown key path gives a comparison that is false for every task.
    static QuoPredicatePtr comparison(const QString &keyPath, QuoPredicateOperator op,
                                      const QuoPredicateConstant &constant, int options = 0);
    static QuoPredicatePtr allOf(const QList<QuoPredicatePtr> &children);
    static QuoPredicatePtr anyOf(const QList<QuoPredicatePtr> &children);
    // `child` must not be null.
    static QuoPredicatePtr notPredicate(const QuoPredicatePtr &child);

    static QuoPredicateParseResult parse(const QString &text, const QList<qint64> &arguments = {});

    // The field a key path names (Unknown when none), and the key path names themselves.
    static QuoTaskKey keyForPath(const QString &keyPath);
    static QStringList knownKeyPaths();

    Kind kind() const { return m_kind; }
    const QString &keyPath() const { return m_keyPath; }
    QuoTaskKey key() const { return m_key; }
    QuoPredicateOperator operatorType() const { return m_op; }
    const QuoPredicateConstant &constant() const { return m_constant; }
    int options() const { return m_options; }
    const QList<QuoPredicatePtr> &children() const { return m_children; }

    QString canonicalText() const;
    bool evaluate(const QuoTask &task) const;
    // Whether evaluate() reads nothing of a task but its line: comparisons of rawText and
    // nodes made only of them. Then evaluateRawText() gives evaluate()'s result from the line.
    bool readsOnlyRawText() const;
    bool evaluateRawText(QStringView rawText) const;

    // Same tree: node kinds, key paths, operators, options, constants and children in order.
    bool isEqual(const QuoPredicate &other) const;
    // True when the trees show that `other` holds for every task this predicate holds for:
    // equal trees, an all-of node each of whose conditions is implied, an all-of node with a
    // child that implies, or CONTAINS of the same field under the same options with a
    // (compared) constant that contains the other's non-empty one. False means not known.
    bool implies(const QuoPredicate &other) const;

    // The text as compared under the options (case folding, marks stripped).
    static QString foldText(QStringView text, int options);

    // When this is a CONTAINS of rawText under case or diacritic options (the condition a
    // search word makes), its word compiled for search: evaluate() is then the word's
    // isIn() of the line, and isInFolded() of the line folded under options(). Null otherwise.
    const QuoTextSearch *rawTextSearch() const;

    ~QuoPredicate();
    QuoPredicate(Private);

private:
    template <typename Leaf>
    bool evaluateWith(const Leaf &leaf) const;
    bool evaluateComparison(const QuoTask &task) const;
    bool compareText(QStringView value) const;

    Kind m_kind = Kind::AllOf;
    QString m_keyPath;
    QuoTaskKey m_key = QuoTaskKey::Unknown;
    QuoPredicateOperator m_op = QuoPredicateOperator::EqualTo;
    QuoPredicateConstant m_constant;
    int m_options = 0;
    QList<QuoPredicatePtr> m_children;
    // Prepared once: a text constant as compared under the options (null for other
    // constants), and the compiled pattern of MATCHES (null when it does not compile, which
    // matches nothing; bounded in time).
    std::shared_ptr<const QuoTextSearch> m_text;
    std::shared_ptr<const QuoRegex> m_regex;
};
