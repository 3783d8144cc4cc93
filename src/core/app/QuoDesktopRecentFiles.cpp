// SPDX-License-Identifier: MIT
#include "core/app/QuoDesktopRecentFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace {

// Records the use of a file in an XBEL list of recent files that other desktop programs may write
// too. addFile reads the whole list into a tree of nodes, walks down from the bookmark to the
// entry of the application, creating each level that is absent, and writes the tree back through a
// temporary file. Failures come back as translated text and an empty string means success. Any
// failure to read or parse returns before the writing starts, so the list on disk stays as it was.
const QString kBookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString kMetadataOwner = QStringLiteral("http://freedesktop.org");

// The file as a small tree, so that what we do not know is written back as read.
struct Node {
    enum Kind { Element, Text, Comment, ProcessingInstruction } kind = Element;
    QString qualifiedName;     // element name as written, with its prefix
    QString namespaceUri;
    QString localName;
    QList<QPair<QString, QString>> attributes;   // in order, namespace declarations included
    QString text;              // Text, Comment; data of a processing instruction
    std::vector<std::unique_ptr<Node>> children;

    // A missing attribute gives a null string, not an error; addFile relies on this when it reads
    // the count of a new application.
    QString attribute(const QString &name) const
    {
        for (const auto &a : attributes)
            if (a.first == name)
                return a.second;
        return {};
    }
    // An existing attribute is changed in place and keeps its position; a new one goes to the end,
    // so the order read from the file is preserved.
    void setAttribute(const QString &name, const QString &value)
    {
        for (auto &a : attributes) {
            if (a.first == name) {
                a.second = value;
                return;
            }
        }
        attributes.append({name, value});
    }
    // Matches by namespace and local name, not by prefix, since another program may have bound a
    // different prefix to the same namespace. The pointer is still owned by this node.
    Node *child(const QString &ns, const QString &local) const
    {
        for (const auto &c : children)
            if (c->kind == Element && c->namespaceUri == ns && c->localName == local)
                return c.get();
        return nullptr;
    }
    // Takes ownership and returns a plain pointer for further filling. It stays valid when the
    // vector grows, because only the unique_ptr moves and not the node.
    Node *append(std::unique_ptr<Node> node)
    {
        children.push_back(std::move(node));
        return children.back().get();
    }
};

std::unique_ptr<Node> element(const QString &qualifiedName, const QString &ns)
{
    auto node = std::make_unique<Node>();
    node->qualifiedName = qualifiedName;
    node->namespaceUri = ns;
    // Without a colon indexOf gives -1, so mid(0) keeps the whole name; for "mime:mime-type" it
    // gives 4 and mid(5) leaves "mime-type".
    node->localName = qualifiedName.mid(qualifiedName.indexOf(QLatin1Char(':')) + 1);
    return node;
}

// Reads the whole document into `root`; returns false with `error` set for a
// file that is not well-formed or whose root is not <xbel>.
bool readTree(const QByteArray &data, Node &root, QString &error)
{
    QXmlStreamReader reader(data);
    // The stack of elements not yet closed. Its bottom is the document node itself, so a size of 1
    // means that the reader is outside the root element.
    std::vector<Node *> open{&root};
    bool sawRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<Node>();
            node->qualifiedName = reader.qualifiedName().toString();
            node->namespaceUri = reader.namespaceUri().toString();
            node->localName = reader.name().toString();
            // The reader reports namespace declarations apart from the attributes. They are stored
            // as ordinary attributes so that writeNode puts them back and the prefixes in the
            // names stay bound.
            for (const QXmlStreamNamespaceDeclaration &d : reader.namespaceDeclarations()) {
                node->attributes.append({d.prefix().isEmpty()
                                             ? QStringLiteral("xmlns")
                                             : QStringLiteral("xmlns:") + d.prefix().toString(),
                                         d.namespaceUri().toString()});
            }
            for (const QXmlStreamAttribute &a : reader.attributes())
                node->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            if (open.size() == 1) {
                if (sawRoot || node->localName != QLatin1String("xbel")) {
                    error = QCoreApplication::translate("QuoDesktopRecentFiles", "it is not a bookmark file");
                    return false;
                }
                sawRoot = true;
            }
            // The parent takes the node first, then the pointer it returns becomes the new top, so
            // what follows lands inside this element until its end tag.
            open.push_back(open.back()->append(std::move(node)));
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Indentation is not content; the writer indents afresh.
            if (open.size() > 1 && !reader.isWhitespace()) {
                auto node = std::make_unique<Node>();
                node->kind = Node::Text;
                node->text = reader.text().toString();
                open.back()->append(std::move(node));
            }
            break;
        case QXmlStreamReader::Comment: {
            auto node = std::make_unique<Node>();
            node->kind = Node::Comment;
            node->text = reader.text().toString();
            // At the top level this is the document node, so comments before or after the root are
            // kept as well.
            open.back()->append(std::move(node));
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            auto node = std::make_unique<Node>();
            node->kind = Node::ProcessingInstruction;
            node->qualifiedName = reader.processingInstructionTarget().toString();
            node->text = reader.processingInstructionData().toString();
            open.back()->append(std::move(node));
            break;
        }
        default:
            break;
        }
    }
    // atEnd() is also true after an error, so the loop ends the same way for a damaged file and
    // only this check tells the two apart.
    if (reader.hasError()) {
        error = QCoreApplication::translate("QuoDesktopRecentFiles", "it is damaged (%1 at line %2)")
                    .arg(reader.errorString())
                    .arg(reader.lineNumber());
        return false;
    }
    if (!sawRoot) {
        error = QCoreApplication::translate("QuoDesktopRecentFiles", "it is not a bookmark file");
        return false;
    }
    return true;
}

