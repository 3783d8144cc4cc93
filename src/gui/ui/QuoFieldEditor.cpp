// SPDX-License-Identifier: MIT
#include "gui/ui/QuoFieldEditor.h"

#include "core/settings/QuoSettings.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>

namespace {

const char *const kEditorProperty = "quoFieldEditor";

// The key's character as the completion rules see it: the deletion and enter
// keys by their codes, other keys by the first character of their text.
char16_t keyCharFromEvent(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return 127;
    case Qt::Key_Return: return 13;
    case Qt::Key_Enter: return 3;
    default: break;
    }
    const QString text = event->text();
    return text.isEmpty() ? char16_t(0) : text.at(0).unicode();
}

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Keys that pick the highlighted entry of an open list.
bool picksEntry(const QKeyEvent *event)
{
    return isEnterKey(event) || (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier);
}

} // namespace

QuoFieldEditor::QuoFieldEditor(QLineEdit *lineEdit, ListsProvider provider)
    : QObject(lineEdit), m_lineEdit(lineEdit), m_provider(std::move(provider))
{
    Q_ASSERT(lineEdit);
    setObjectName(QStringLiteral("fieldEditor"));
    lineEdit->setProperty(kEditorProperty, QVariant::fromValue(static_cast<QObject *>(this)));

    m_completionTimer = new QTimer(this);
    m_completionTimer->setSingleShot(true);
    m_completionTimer->setInterval(QuoCompletion::completionDelayMilliseconds);
    connect(m_completionTimer, &QTimer::timeout, this, &QuoFieldEditor::doCompletion);

    m_listModel = new QStringListModel(this);
    m_completer = new QCompleter(this);
    m_completer->setModel(m_listModel);
    // The candidates are chosen by QuoCompletion; the completer only shows them.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setMaxVisibleItems(12);
    m_completer->setWidget(lineEdit);
    QAbstractItemView *popup = m_completer->popup();
    popup->setObjectName(QStringLiteral("completionList"));
    // Installed after the completer's own filter, so it sees the popup's keys first.
    popup->installEventFilter(this);
    connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
            &QuoFieldEditor::insertCompletion);

    lineEdit->installEventFilter(this);
    connect(lineEdit, &QLineEdit::textEdited, this, &QuoFieldEditor::refreshOpenList);
}

QuoFieldEditor::~QuoFieldEditor() = default;

QuoFieldEditor *QuoFieldEditor::of(const QLineEdit *lineEdit)
{
    if (!lineEdit)
        return nullptr;
    return qobject_cast<QuoFieldEditor *>(lineEdit->property(kEditorProperty).value<QObject *>());
}

QuoFieldEditor *QuoFieldEditor::attach(QLineEdit *lineEdit, ListsProvider provider)
{
    if (QuoFieldEditor *existing = of(lineEdit)) {
        if (provider)
            existing->setListsProvider(std::move(provider));
        return existing;
    }
    return new QuoFieldEditor(lineEdit, std::move(provider));
}

QLineEdit *QuoFieldEditor::lineEdit() const
{
    return m_lineEdit;
}

void QuoFieldEditor::setListsProvider(ListsProvider provider)
{
    m_provider = std::move(provider);
}

bool QuoFieldEditor::isCompletionPending() const
{
    return m_completionTimer->isActive();
}

void QuoFieldEditor::startCompletionTimer()
{
    m_completionTimer->start();
}

void QuoFieldEditor::stopCompletionTimer()
{
    m_completionTimer->stop();
}

void QuoFieldEditor::doCompletion()
{
    complete();
    stopCompletionTimer();
}

QStringList QuoFieldEditor::complete()
{
    if (!m_lineEdit)
        return {};
    const QString text = m_lineEdit->text();
    const QuoTextRange range =
        QuoCompletion::rangeForUserCompletion(text, m_lineEdit->cursorPosition());
    const QString partial = QuoCompletion::textOfRange(text, range);
    const QStringList candidates = QuoCompletion::completionsForPartialWord(partial, m_lists);
    m_listModel->setStringList(candidates);
    QAbstractItemView *popup = m_completer->popup();
    // An empty list is never shown: it would only take the next Return or Escape.
    if (candidates.isEmpty() || !m_lineEdit->isVisible()) {
        popup->hide();
        return candidates;
    }
    // The list drops down from the insertion point, wide enough for its longest entry.
    const QRect cursor = m_lineEdit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int width = std::max(120, popup->sizeHintForColumn(0)
                                        + popup->verticalScrollBar()->sizeHint().width()
                                        + 2 * popup->frameWidth() + 8);
    m_completer->complete(QRect(cursor.left(), 0, width, m_lineEdit->height()));
    popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    return candidates;
}

