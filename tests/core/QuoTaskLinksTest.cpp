// SPDX-License-Identifier: MIT
#include "core/model/QuoTaskLinks.h"

#include "QuoTestClock.h"

#include "core/model/QuoTask.h"

#include <gtest/gtest.h>

namespace {

// The addresses found in a text, joined by " | ".
std::string linksIn(const QString &text)
{
    std::string out;
    // The links are joined in the order find() returns them, so a row with two addresses checks
    // their order as well as their extent.
    for (const QuoTaskLink &link : QuoTaskLinks::find(text)) {
        // The separator goes only between links, so a text without links gives an empty string,
        // which is what the rows with "" expect.
        if (!out.empty())
            out += " | ";
        out += text.mid(link.start, link.length).toStdString();
    }
    return out;
}

} // namespace

TEST(QuoTaskLinks, FindsAddressesWhereAPersonSeesThem)
{
    struct Case {
        const char *text;
        // The expected addresses in the form linksIn() gives: several are joined by " | ", and an
        // empty string means that nothing may be found.
        const char *links;
    } cases[] = {
        {"read https://example.org/a?b=c#d today", "https://example.org/a?b=c#d"},
        {"http://a.b", "http://a.b"},
        {"HTTPS://EXAMPLE.ORG", "HTTPS://EXAMPLE.ORG"},
        {"open file:///home/me/notes.txt +work", "file:///home/me/notes.txt"},
        // Punctuation that ends the sentence or a quote stays out.
        {"see https://example.org.", "https://example.org"},
        {"see https://example.org/x, then", "https://example.org/x"},
        {"is it https://example.org/?", "https://example.org/"},
        {"\"https://example.org/q\"", "https://example.org/q"},
        {"'https://example.org/q';", "https://example.org/q"},
        {"https://example.org/a...", "https://example.org/a"},
        // Brackets: a closing one belongs to the address only with its opening one inside.
        {"(see https://example.org/page)", "https://example.org/page"},
        {"https://en.wikipedia.org/wiki/Mercury_(planet)", "https://en.wikipedia.org/wiki/Mercury_(planet)"},
        {"(https://en.wikipedia.org/wiki/Mercury_(planet))", "https://en.wikipedia.org/wiki/Mercury_(planet)"},
        {"[https://example.org/x]", "https://example.org/x"},
        {"<https://example.org/x>", "https://example.org/x"},
        {"https://example.org/a(b", "https://example.org/a(b"},
        // Several links, and links beside todo.txt words.
        {"https://a.org and http://b.org/x +proj @ctx", "https://a.org | http://b.org/x"},
        {"https://a.org,https://b.org", "https://a.org,https://b.org"},
        {"due:2020-01-01 https://a.org/+notaproject", "https://a.org/+notaproject"},
        // Non-ASCII in the address, and non-ASCII punctuation after it.
        {"https://de.wikipedia.org/wiki/Müller", "https://de.wikipedia.org/wiki/Müller"},
        {"https://例え.jp/パス", "https://例え.jp/パス"},
        {"siehe „https://example.org/x“", "https://example.org/x"},
        {"https://example.org/x。次", "https://example.org/x"},
        {"（https://example.org/x）", "https://example.org/x"},
        {"https://example.org/x。", "https://example.org/x"},
        {"«https://example.org/x»", "https://example.org/x"},
        {"https://example.org/x…", "https://example.org/x"},
        {"https://example.org/x\u00a0more", "https://example.org/x"},
        // No scheme, another scheme, a scheme inside a word, nothing after it: no link.
        {"www.example.org", ""},
        {"example.org/path", ""},
        {"ftp://example.org mailto:a@b.org", ""},
        {"xhttps://example.org", ""},
        {"git+https://example.org/r", ""},
        {"https://", ""},
        {"https://.", ""},
        {"https:/example.org", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        // Every row fails at the same line, so the text is added to the message to tell which one
        // it was.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(linksIn(QString::fromUtf8(c.text)), c.links);
    }
}

TEST(QuoTaskLinks, AddressesBecomeURLsTheDesktopOpens)
{
    // The first address starts at 2, after "a ", and is 36 units long, so it covers positions 2 to
    // 37; the lookups further down depend on this.
    const QString text = QStringLiteral("a https://de.wikipedia.org/wiki/Müller and file:///tmp/a%20b.txt");
    const QList<QuoTaskLink> links = QuoTaskLinks::find(text);
    // A fatal check, because links[0] and links[1] are read below and would be out of range in a
    // shorter list.
    ASSERT_EQ(links.size(), 2);
    const QUrl web = QuoTaskLinks::url(text, links[0]);
    EXPECT_TRUE(web.isValid());
    EXPECT_EQ(web.host(), QStringLiteral("de.wikipedia.org"));
    // The ü is percent-encoded as its two UTF-8 bytes, C3 BC.
    EXPECT_EQ(web.toEncoded(), QByteArray("https://de.wikipedia.org/wiki/M%C3%BCller"));
    const QUrl file = QuoTaskLinks::url(text, links[1]);
    EXPECT_TRUE(file.isLocalFile());
    // The local path is decoded: %20 in the address becomes a space in the file name.
    EXPECT_EQ(file.toLocalFile(), QStringLiteral("/tmp/a b.txt"));

    // linkAt() gives a pointer into the list passed to it, or null between links, so the checks
    // compare addresses of elements. The list is const, so indexing it does not detach and move
    // them.
    EXPECT_EQ(QuoTaskLinks::linkAt(links, 1), nullptr);
    EXPECT_EQ(QuoTaskLinks::linkAt(links, 2), &links[0]);
    // A link's range is half open: position 37 is its last character, and 38, the space after it,
    // no longer belongs to it.
    EXPECT_EQ(QuoTaskLinks::linkAt(links, links[0].start + links[0].length - 1), &links[0]);
    EXPECT_EQ(QuoTaskLinks::linkAt(links, links[0].start + links[0].length), nullptr);
}

TEST(QuoTaskLinks, DisplayRunsMarkTheLinksAndKeepTheText)
{
    // Set up before any task is made, so that the row due 2020-01-10 is judged against a fixed
    // day, five days after its due date.
    QuoTestClock clock(QDate(2020, 1, 15));
    const QuoDisplayColors colors{};
    struct Case {
        const char *line;
        // The text of each link run.
        std::vector<std::string> linkRuns;
    } cases[] = {
        {"(A) read https://a.org/x +web, then https://b.org.", {"https://a.org/x", "https://b.org"}},
        {"x 2020-01-01 read https://a.org/x done", {"https://a.org/x"}},
        {"Pay due:2020-01-10 https://bank.example/pay", {"https://bank.example/pay"}},
        {"no links at www.a.org", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QuoTask task(QString::fromUtf8(c.line));
        // Selection may change how a run looks, but neither the text nor which runs are links.
        for (bool selected : {false, true}) {
            const QuoDisplayText display = task.displayText(selected, true, colors);
            // The displayed text has to equal the raw line, also for completed and due tasks.
            EXPECT_EQ(display.text, task.rawText());
            std::vector<std::string> linkRuns;
            for (const QuoTextRun &run : display.runs) {
                if (run.link)
                    linkRuns.push_back(display.text.mid(run.start, run.length).toStdString());
            }
            // Comparing whole lists also checks order and number: an address split over two link
            // runs fails, and so does a run that takes in the comma or full stop beside it.
            EXPECT_EQ(linkRuns, c.linkRuns);
        }
    }
}