void writeNode(QXmlStreamWriter &writer, const Node &node)
{
    switch (node.kind) {
    case Node::Text:
        writer.writeCharacters(node.text);
        return;
    case Node::Comment:
        writer.writeComment(node.text);
        return;
    case Node::ProcessingInstruction:
        writer.writeProcessingInstruction(node.qualifiedName, node.text);
        return;
    case Node::Element:
        break;
    }
    // The writer closes an empty element by itself, so that branch needs no end tag. Attributes
    // must follow the start directly, before any child is written.
    if (node.children.empty())
        writer.writeEmptyElement(node.qualifiedName);
    else
        writer.writeStartElement(node.qualifiedName);
    for (const auto &a : node.attributes)
        writer.writeAttribute(a.first, a.second);
    if (node.children.empty())
        return;
    for (const auto &c : node.children)
        writeNode(writer, *c);
    writer.writeEndElement();
}

// The prefix `root` declares for `ns`, declaring `preferred` when it has none.
QString prefixFor(Node &root, const QString &ns, const QString &preferred)
{
    // Only prefixed declarations count, because callers build names such as
    // "bookmark:applications" from the result. "xmlns:" has 6 characters, so mid(6) leaves the
    // bare prefix.
    for (const auto &a : root.attributes)
        if (a.first.startsWith(QLatin1String("xmlns:")) && a.second == ns)
            return a.first.mid(6);
    root.setAttribute(QStringLiteral("xmlns:") + preferred, ns);
    return preferred;
}

QString timeText(const QDateTime &time)
{
    // Converting to UTC first makes the text end in Z: 14:30 in a zone two hours ahead becomes
    // 12:30:00.000Z.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

QString QuoDesktopRecentFiles::defaultFilePath()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is treated like an unset one, as the base directory specification
    // asks.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/recently-used.xbel");
}

