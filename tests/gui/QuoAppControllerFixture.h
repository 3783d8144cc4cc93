// SPDX-License-Identifier: MIT
#pragma once
// A fixture with an app controller of its own, private settings and a folder for task lists.

#include "QuoGuiTestApp.h"
#include "TestSupport.h"

#include "core/app/QuoUserDefaults.h"
#include "gui/app/QuoAppController.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace QuoGuiTest {

class AppControllerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        m_settings = std::make_unique<SettingsScope>();
        m_controller = std::make_unique<QuoAppController>(QuoUserDefaults::standard());
    }
    void TearDown() override
    {
        QuoAppController::urlOpener() = [](const QUrl &) { return true; };
        m_controller.reset();
        processEvents();
        m_settings.reset();
    }
    // Writes a task list into the fixture's folder and returns its path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(QuoTestSupport::writeAll(path, bytes));
        return path;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsScope> m_settings;
    std::unique_ptr<QuoAppController> m_controller;
};

} // namespace QuoGuiTest
