# SPDX-License-Identifier: MIT
# `make package` (cmake --build build --target package): a Debian package of everything
# `cmake --install` puts under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_VENDOR "The Quo developers")
set(CPACK_PACKAGE_CONTACT "The Quo developers <developers@quo-editor.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for task lists in the todo.txt format")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUO_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quo-editor.org/")
# The run-time libraries (Qt 6 with Qt Charts, ICU, the C++ library) come from dpkg-shlibdeps;
# the window system plug-ins of Qt are loaded at run time, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SQLite driver of Qt SQL (the history of versions) is a plug-in too.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
# CPack writes the summary as the first line and this below it, one space in front of each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quo edits task lists kept as plain text in the todo.txt format: one task
a line, with priorities, projects, contexts, due and threshold dates and
recurrence. It sorts and filters the tasks, understands dates typed in
words, archives completed tasks and merges changes that other programs
make to the file.
.
The package also contains quo-cli, a command-line tool on the same engine
and settings, with man pages and completions for bash, zsh and fish.")

include(CPack)
