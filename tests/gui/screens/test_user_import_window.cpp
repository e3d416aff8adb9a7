// The "Import users" window offscreen on a real database, driven by the keyboard and mouse.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "data/db_Exec.h"
#include "screens/ToolFram.h"
#include "screens/UserFram.h"
#include "screens/UserImportFrm.h"
#include "support/TestInstall.h"

// Fixture for the import tests. Each test starts with door Front and control group Day, plus a
// tab-separated hr.csv holding a header and two rows. The second row names door Back, which no
// Door row holds, so that row is the one the window rejects.
class UserImportWindow : public FreshInstall {
 protected:
  void SetUp() override {
    FreshInstall::SetUp();
    ExecSQL("insert into Door(Did, DeviceId, DName, DGrpId) values(1, 7, 'Front', 0)");
    ExecSQL(
        "insert into ControlGroup (CGrpId, CGroupName, WkSchemeId, HolidayPlanId, "
        "HldPlanEnabled) values (1, 'Day', 1, 1, '0')");
    // The file sits at the same Path() the tests later type into the file box. It is closed when
    // it goes out of scope at the end of SetUp, so its contents are written before any test reads
    // them.
    QFile file(Path("hr.csv"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "Certificate ID\tName\tGroup\tDoors\tControl group\n"
        "0001\tAnn Lee\tStaff\tFront\tDay\n"
        "0002\tBo\tStaff\tBack\tDay\n");
  }
  // Collects one column's text from every top-level plan row, in row order, so a whole column is
  // checked in one comparison. Per the tests, column 1 holds the action ("add" or "reject") and
  // column 4 holds the reason.
  static QStringList Column(const TfrmUserImport& form, int column) {
    QStringList texts;
    for (int i = 0; i < form.lvPlan->topLevelItemCount(); ++i)
      texts << form.lvPlan->topLevelItem(i)->text(column);
    return texts;
  }
};

TEST_F(UserImportWindow, ChecksImportsAndSkipsInvalidRowsByKeyboard) {
  TfrmUserImport form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Each of the three inputs must carry an accessible name. A failure names the widget by its
  // objectName.
  for (QWidget* input : std::initializer_list<QWidget*>{form.edtFile, form.edtRejects, form.lvPlan})
    EXPECT_FALSE(input->accessibleName().isEmpty()) << input->objectName().toStdString();

  form.edtFile->setFocus();
  QTest::keyClicks(form.edtFile, Path("hr.csv"));
  // Return in the file box loads the plan, so no dialog is needed to pick the file.
  QTest::keyClick(form.edtFile, Qt::Key_Return);
  EXPECT_EQ(Column(form, 1), QStringList({"add", "reject"}));
  EXPECT_EQ(Column(form, 4), QStringList({"", "Doors"}));
  EXPECT_EQ(form.lblSummary->text(), "1 to add, 0 to update, 1 rejected.");
  // The rejects path is built from the input name, so hr.csv gives hr-rejects.csv beside it. The
  // box stays disabled until skipping invalid rows is ticked.
  EXPECT_EQ(form.edtRejects->text(), Path("hr-rejects.csv"));
  EXPECT_FALSE(form.edtRejects->isEnabled());

  // By default a rejected row stops the import: nothing is stored, the window stays.
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  EXPECT_TRUE(messages.hints.last().startsWith("Nothing was imported"));
  EXPECT_EQ(Scalar("select count(*) from UserInfo"), "0");
  EXPECT_TRUE(form.isVisible());

  // Tab from the file box reaches the skip box; Space ticks it.
  form.edtFile->setFocus();
  // Three Tabs from the file box must reach chkSkipInvalid. The ASSERT stops the test if the tab
  // order changes, since Space would otherwise tick some other widget.
  for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), form.chkSkipInvalid);
  QTest::keyClick(form.chkSkipInvalid, Qt::Key_Space);
  EXPECT_TRUE(form.edtRejects->isEnabled());
  QTest::mouseClick(form.btnOK, Qt::LeftButton);
  // With skipping on, only the valid row 0001 is stored. Its Group column ends up as group Staff,
  // which the join confirms, and the rejected row is written to the rejects file.
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(messages.hints.last().startsWith("Imported: 1 added, 0 updated."));
  EXPECT_EQ(Scalar("select UGrpName from UserGrp join UserInfo on "
                   "UserGrp.UGrpId=UserInfo.UGrpId where UID='0001'"),
            "Staff");
  EXPECT_TRUE(QFile::exists(Path("hr-rejects.csv")));
}

TEST_F(UserImportWindow, TheUserPageAndTheToolsPageOfferImportAndExport) {
  TframUser page;
  EXPECT_TRUE(page.pmUserGrp->actions().contains(page.pmmImportUsers));
  EXPECT_TRUE(page.pmUserGrp->actions().contains(page.pmmExportUsers));
  // No tree node is selected here, yet the import entry stays visible.
  page.PreparepmUserGrp();  // nothing selected: still offered
  EXPECT_TRUE(page.pmmImportUsers->isVisible());
  TframTool tools;
  EXPECT_EQ(tools.btn_importUsers->text(), "Import users");
  EXPECT_EQ(tools.btn_exportUsers->text(), "Export users");
  // Tab goes down the column as it shows the buttons.
  EXPECT_EQ(tools.btn_report->nextInFocusChain(), tools.btn_revocations);
  EXPECT_EQ(tools.btn_revocations->nextInFocusChain(), tools.btn_importUsers);
  EXPECT_EQ(tools.btn_importUsers->nextInFocusChain(), tools.btn_exportUsers);
}
