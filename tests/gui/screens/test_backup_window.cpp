// The tools page's backup: the button, the run behind its progress dialog and the message that
// ends it, on a real installation folder and offscreen widgets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include "screens/BackupRun.h"
#include "screens/ToolFram.h"
#include "support/TestInstall.h"

class BackupWindow : public FreshInstall {};

TEST_F(BackupWindow, TheToolsPageBacksUpAndSaysWhereTheBackupIs) {
  TframTool page;
  auto* button = page.findChild<QToolButton*>("btn_backup");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Backup");
  // Reached by Tab where the column shows it.
  EXPECT_EQ(page.btn_exportUsers->nextInFocusChain(), button);
  EXPECT_EQ(button->nextInFocusChain(), page.btn_config);

  QTemporaryDir target;
  const TBackupOutcome outcome = RunBackupWithProgress(&page, target.path());
  ASSERT_TRUE(outcome.Ok) << outcome.Message.toStdString();
  ASSERT_EQ(messages.hints.size(), 1);
  EXPECT_TRUE(messages.hints[0].contains(QDir::toNativeSeparators(outcome.Folder)));
  EXPECT_TRUE(QFile::exists(outcome.Folder + "/Gatewarden.sqb"));
}

TEST_F(BackupWindow, AnUnwritableTargetGetsAClearMessage) {
  QTemporaryDir target;
  QFile taken(target.filePath("taken"));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.close();
  TframTool page;
  const TBackupOutcome outcome = RunBackupWithProgress(&page, target.filePath("taken"));
  EXPECT_FALSE(outcome.Ok);
  ASSERT_EQ(messages.hints.size(), 1);
  EXPECT_TRUE(messages.hints[0].startsWith("Cannot write into")) << messages.hints[0].toStdString();
  EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"taken"});
}