QString QuoDesktopRecentFiles::addFile(const QString &xbelPath, const Entry &entry)
{
    // Both values go into one arg() call, so a "%2" that happens to be in the path is not taken
    // for a placeholder.
    auto failure = [&](const QString &reason) {
        return QCoreApplication::translate("QuoDesktopRecentFiles",
                                           "The list of recent files “%1” could not be updated: %2.")
            .arg(QDir::toNativeSeparators(xbelPath), reason);
    };

    Node document;
    QFile existing(xbelPath);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return failure(existing.errorString());
        const QByteArray data = existing.readAll();
        existing.close();
        QString error;
        // A blank file is not parsed, since the reader would report it as an error. Like a missing
        // file, it leaves the document empty and a new list is started below.
        if (!data.trimmed().isEmpty() && !readTree(data, document, error))
            return failure(error);
    }
    // The top level may also hold comments and processing instructions, so the root has to be
    // searched for by kind.
    Node *xbel = nullptr;
    for (const auto &c : document.children)
        if (c->kind == Node::Element)
            xbel = c.get();
    if (!xbel) {
        xbel = document.append(element(QStringLiteral("xbel"), QString()));
        xbel->setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    }
    // The prefixes are settled on the root before any element is added, so that the names made
    // below are bound wherever they stand in the tree.
    const QString bookmarkPrefix = prefixFor(*xbel, kBookmarkNs, QStringLiteral("bookmark"));
    const QString mimePrefix = prefixFor(*xbel, kMimeNs, QStringLiteral("mime"));

    const QString href =
        QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(entry.filePath).absoluteFilePath())
                              .toEncoded(QUrl::FullyEncoded));
    const QString now = timeText(entry.time);

    Node *bookmark = nullptr;
    for (const auto &c : xbel->children)
        if (c->kind == Node::Element && c->localName == QLatin1String("bookmark")
            && c->attribute(QStringLiteral("href")) == href)
            bookmark = c.get();
    if (!bookmark) {
        bookmark = xbel->append(element(QStringLiteral("bookmark"), QString()));
        bookmark->setAttribute(QStringLiteral("href"), href);
        // Set only on creation, whereas the two times below move forward with each call.
        bookmark->setAttribute(QStringLiteral("added"), now);
    }
    bookmark->setAttribute(QStringLiteral("modified"), now);
    bookmark->setAttribute(QStringLiteral("visited"), now);

    Node *info = bookmark->child(QString(), QStringLiteral("info"));
    if (!info)
        info = bookmark->append(element(QStringLiteral("info"), QString()));
    // An info element can hold metadata of several owners. Only the block of this owner is
    // changed; the others are written back untouched.
    Node *metadata = nullptr;
    for (const auto &c : info->children)
        if (c->kind == Node::Element && c->localName == QLatin1String("metadata")
            && c->attribute(QStringLiteral("owner")) == kMetadataOwner)
            metadata = c.get();
    if (!metadata) {
        metadata = info->append(element(QStringLiteral("metadata"), QString()));
        metadata->setAttribute(QStringLiteral("owner"), kMetadataOwner);
    }
    Node *mime = metadata->child(kMimeNs, QStringLiteral("mime-type"));
    if (!mime)
        mime = metadata->append(element(mimePrefix + QStringLiteral(":mime-type"), kMimeNs));
    mime->setAttribute(QStringLiteral("type"), entry.mimeType);

    Node *applications = metadata->child(kBookmarkNs, QStringLiteral("applications"));
    if (!applications)
        applications = metadata->append(element(bookmarkPrefix + QStringLiteral(":applications"), kBookmarkNs));
    // Each application has its own entry under the bookmark, found by name. The command is stored
    // when the entry is created, and later calls update just the time and the count.
    Node *application = nullptr;
    for (const auto &c : applications->children)
        if (c->kind == Node::Element && c->localName == QLatin1String("application")
            && c->attribute(QStringLiteral("name")) == entry.applicationName)
            application = c.get();
    if (!application) {
        application = applications->append(element(bookmarkPrefix + QStringLiteral(":application"), kBookmarkNs));
        application->setAttribute(QStringLiteral("name"), entry.applicationName);
        application->setAttribute(QStringLiteral("exec"), entry.exec);
    }
    application->setAttribute(QStringLiteral("modified"), now);
    bool countOk = false;
    const int count = application->attribute(QStringLiteral("count")).toInt(&countOk);
    // A stored "4" becomes "5"; a missing or unreadable count starts at 1, which also covers an
    // entry just created.
    application->setAttribute(QStringLiteral("count"), QString::number(countOk ? count + 1 : 1));

    QByteArray out;
    {
        QXmlStreamWriter writer(&out);
        writer.setAutoFormatting(true);
        writer.setAutoFormattingIndent(2);
        // The tree does not hold the XML declaration, so it is written anew here.
        writer.writeStartDocument(QStringLiteral("1.0"));
        for (const auto &c : document.children)
            writeNode(writer, *c);
        writer.writeEndDocument();
    }

    // The result is not checked here: if the directory could not be made, the open below fails and
    // reports it.
    QDir().mkpath(QFileInfo(xbelPath).absolutePath());
    // QSaveFile writes to a temporary file and replaces the list only in commit(). An earlier
    // return discards the temporary file and leaves the old list in place.
    QSaveFile file(xbelPath);
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.errorString());
    if (file.write(out) != out.size())
        return failure(file.errorString());
    if (!file.commit())
        return failure(file.errorString());
    return {};
}
