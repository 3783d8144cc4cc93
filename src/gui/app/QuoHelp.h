// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>

// Where the help commands point. The user guide is an HTML page shipped with
// the program: installed under <prefix>/share/quo/guide.html, found next to
// the binary (docs/guide.html or guide.html), or in the source tree of a
// build. The tips page is the public description of the todo.txt format.
class QuoHelp {
public:
    // Local path of the guide, or empty when no copy is found.
    static QString guidePath();
    // The guide's front page; falls back to the tips page when no copy is found.
    static QUrl homePageUrl();
    // The guide's section on daily use.
    static QUrl guideUrl();
    static QUrl tipsUrl();
};