bool QuoFieldEditor::isCompletionListVisible() const
{
    return m_completer->popup()->isVisible();
}

QStringList QuoFieldEditor::completionListEntries() const
{
    return m_listModel->stringList();
}

void QuoFieldEditor::refreshOpenList()
{
    // Typing while the list is open narrows it, as it would had the user paused.
    if (isCompletionListVisible())
        complete();
}

void QuoFieldEditor::insertCompletion(const QString &entry)
{
    if (!m_lineEdit)
        return;
    const QuoTextRange range =
        QuoCompletion::rangeForUserCompletion(m_lineEdit->text(), m_lineEdit->cursorPosition());
    // Selecting the word and inserting over it keeps the step in the field's own undo.
    m_lineEdit->setSelection(int(range.location), int(range.length));
    m_lineEdit->insert(entry);
    emit completionInserted(entry);
}

void QuoFieldEditor::cancelOperation()
{
    if (!m_lineEdit)
        return;
    if (!m_settings || !m_settings->boolForKey(QStringLiteral("escapeKeyCancelsAllTextChanges"))) {
        complete();
        return;
    }
    // setText also clears the field's own typing history; the document's undo
    // steps are not the field's to drop.
    m_lineEdit->setText(m_originalValue);
}

QString QuoFieldEditor::entryThatChangesText() const
{
    if (!m_lineEdit)
        return QString();
    const QModelIndex current = m_completer->popup()->currentIndex();
    const QString text = m_lineEdit->text();
    const QString word = QuoCompletion::textOfRange(
        text, QuoCompletion::rangeForUserCompletion(text, m_lineEdit->cursorPosition()));
    return QuoCompletion::entryToPick(word, current.isValid() ? current.data().toString() : QString(),
                                      m_listModel->stringList())
        .value_or(QString());
}

bool QuoFieldEditor::closeListOnKey(QKeyEvent *key)
{
    if (!isCompletionListVisible())
        return false;
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        // Closes the list and leaves the text; the next Escape is the field's own.
        m_completer->popup()->hide();
        return true;
    }
    if (!picksEntry(key))
        return false;
    const QString entry = entryThatChangesText();
    m_completer->popup()->hide();
    if (!entry.isEmpty()) {
        // Picking changes the text: that is all this key does (the next Return adds).
        insertCompletion(entry);
        return true;
    }
    // The word is already what the list offers: Return does what it does without the list
    // (adds the task, ends the edit); Tab only closes the list.
    if (isEnterKey(key) && m_lineEdit)
        QCoreApplication::sendEvent(m_lineEdit, key);
    return true;
}

bool QuoFieldEditor::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_completer->popup()) {
        // The completer would hand Return and Tab on to the line edit and pick the entry as
        // well (adding the task and then completing the emptied field); the rules here
        // decide instead.
        if (event->type() == QEvent::KeyPress)
            return closeListOnKey(static_cast<QKeyEvent *>(event));
        return false;
    }
    if (object != m_lineEdit)
        return false;

    switch (event->type()) {
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Closing the list is no new start of editing, and neither is coming
        // back to the window once the field has been edited.
        if (reason == Qt::PopupFocusReason)
            break;
        if (reason != Qt::ActiveWindowFocusReason || !m_hadFocus)
            m_originalValue = m_lineEdit->text();
        m_hadFocus = true;
        if (m_provider)
            m_lists = m_provider();
        break;
    }
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys can reach the field itself while its list is open (the platform hands them
        // to the focus widget): the list rules come first there too.
        if (closeListOnKey(key))
            return true;
        if (isEnterKey(key)) {
            // The task is added (or the edit ends) now; a completion still pending from the
            // last keystroke must not open a list afterwards.
            stopCompletionTimer();
            break;
        }
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            stopCompletionTimer();
            cancelOperation();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Escape and Tab close or leave the list: their release must not open it again.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            break;
        if (QuoCompletion::shouldStartCompletion(m_lineEdit->text(), m_lineEdit->cursorPosition(),
                                                 keyCharFromEvent(key)))
            startCompletionTimer();
        break;
    }
    default:
        break;
    }
    return false;
}
