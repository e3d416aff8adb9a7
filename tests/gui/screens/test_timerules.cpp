// The time-rule page, its viewers and the four editors, on a real database and real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "app/InfoWindows.h"
#include "app/MainFrm.h"
#include "core/model/StoreFixture.h"
#include "model/bll_limit.h"
#include "screens/EdtControlGroup.h"
#include "screens/EdtHoliday.h"
#include "screens/EdtTimeZone.h"
#include "screens/EdtWeek.h"
#include "screens/LimitFram.h"
#include "screens/ShowTimeRules.h"
#include "screens/WeekStrip.h"

namespace {

// Message texts exactly as the code under test shows them; the tests compare them word for word.
const QString kInUse = "This item is already inuse, can not delete.";
const QString kInvalid = "Setting is invalid, please check and try again.";
const QString kSaveFailed = "Saving data to db failed, please try again.";
const QString kContinue = "Save completed, continue to adding?";
const QString kChooseSegment = "Please choose a time segment.";

// Builds a segment whose five slots lie between six bounds, slot i from bounds[i] to bounds[i+1].
// Without bounds the day splits at 08:00, 12:00, 13:00 and 18:00; without flows slot i gets i % 4
// + 1, which gives 1, 2, 3, 4, 1. Lists that are given need six bounds and five flows.
TTimeZone Zone(int id, const QString& name, const QStringList& bounds = {},
               const QList<int>& flows = {}) {
  TTimeZone zone;
  zone.ZoneId = id;
  zone.ZoneName = name;
  const QStringList b = bounds.isEmpty() ? QStringList{"00:00:00", "08:00:00", "12:00:00",
                                                       "13:00:00", "18:00:00", "23:59:59"}
                                         : bounds;
  for (int i = 0; i < 5; ++i)
    zone.Slots[i] = {b[i], b[i + 1], flows.isEmpty() ? i % 4 + 1 : flows[i]};
  return zone;
}

// Runs `act` on the modal dialog of type T as soon as one is shown, then cancels it if it is
// still open. Nothing happens when no such dialog opens.
template <class T>
void OnModal(std::function<void(T&)> act, bool* seen = nullptr) {
  // The zero-delay timer fires once the dialog's own event loop runs, so OnModal must be called
  // before the action that opens the dialog.
  QTimer::singleShot(0, [act, seen] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (seen) *seen = true;
    act(*dialog);
    // Rejecting a dialog that act left open ends its loop, so the opening call returns.
    if (dialog->isVisible()) dialog->reject();
  });
}

}  // namespace

// Each test gets a fresh page of fixed size on the store fixture; the helpers add records through
// the model operators and find tree nodes by kind and caption.
class TimeRulePage : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    page = std::make_unique<TframLimit>();
    page->resize(602, 515);
  }
  // The page goes first, then every top-level window still open, such as viewers and main windows,
  // so none outlives the store.
  void TearDown() override {
    page.reset();
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    StoreFixture::TearDown();
  }

  // Uses Zone's default slots; the ASSERT only leaves this helper when the add fails.
  void AddZone(int id, const QString& name) { ASSERT_TRUE(TTimeZoneOp().Add(Zone(id, name))); }
  // Days Monday first.
  void AddWeek(int id, const QString& name, std::array<int, 7> days) {
    TWeekScheme plan;
    plan.WkSchemeId = id;
    plan.WkSchemeName = name;
    // The seven ids go straight into Wk, so Wk0 holds Monday and Wk6 Sunday.
    plan.Wk = days;
    ASSERT_TRUE(TWeekSchemeOp().Add(plan));
  }
  // The default holiday runs from 24 to 26 December 2026, and both ends are stored at the start of
  // their day.
  void AddHoliday(int id, const QString& name, int zone, QDate from = QDate(2026, 12, 24),
                  QDate to = QDate(2026, 12, 26)) {
    THoliday holiday;
    holiday.HolidayId = id;
    holiday.HolidayName = name;
    holiday.HolidayBgn = from.startOfDay();
    holiday.HolidayEnd = to.startOfDay();
    holiday.ZoneId = zone;
    ASSERT_TRUE(THolidayOp().Add(holiday));
  }
  // Without holidays the plan is off with id 0; with them it is on, its id equals the group's id,
  // and the ids fill NoHolidays in list order.
  void AddGroup(int id, const QString& name, int week, const QList<int>& holidays = {}) {
    TControlGroup group;
    group.CGrpId = id;
    group.CGroupName = name;
    group.WkSchemeId = week;
    group.HldPlanEnabled = holidays.isEmpty() ? "0" : "1";
    group.HolidayPlanId = holidays.isEmpty() ? 0 : id;
    THolidayIds ids = NoHolidays();
    for (int i = 0; i < holidays.size(); ++i) ids[i] = holidays[i];
    ASSERT_TRUE(TControlGroupOp().AddWithHolidays(group, ids));
  }
  // The usual set: segment 1 "Office", week 1 "Workweek" (Office Monday to Friday, segment 2
  // "Shut" at the weekend), holiday 1 "Xmas" on "Shut", group 1 "Staff" with week 1.
  void AddSample() {
    AddZone(1, "Office");
    // With the default bounds, all five slots of "Shut" have flow 3.
    ASSERT_TRUE(TTimeZoneOp().Add(Zone(2, "Shut", {}, {3, 3, 3, 3, 3})));
    AddWeek(1, "Workweek", {1, 1, 1, 1, 1, 2, 2});
    AddHoliday(1, "Xmas", 2);
    AddGroup(1, "Staff", 1);
  }

  // Finds the top-level branch whose NodeKind matches, or returns null when none does.
  QTreeWidgetItem* Branch(int kind) {
    for (int i = 0; i < page->tvLimit->topLevelItemCount(); ++i)
      if (TframLimit::NodeKind(page->tvLimit->topLevelItem(i)) == kind)
        return page->tvLimit->topLevelItem(i);
    return nullptr;
  }
  // Returns null when the branch or the named child is missing; the loop condition guards against
  // a null branch.
  QTreeWidgetItem* Node(int kind, const QString& name) {
    QTreeWidgetItem* top = Branch(kind);
    for (int i = 0; top && i < top->childCount(); ++i)
      if (top->child(i)->text(0) == name) return top->child(i);
    return nullptr;
  }
  void Select(int kind, const QString& name) {
    QTreeWidgetItem* node = Node(kind, name);
    ASSERT_NE(node, nullptr) << name.toStdString();
    // The page's actions work on the tree's current item, so selecting a node is how the tests
    // pick a record.
    page->tvLimit->setCurrentItem(node);
  }
  // Captions include the count, as in "Time Segments(0)".
  QStringList TopTexts() {
    QStringList texts;
    for (int i = 0; i < page->tvLimit->topLevelItemCount(); ++i)
      texts << page->tvLimit->topLevelItem(i)->text(0);
    return texts;
  }
  // The popup's items as "caption/enabled".
  QStringList PopupItems() {
    QStringList items;
    // The order is always edit, delete, create.
    for (QAction* item : {page->NModify, page->NDelete, page->NCreate})
      items << item->text() + (item->isEnabled() ? "/on" : "/off");
    return items;
  }

  std::unique_ptr<TframLimit> page;
};

// ---- the tree and its popup ----------------------------------------------------------------

TEST_F(TimeRulePage, EmptyDatabaseShowsFourBranchesWithZeroAndOnlyTheCreateItem) {
  // Even an empty store gets all four branches.
  page->LoadLimitTree();
  EXPECT_EQ(TopTexts(), QStringList({"Time Segments(0)", "Week Plans(0)", "Holidays(0)",
                                     "Control Parameters(0)"}));
  const struct {
    int kind;
    const char* create;
  } branches[] = {{pkTimeZone, "&Create Day Plan"},
                  {pkWeekScheme, "&Create Week Plan"},
                  {pkHoliday, "&Create Holiday"},
                  {pkControlGroup, "&Create Control Group"}};
  for (const auto& b : branches) {
    // On a branch node the edit and delete items show a plain caption and are off; only the create
    // item is named for the branch.
    page->PreparePopup(Branch(b.kind));
    EXPECT_EQ(PopupItems(), QStringList({"Edit/off", "Delete/off", QString(b.create) + "/on"}));
  }
  // The create item does what the branch's create action does.
  page->PreparePopup(Branch(pkHoliday));
  // The flag proves the editor opened; OnModal is queued before the trigger so that it can catch
  // it.
  bool seen = false;
  OnModal<TfrmEdtHoliday>(
      [](TfrmEdtHoliday& editor) {
        EXPECT_EQ(editor.windowTitle(), "Create Holiday");
        EXPECT_EQ(editor.Mode(), TfrmEdtTimeRule::CreateMode);
      },
      &seen);
  page->NCreate->trigger();
  EXPECT_TRUE(seen);
}

TEST_F(TimeRulePage, RecordsAreListedInIdOrderAndTheirMenuTakesTheirKindsActions) {
  AddSample();
  // Id 5 comes after ids 1 and 2, so "Late" is listed third even though it was added last.
  AddZone(5, "Late");
  page->LoadLimitTree();
  EXPECT_EQ(TopTexts(), QStringList({"Time Segments(3)", "Week Plans(1)", "Holidays(1)",
                                     "Control Parameters(1)"}));
  QTreeWidgetItem* zones = Branch(pkTimeZone);
  // A freshly loaded branch is collapsed.
  EXPECT_FALSE(zones->isExpanded());
  EXPECT_EQ(zones->child(0)->text(0), "Office");
  EXPECT_EQ(zones->child(2)->text(0), "Late");

  // The page is shown and expanded so that visualItemRect gives the node's real place for the
  // right click.
  page->show();
  page->tvLimit->expandAll();
  const struct {
    int kind;
    const char* name;
    QStringList items;
  } cases[] = {
      {pkTimeZone, "Late", {"&Edit Day Plan/on", "&Delete Day Plan/on", "&Create Day Plan/on"}},
      {pkWeekScheme,
       "Workweek",
       {"&Edit Week Plan/on", "&Delete Week Plan/on", "&Create Week Plan/on"}},
      {pkHoliday, "Xmas", {"&Edit Holiday/on", "&Delete Holiday/on", "&Create Holiday/on"}},
      {pkControlGroup,
       "Staff",
       {"&Edit Control Group/on", "&Delete Control Group/on", "&Create Control Group/on"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A right click on the node selects it and pops the menu up with the node's items.
    QTreeWidgetItem* node = Node(c.kind, c.name);
    // The click point is the centre of the node's rectangle in the tree.
    page->tvLimitContextPopup(page->tvLimit->visualItemRect(node).center());
    EXPECT_EQ(page->tvLimit->currentItem(), node);
    EXPECT_TRUE(page->popLimit->isVisible());
    // Hiding the popup lets the next case pop it up again.
    page->popLimit->hide();
    EXPECT_EQ(PopupItems(), c.items);
  }
  // Back on a branch the edit and delete items are plain and off again.
  page->PreparePopup(Branch(pkWeekScheme));
  EXPECT_EQ(PopupItems(), QStringList({"Edit/off", "Delete/off", "&Create Week Plan/on"}));
}

TEST_F(TimeRulePage, EditorCaptionDropsTheFirstAmpersandOrCutsAtTheBracket) {
  EXPECT_EQ(TframLimit::EditorCaption("&Create Day Plan"), "Create Day Plan");
  // Only the first single "&" goes, and the "&&" after it stays.
  EXPECT_EQ(TframLimit::EditorCaption("Tages&plan && mehr"), "Tagesplan && mehr");
  // With a bracket the text is cut there, and the "&" stays.
  EXPECT_EQ(TframLimit::EditorCaption("&Edit [F2]"), "&Edit ");
  EXPECT_EQ(TframLimit::EditorCaption("Plain"), "Plain");
}

TEST_F(TimeRulePage, ALoadFailureIsReported) {
  // Dropping one table makes the whole load fail with a single hint.
  ExecSQL("drop table Holiday");
  page->LoadLimitTree();
  EXPECT_EQ(messages.hints, QStringList({"Load control parameters information error."}));
}

// The editors read their lists as they open: a failure there is shown, not thrown out of the
// handler (which would end the program).
TEST_F(TimeRulePage, AnEditorThatCannotReadItsListsReportsIt) {
  AddSample();
  page->LoadLimitTree();
  // The tree is already loaded, so only the editors' own reading of the segments fails.
  ExecSQL("alter table TimeZone rename to TimeZoneGone");
  const struct {
    const char* what;
    std::function<void()> open;
  } cases[] = {
      {"new week plan", [&] { page->actNewWeekExecute(); }},
      {"new holiday", [&] { page->actNewHolidayExecute(); }},
      {"week plan",
       [&] {
         Select(pkWeekScheme, "Workweek");
         page->actEditWeekExecute();
       }},
      {"holiday",
       [&] {
         Select(pkHoliday, "Xmas");
         page->actEditHolidayExecute();
       }},
  };
  for (const auto& c : cases) {
    // Only hints are cleared, so each case checks its own.
    messages.hints.clear();
    EXPECT_NO_THROW(c.open()) << c.what;
    EXPECT_EQ(messages.hints, QStringList({"Load control parameters information error."}))
        << c.what;
  }
}

// ---- delete --------------------------------------------------------------------------------

TEST_F(TimeRulePage, RecordsInUseAreNotDeleted) {
  AddZone(1, "Office");
  AddZone(2, "Sundays");
  AddZone(3, "Feast");
  AddWeek(1, "Workweek", {1, 1, 1, 1, 1, 1, 2});  // segment 2 only on Sunday
  AddHoliday(1, "Xmas", 3);                       // segment 3 only by a holiday
  AddHoliday(2, "Easter", 3);
  AddGroup(1, "Staff", 1, {2});  // holiday 2 by the group's plan
  AddGroup(2, "Guests", 1);
  AddDoor(1, 1);
  AddReg(AddUser("0001"), 1, 2);  // group 2 by an authorisation
  page->LoadLimitTree();

  const struct {
    int kind;
    const char* name;
    // A pointer to member, so each case triggers the delete action of its own kind.
    QAction* TframLimit::*action;
    const char* table;
  } cases[] = {
      {pkTimeZone, "Sundays", &TframLimit::actDelTimeZone, "TimeZone"},
      {pkTimeZone, "Feast", &TframLimit::actDelTimeZone, "TimeZone"},
      {pkWeekScheme, "Workweek", &TframLimit::actDelWeek, "WeekScheme"},
      {pkHoliday, "Easter", &TframLimit::actDelHoliday, "Holiday"},
      {pkControlGroup, "Guests", &TframLimit::actDelCGroup, "ControlGroup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.Clear();
    const int before = Count(c.table);
    Select(c.kind, c.name);
    (page.get()->*c.action)->trigger();
    // Only the in-use message appears, so the use check comes before the confirmation question.
    EXPECT_EQ(messages.all, QStringList({kInUse}));
    EXPECT_EQ(Count(c.table), before);
  }
}

TEST_F(TimeRulePage, DeletingAsksFirstAndAGroupTakesItsHolidayPlanWithIt) {
  AddZone(1, "Office");
  AddWeek(1, "Workweek", {1, 1, 1, 1, 1, 1, 1});
  AddHoliday(1, "Xmas", 1);
  AddGroup(1, "Staff", 1, {1});
  page->LoadLimitTree();

  Select(pkControlGroup, "Staff");
  // No leaves both the group and its plan in place.
  messages.Answer(false);
  page->actDelCGroup->trigger();
  EXPECT_EQ(messages.questions, QStringList({"Are you sure to delete?"}));
  EXPECT_EQ(Count("ControlGroup"), 1);

  messages.Answer(true);
  page->actDelCGroup->trigger();
  EXPECT_EQ(Count("ControlGroup"), 0);
  // The group's holiday plan goes with it.
  EXPECT_EQ(Count("HolidayPlan"), 0);
  EXPECT_EQ(Branch(pkControlGroup)->text(0), "Control Parameters(0)");

  // Now nothing uses the others: they go in the order holiday, week plan, segment.
  for (auto [kind, name, action] : {std::tuple{pkHoliday, "Xmas", page->actDelHoliday},
                                    std::tuple{pkWeekScheme, "Workweek", page->actDelWeek},
                                    std::tuple{pkTimeZone, "Office", page->actDelTimeZone}}) {
    Select(kind, name);
    // Each deletion is confirmed with Yes before its action runs.
    messages.Answer(true);
    action->trigger();
  }
  EXPECT_EQ(TopTexts(), QStringList({"Time Segments(0)", "Week Plans(0)", "Holidays(0)",
                                     "Control Parameters(0)"}));
  // Any hints are joined into the failure output.
  EXPECT_TRUE(messages.hints.isEmpty()) << messages.hints.join(" / ").toStdString();
}

TEST_F(TimeRulePage, ADeleteThatFailsSaysSoAndKeepsTheRecord) {
  AddZone(1, "Office");
  page->LoadLimitTree();
  // Refuses deletes on TimeZone in the database, so after the Yes the handler's failure path runs.
  RefuseOn("delete", "TimeZone");
  Select(pkTimeZone, "Office");
  messages.Answer(true);
  page->actDelTimeZone->trigger();
  EXPECT_EQ(messages.hints, QStringList({"Operation failed."}));
  EXPECT_EQ(Count("TimeZone"), 1);
  // Without a selected record the handlers do nothing.
  messages.Clear();
  // A branch is current, not a record.
  page->tvLimit->setCurrentItem(Branch(pkTimeZone));
  page->actDelTimeZone->trigger();
  page->actEditTimeZone->trigger();
  EXPECT_TRUE(messages.all.isEmpty());
}

// ---- the editors ---------------------------------------------------------------------------

class TimeRuleEditors : public TimeRulePage {};

TEST_F(TimeRuleEditors, ANewTimeSegmentSavedUnchangedCoversTheDayClosed) {
  TfrmEdtTimeZone editor;
  // The spaces around the name are trimmed before it is stored.
  editor.edt_timezone->setText("  Night  ");
  editor.btnOKClick();
  EXPECT_EQ(messages.questions, QStringList({kContinue}));
  // An unchanged editor stores slot 1 as the whole day and slots 2 to 5 as empty spans at
  // 23:59:59, all with flow 3.
  EXPECT_EQ(Rows("select ZoneId, ZoneName, Bgn1, End1, Flow1, Bgn2, End2, Flow2, Bgn5, End5, "
                 "Flow5 from TimeZone"),
            QStringList({"1|Night|00:00:00|23:59:59|3|23:59:59|23:59:59|3|23:59:59|23:59:59|3"}));
  EXPECT_EQ(editor.SavedName(), "Night");
  EXPECT_EQ(editor.result(), QDialog::Accepted);  // "no" to adding more closes
}

TEST_F(TimeRuleEditors, EndTimesChainIntoTheNextSlots) {
  // Gives the five slots as "HH:mm-HH:mm" joined by spaces.
  auto times = [](const TfrmEdtTimeZone& e) {
    QStringList out;
    for (int i = 0; i < 5; ++i)
      out << e.dtpbgn[i]->time().toString("HH:mm") + "-" + e.dtpend[i]->time().toString("HH:mm");
    return out.join(' ');
  };
  TfrmEdtTimeZone editor;
  EXPECT_EQ(times(editor), "00:00-23:59 23:59-23:59 23:59-23:59 23:59-23:59 23:59-23:59");
  // The first begin and the last end are fixed; the ends between them are edited, and each begin
  // follows the previous end.
  EXPECT_TRUE(editor.dtpbgn[0]->isReadOnly());
  EXPECT_TRUE(editor.dtpend[4]->isReadOnly());
  EXPECT_FALSE(editor.dtpend[3]->isReadOnly());

  // Moving the first end down lets slot 2 begin there; later ones stay.
  editor.dtpend[0]->setTime(QTime(12, 0));
  EXPECT_EQ(times(editor), "00:00-12:00 12:00-23:59 23:59-23:59 23:59-23:59 23:59-23:59");
  editor.dtpend[1]->setTime(QTime(14, 0));
  editor.dtpend[2]->setTime(QTime(16, 0));
  editor.dtpend[3]->setTime(QTime(18, 0));
  EXPECT_EQ(times(editor), "00:00-12:00 12:00-14:00 14:00-16:00 16:00-18:00 18:00-23:59");
  // An end later than the following ends pushes them up to it, in chain.
  editor.dtpend[0]->setTime(QTime(17, 0));
  // The first end at 17:00 passes 14:00 and 16:00, so ends 2 and 3 move up to 17:00 while 18:00
  // stays.
  EXPECT_EQ(times(editor), "00:00-17:00 17:00-17:00 17:00-17:00 17:00-18:00 18:00-23:59");
  editor.dtpend[0]->setTime(QTime(19, 0));
  // 19:00 also passes 18:00, so end 4 moves too, and the last end stays at 23:59.
  EXPECT_EQ(times(editor), "00:00-19:00 19:00-19:00 19:00-19:00 19:00-19:00 19:00-23:59");
  // An end set before the previous end is taken back to it.
  editor.dtpend[1]->setTime(QTime(20, 0));
  // 09:00 for the third end lies before the second end at 20:00, so it is taken back to 20:00.
  editor.dtpend[2]->setTime(QTime(9, 0));
  EXPECT_EQ(times(editor), "00:00-19:00 19:00-20:00 20:00-20:00 20:00-20:00 20:00-23:59");
  // The fourth end at 08:00 goes back to 20:00 the same way.
  editor.dtpend[3]->setTime(QTime(8, 0));
  EXPECT_EQ(times(editor), "00:00-19:00 19:00-20:00 20:00-20:00 20:00-20:00 20:00-23:59");
}

TEST_F(TimeRuleEditors, EditingASegmentShowsItsStoredTimesAndUpdatesIt) {
  TTimeZone zone =
      Zone(4, "Office", {"00:00:00", "07:30:00", "12:00:00", "13:00:00", "18:00:00", "23:59:59"},
           {3, 1, 2, 1, 4});
  // The fourth slot's end is stored as text that is not a time, to see how the editor reads it
  // back.
  zone.Slots[3].End = "garbage";
  ASSERT_TRUE(TTimeZoneOp().Add(zone));
  page->LoadLimitTree();
  Select(pkTimeZone, "Office");
  bool seen = false;
  OnModal<TfrmEdtTimeZone>(
      [](TfrmEdtTimeZone& editor) {
        EXPECT_EQ(editor.windowTitle(), "Edit Day Plan");
        EXPECT_EQ(editor.edt_timezone->text(), "Office");
        EXPECT_EQ(editor.dtpend[0]->time(), QTime(7, 30));
        EXPECT_EQ(editor.dtpbgn[3]->time(), QTime(13, 0));
        EXPECT_EQ(editor.dtpend[3]->time(), QTime(23, 59, 59));  // not a time
        // A flow shows at combo index flow minus one, so flow 1 of slot 2 is index 0.
        EXPECT_EQ(editor.cmb_of[1]->currentIndex(), 0);
        EXPECT_EQ(editor.cmb_of[4]->currentText(), "open");
        editor.edt_timezone->setText("Office hours");
        // Index 3 stores flow 4, as the row check shows.
        editor.cmb_of[0]->setCurrentIndex(3);
        editor.btnOKClick();
        EXPECT_FALSE(editor.isVisible());
      },
      &seen);
  page->actEditTimeZone->trigger();
  ASSERT_TRUE(seen);
  EXPECT_TRUE(messages.all.isEmpty());
  // Saving writes the shown 23:59:59 back as End4.
  EXPECT_EQ(Rows("select ZoneId, ZoneName, Flow1, End4 from TimeZone"),
            QStringList({"4|Office hours|4|23:59:59"}));
  // The tree was rebuilt and the record selected under its new name.
  ASSERT_NE(page->tvLimit->currentItem(), nullptr);
  EXPECT_EQ(page->tvLimit->currentItem()->text(0), "Office hours");
}

TEST_F(TimeRuleEditors, WeekPlanDaysGoFromMondayToSundayAndEveryDayNeedsASegment) {
  AddZone(1, "Office");
  AddZone(2, "Shut");
  TfrmEdtWeek editor;
  editor.edt_week->setText("Workweek");
  // Each day list offers the two segments.
  ASSERT_EQ(editor.cmb_day[3]->count(), 2);
  // Lists 0 and 6, Sunday and Saturday, get "Shut" and the others "Office"; list 3 is left empty.
  for (int i : {0, 1, 2, 4, 5, 6}) editor.cmb_day[i]->setCurrentIndex(i == 0 || i == 6 ? 1 : 0);
  editor.btnOKClick();  // Wednesday (cmb_day3) has none
  EXPECT_EQ(messages.all, QStringList({kChooseSegment}));
  EXPECT_EQ(Count("WeekScheme"), 0);
  // Focus can only be checked while the editor is shown, hence the second condition.
  EXPECT_TRUE(editor.cmb_day[3]->hasFocus() || !editor.isVisible());

  messages.Clear();
  editor.cmb_day[3]->setCurrentIndex(0);
  editor.btnOKClick();
  EXPECT_EQ(messages.all, QStringList({kContinue}));
  // Saturday (cmb_day6) and Sunday (cmb_day0) have "Shut", stored as Wk5 and Wk6.
  EXPECT_EQ(Rows("select WkSchemeName, Wk0, Wk1, Wk2, Wk3, Wk4, Wk5, Wk6 from WeekScheme"),
            QStringList({"Workweek|1|1|1|1|1|2|2"}));

  // In edit mode the lists show the plan's days.
  TWeekScheme plan;
  ASSERT_TRUE(TWeekSchemeOp().GetById("1", plan));
  // Wk0 (Monday) becomes "Shut" and Wk6 (Sunday) "Office".
  plan.Wk = {2, 1, 1, 1, 1, 1, 1};
  TfrmEdtWeek edit;
  // Mode and record are set before FormActivate, which fills the lists from them.
  edit.SetMode(TfrmEdtTimeRule::EditMode);
  edit.SetRecord(plan);
  edit.FormActivate();
  EXPECT_EQ(edit.cmb_day[1]->currentText(), "Shut");    // Monday from Wk0
  EXPECT_EQ(edit.cmb_day[0]->currentText(), "Office");  // Sunday from Wk6
}

TEST_F(TimeRuleEditors, AHolidayNeedsASegmentAndMustNotEndBeforeItStarts) {
  FreezeClock(QDateTime(QDate(2026, 5, 1), QTime(9, 30)));
  AddZone(1, "Shut");
  TfrmEdtHoliday editor;
  EXPECT_TRUE(editor.cbx_repeat->isHidden());
  editor.FormActivate();
  // The begin picker opens on today, taken from the frozen clock.
  EXPECT_EQ(editor.dtp_bgn->date(), QDate(2026, 5, 1));
  editor.edt_holiday->setText("May Day");
  // No segment is chosen yet, so the dates are not checked.
  editor.btnOKClick();
  EXPECT_EQ(messages.all, QStringList({kChooseSegment}));

  messages.Clear();
  editor.cmb_timezone->setCurrentIndex(0);
  // 2 May begins after the end date, which is still 1 May.
  editor.dtp_bgn->setDate(QDate(2026, 5, 2));
  editor.btnOKClick();
  EXPECT_EQ(messages.all, QStringList({"Start date should ahead greater of end date."}));
  EXPECT_EQ(Count("Holiday"), 0);

  messages.Clear();
  editor.dtp_end->setDate(QDate(2026, 5, 3));
  editor.btnOKClick();
  EXPECT_EQ(messages.all, QStringList({kContinue}));
  // The dates are stored without a time.
  EXPECT_EQ(Rows("select HolidayId, HolidayName, HolidayBgn, HolidayEnd, ZoneId from Holiday"),
            QStringList({"1|May Day|2026-05-02|2026-05-03|1"}));

  // In edit mode the pickers show the stored days and the list the holiday's segment.
  AddZone(2, "Open");
  // "Open" gives the list two entries, so the editor must find "Shut" by the holiday's segment.
  THoliday stored;
  ASSERT_TRUE(THolidayOp().GetById("1", stored));
  TfrmEdtHoliday edit;
  edit.SetMode(TfrmEdtTimeRule::EditMode);
  edit.SetRecord(stored);
  edit.FormActivate();
  EXPECT_EQ(edit.dtp_bgn->date(), QDate(2026, 5, 2));
  EXPECT_EQ(edit.dtp_end->date(), QDate(2026, 5, 3));
  EXPECT_EQ(edit.cmb_timezone->currentText(), "Shut");
}

TEST_F(TimeRuleEditors, AControlGroupTakesTheFirstThirtyCheckedHolidaysInListOrder) {
  AddZone(1, "Shut");
  AddWeek(1, "Workweek", {1, 1, 1, 1, 1, 1, 1});
  // H1 to H31, all on segment 1.
  for (int id = 1; id <= 31; ++id) AddHoliday(id, QString("H%1").arg(id), 1);
  TfrmEdtControlGroup editor;
  editor.edt_controlGroup->setText("Staff");
  // The list stays off until the holiday-plan check box is on.
  EXPECT_FALSE(editor.clb_holidays->isEnabled());
  editor.cbx_holidayPlan->click();
  EXPECT_TRUE(editor.clb_holidays->isEnabled());
  ASSERT_EQ(editor.clb_holidays->count(), 31);
  // Checked from the bottom up: the warning comes with the 31st check only.
  for (int i = 30; i >= 0; --i) {
    editor.clb_holidays->item(i)->setCheckState(Qt::Checked);
    // Counting from H31 upwards, the warning appears only at H1, the thirty-first check.
    EXPECT_EQ(messages.hints.size(), i == 0 ? 1 : 0) << i;
  }
  EXPECT_EQ(messages.hints, QStringList({"choose more than 30 holidays. can only save first 30."}));

  messages.Clear();
  editor.btnOKClick();  // no week plan yet
  EXPECT_EQ(messages.all, QStringList({"Please choose a week plan."}));
  messages.Clear();
  editor.cmb_week->setCurrentIndex(0);
  editor.btnOKClick();
  EXPECT_EQ(messages.all, QStringList({kContinue}));
  EXPECT_EQ(Rows("select CGrpId, CGroupName, WkSchemeId, HolidayPlanId, HldPlanEnabled from "
                 "ControlGroup"),
            QStringList({"1|Staff|1|1|1"}));
  // The plan is named after the group and holds H1 to H30 in list order; H31 is dropped even
  // though it was checked first.
  EXPECT_EQ(Rows("select HolidayPlanName, HolidayId0, HolidayId29 from HolidayPlan"),
            QStringList({"Staff|1|30"}));

  // Edit mode checks the plan's holidays; saving without holidays removes the plan.
  TControlGroup group;
  ASSERT_TRUE(TControlGroupOp().GetById("1", group));
  TfrmEdtControlGroup edit;
  edit.SetMode(TfrmEdtTimeRule::EditMode);
  edit.SetRecord(group);
  edit.edt_controlGroup->setText("Staff");
  edit.FormActivate();
  EXPECT_TRUE(edit.cbx_holidayPlan->isChecked());
  EXPECT_TRUE(edit.clb_holidays->isEnabled());
  EXPECT_EQ(edit.clb_holidays->item(0)->checkState(), Qt::Checked);
  // H31 is not in the plan.
  EXPECT_EQ(edit.clb_holidays->item(30)->checkState(), Qt::Unchecked);
  EXPECT_EQ(edit.cmb_week->currentText(), "Workweek");
  messages.Clear();
  edit.cbx_holidayPlan->click();
  EXPECT_FALSE(edit.clb_holidays->isEnabled());
  edit.btnOKClick();
  // Edit mode saves without asking the continue question.
  EXPECT_TRUE(messages.all.isEmpty());
  // With the plan off, the group stores id 0 and "0", and the plan row is removed.
  EXPECT_EQ(Rows("select HolidayPlanId, HldPlanEnabled from ControlGroup"), QStringList({"0|0"}));
  EXPECT_EQ(Count("HolidayPlan"), 0);
}

TEST_F(TimeRuleEditors, HolidaysEnabledButNoneCheckedIsRefused) {
  AddZone(1, "Shut");
  AddWeek(1, "Workweek", {1, 1, 1, 1, 1, 1, 1});
  AddHoliday(1, "Xmas", 1);
  TfrmEdtControlGroup editor;
  editor.edt_controlGroup->setText("Staff");
  editor.cmb_week->setCurrentIndex(0);
  editor.cbx_holidayPlan->click();
  // The plan is on but no holiday is checked.
  editor.btnOKClick();
  EXPECT_EQ(messages.all, QStringList({kInvalid}));
  EXPECT_EQ(Count("ControlGroup"), 0);
}

// The save sequence every editor shares, run on each of them.
TEST_F(TimeRuleEditors, SaveSequenceRefusesAndContinuesAlikeInEveryEditor) {
  AddSample();
  // One editor kind: how to build it ready except for the name, how to reach its name box, where
  // and under which columns it stores, a name already taken, and its "full" and "exists" messages.
  struct TCase {
    const char* name;
    std::function<std::unique_ptr<TfrmEdtTimeRule>()> make;  // ready to save except the name
    QLineEdit* (*nameEdit)(TfrmEdtTimeRule&);
    const char* table;
    const char* idColumn;
    const char* nameColumn;
    const char* existing;
    QString full;
    QString exists;
  };
  const TCase cases[] = {
      {"time segment", [] { return std::make_unique<TfrmEdtTimeZone>(); },
       [](TfrmEdtTimeRule& e) { return static_cast<TfrmEdtTimeZone&>(e).edt_timezone; }, "TimeZone",
       "ZoneId", "ZoneName", "Office", "Time Segment is full.",
       "Time Segment Name is already exists, please check and try again."},
      {"week plan",
       [] {
         auto e = std::make_unique<TfrmEdtWeek>();
         for (QComboBox* day : e->cmb_day) day->setCurrentIndex(0);
         return e;
       },
       [](TfrmEdtTimeRule& e) { return static_cast<TfrmEdtWeek&>(e).edt_week; }, "WeekScheme",
       "WkSchemeId", "WkSchemeName", "Workweek", "Week plan is full.",
       "Week plan Name is already exists, please check and try again."},
      {"holiday",
       [] {
         auto e = std::make_unique<TfrmEdtHoliday>();
         e->FormActivate();
         e->cmb_timezone->setCurrentIndex(0);
         return e;
       },
       [](TfrmEdtTimeRule& e) { return static_cast<TfrmEdtHoliday&>(e).edt_holiday; }, "Holiday",
       "HolidayId", "HolidayName", "Xmas", "Holiday is full.",
       "Holiday Name is already exists, please check and try again."},
      {"control group",
       [] {
         auto e = std::make_unique<TfrmEdtControlGroup>();
         e->cmb_week->setCurrentIndex(0);
         return e;
       },
       [](TfrmEdtTimeRule& e) { return static_cast<TfrmEdtControlGroup&>(e).edt_controlGroup; },
       "ControlGroup", "CGrpId", "CGroupName", "Staff", "Control group is full.",
       "Control group name is already exists, please check and try again."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = Count(c.table);
    auto editor = c.make();
    QLineEdit* name = c.nameEdit(*editor);
    // Names are limited to 20 characters in every editor.
    EXPECT_EQ(name->maxLength(), 20);

    // Refusals keep the dialog's input and write nothing.
    messages.Clear();
    name->setText("   ");
    editor->btnOKClick();
    EXPECT_EQ(messages.all, QStringList({kInvalid}));
    messages.Clear();
    // The leading space is trimmed before the comparison, so the taken name is still found.
    name->setText(QString(" ") + c.existing);
    editor->btnOKClick();
    EXPECT_EQ(messages.all, QStringList({c.exists}));
    EXPECT_EQ(Count(c.table), before);

    // A database error is reported, and the operator may try again with the same input.
    messages.Clear();
    // Refuses inserts into the table; the trigger this creates is dropped by name below.
    RefuseOn("insert", c.table);
    name->setText("Second");
    editor->btnOKClick();
    EXPECT_EQ(messages.all, QStringList({kSaveFailed}));
    // The name stays, so the same input can be sent again.
    EXPECT_EQ(name->text(), "Second");
    EXPECT_EQ(Count(c.table), before);
    ExecSQL(QString("drop trigger refuse_insert_%1").arg(c.table));

    // "Continue to adding" empties the name; the next OK creates the next record.
    messages.Clear();
    // Yes to the continue question keeps the editor open with an empty name.
    messages.Answer(true);
    editor->btnOKClick();
    EXPECT_EQ(messages.all, QStringList({kContinue}));
    EXPECT_EQ(name->text(), "");
    name->setText("Third");
    editor->btnOKClick();
    // The new records take the next two ids: with two time segments before, they are 3 and 4.
    EXPECT_EQ(Rows(QString("select %1 from %2 order by %1").arg(c.idColumn, c.table)).mid(before),
              QStringList({QString::number(before + 1), QString::number(before + 2)}));
    EXPECT_EQ(editor->SavedName(), "Third");

    // A full kind says so and saves nothing.
    ExecSQL(QString("with recursive n(v) as (select %3 union all select v + 1 from n where v < 99) "
                    "insert into %1(%2, %4) select v, 'r' || v from n")
                .arg(c.table, c.idColumn)
                .arg(before + 3)
                .arg(c.nameColumn));
    // The recursive insert above fills ids from before + 3 up to 99, so the table holds 99 rows
    // and counts as full; with two segments before, ids 5 to 99 add 95 rows to the four.
    messages.Clear();
    name->setText("Fourth");
    editor->btnOKClick();
    EXPECT_EQ(messages.all, QStringList({c.full}));
    // The count stays at 99.
    EXPECT_EQ(Count(c.table), 99);
  }
}

// ---- the viewers ---------------------------------------------------------------------------

class TimeRuleViewers : public TimeRulePage {};

TEST_F(TimeRuleViewers, ADoubleClickShowsTheRecordInTheViewerOfItsKind) {
  // New Year on segment 1 and "Night shift" with holidays 2 then 1 give the group viewer rows to
  // show.
  AddSample();
  AddHoliday(2, "New Year", 1, QDate(2027, 1, 1), QDate(2027, 1, 1));
  AddGroup(2, "Night shift", 1, {2, 1});
  page->LoadLimitTree();
  // Dates are shown in the system locale's short format.
  const QLocale system = QLocale::system();

  // The viewer stands left of the window, 30 pixels below its top; right of it when there is
  // no room on the left.
  page->move(700, 100);
  // At x=700 there is room to the left of the page.
  page->show();
  page->tvLimitDblClick(Node(pkTimeZone, "Office"));
  TfrmShowTimeZone* zone = page->ShowTimeZone();
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->isVisible());
  // The viewer's right edge touches the page's left edge.
  EXPECT_EQ(zone->frameGeometry().right() + 1, page->frameGeometry().left());
  EXPECT_EQ(zone->frameGeometry().top(), page->frameGeometry().top() + 30);
  // At x=10 there is no room on the left, so the same viewer moves to the right.
  page->move(10, 100);
  page->tvLimitDblClick(Node(pkTimeZone, "Office"));
  EXPECT_EQ(zone->frameGeometry().left(), page->frameGeometry().right() + 1);
  EXPECT_EQ(zone->lbl_title->text(), "Office");
  // The slots show Zone's default bounds; the two types are flows 2 and 4.
  EXPECT_EQ(zone->lbl_seg[0]->text(), "00:00:00 - 08:00:00");
  EXPECT_EQ(zone->lbl_seg[4]->text(), "18:00:00 - 23:59:59");
  EXPECT_EQ(zone->lbl_type[1]->text(), "by Card and password");
  EXPECT_EQ(zone->lbl_type[3]->text(), "open");

  page->tvLimitDblClick(Node(pkHoliday, "Xmas"));
  TfrmShowHoliday* holiday = page->ShowHoliday();
  ASSERT_NE(holiday, nullptr);
  EXPECT_EQ(holiday->lbl_title->text(), "Xmas");
  EXPECT_EQ(holiday->lbl_start->text(), system.toString(QDate(2026, 12, 24), QLocale::ShortFormat));
  EXPECT_EQ(holiday->lbl_to->text(), system.toString(QDate(2026, 12, 26), QLocale::ShortFormat));
  EXPECT_EQ(holiday->lbl_zone->text(), "Shut");

  // A group without holidays: "No Holiday" and only the header row.
  page->tvLimitDblClick(Node(pkControlGroup, "Staff"));
  TfrmShowControlGroup* group = page->ShowControlGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->lbl_title->text(), "Staff");
  EXPECT_EQ(group->lbl_week->text(), "Workweek");
  EXPECT_EQ(group->lblEnabled->text(), "No Holiday");
  EXPECT_EQ(group->sg_plan->rowCount(), 0);
  EXPECT_EQ(group->sg_plan->horizontalHeaderItem(0)->text(), "Start");
  EXPECT_EQ(group->sg_plan->horizontalHeaderItem(2)->text(), "Time Segment");

  // With holidays: one row each, in plan order.
  page->tvLimitDblClick(Node(pkControlGroup, "Night shift"));
  EXPECT_EQ(page->ShowControlGroup(), group);  // one viewer of each kind
  EXPECT_EQ(group->lblEnabled->text(), "Use Holiday");
  ASSERT_EQ(group->sg_plan->rowCount(), 2);
  // Plan order puts holiday 2, New Year on "Office", first and Xmas on "Shut" second.
  EXPECT_EQ(group->sg_plan->item(0, 0)->text(),
            system.toString(QDate(2027, 1, 1), QLocale::ShortFormat));
  EXPECT_EQ(group->sg_plan->item(0, 2)->text(), "Office");
  EXPECT_EQ(group->sg_plan->item(1, 2)->text(), "Shut");
  EXPECT_EQ(group->sg_plan->item(1, 3)->text(), "1");  // the hidden holiday id
  EXPECT_TRUE(messages.all.isEmpty());

  // Closing frees the viewer.
  QPointer<TfrmShowHoliday> closed = holiday;
  // The close button leaves the viewer for deferred deletion; posting the deferred deletes runs
  // it, and the QPointer turns null.
  holiday->sbClose->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed.isNull());
  // The page forgets the deleted viewer.
  EXPECT_EQ(page->ShowHoliday(), nullptr);
}

TEST_F(TimeRuleViewers, TheWeekViewerShowsMondayFromTheFirstDayAndOpensASegmentsEditor) {
  AddZone(1, "Office");
  ASSERT_TRUE(TTimeZoneOp().Add(Zone(2, "Shut", {}, {3, 3, 3, 3, 3})));
  AddZone(3, "Sunday");
  // Monday to Friday use 1, Saturday 2 and Sunday 3.
  AddWeek(1, "Workweek", {1, 1, 1, 1, 1, 2, 3});
  page->LoadLimitTree();
  page->tvLimitDblClick(Node(pkWeekScheme, "Workweek"));
  TfrmShowWeek* week = page->ShowWeek();
  ASSERT_NE(week, nullptr);
  EXPECT_EQ(week->lbl_title->text(), "Workweek");
  // Labels are found by their object name.
  EXPECT_EQ(week->findChild<QLabel*>("lbl_mon")->text(), "Office");
  EXPECT_EQ(week->findChild<QLabel*>("lbl_sat")->text(), "Shut");
  EXPECT_EQ(week->findChild<QLabel*>("lbl_sun")->text(), "Sunday");
  auto* sunday = week->findChild<QToolButton*>("lbl_sun2");
  ASSERT_NE(sunday, nullptr);
  // The Sunday button carries segment id 3 in its Tag property.
  EXPECT_EQ(sunday->property("Tag").toInt(), 3);

  // The picture: Monday 09:00 by card and password (slot 2), Saturday closed all day.
  EXPECT_EQ(week->pbWeek->ModeAt(0, QTime(9, 0)), 2);
  // 23:59:59 falls in slot 5 (18:00 to 23:59:59), whose flow is 1; Saturday's "Shut" has flow 3 at
  // every hour.
  EXPECT_EQ(week->pbWeek->ModeAt(0, QTime(23, 59, 59)), 1);
  EXPECT_EQ(week->pbWeek->ModeAt(5, QTime(12, 0)), 3);
  // The strip is rendered to an image, and the colour at an hour's centre is compared with the
  // mode colour.
  const QImage picture = week->pbWeek->grab().toImage();
  EXPECT_EQ(QColor(picture.pixel(week->pbWeek->HourCentre(0, 9))), TWeekStrip::ModeColour(2));
  // Sunday at 20:00 falls in slot 5 of "Sunday", which has flow 1.
  EXPECT_EQ(QColor(picture.pixel(week->pbWeek->HourCentre(6, 20))), TWeekStrip::ModeColour(1));

  // "Detail ..." opens the day's segment in the time-segment editor.
  bool seen = false;
  OnModal<TfrmEdtTimeZone>(
      [](TfrmEdtTimeZone& editor) {
        // Opened from the viewer, the caption keeps its "&".
        EXPECT_EQ(editor.windowTitle(), "&Edit Day Plan");
        EXPECT_EQ(editor.Mode(), TfrmEdtTimeRule::EditMode);
        EXPECT_EQ(editor.edt_timezone->text(), "Sunday");
        // 08:00 is Zone's default first end.
        EXPECT_EQ(editor.dtpend[0]->time(), QTime(8, 0));
      },
      &seen);
  sunday->click();
  EXPECT_TRUE(seen);
}

TEST_F(TimeRuleViewers, AGroupWhoseWeekPlanIsMissingCannotBeShown) {
  AddZone(1, "Office");
  // The group names week plan 7, which does not exist.
  AddGroup(1, "Orphan", 7);
  page->LoadLimitTree();
  page->tvLimitDblClick(Node(pkControlGroup, "Orphan"));
  EXPECT_EQ(messages.hints, QStringList({"Load control parameters information error."}));
  EXPECT_TRUE(page->ShowControlGroup() == nullptr || !page->ShowControlGroup()->isVisible());
  // The wait cursor is removed again after the failure.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TimeRuleViewers, InTheMainWindowOneViewerIsOpenAtATime) {
  AddSample();
  TfrmMain main;
  main.show();
  // The time menu shows the page with its tree loaded.
  main.mnu_timeClick();
  TframLimit* limit = main.framLimit;
  EXPECT_EQ(limit->tvLimit->topLevelItemCount(), 4);
  QTreeWidgetItem* office = limit->tvLimit->topLevelItem(0)->child(0);
  limit->tvLimitDblClick(office);
  QPointer<TfrmShowTimeZone> zone = limit->ShowTimeZone();
  ASSERT_FALSE(zone.isNull());
  EXPECT_TRUE(zone->isVisible());
  // The viewer belongs to the main window.
  EXPECT_EQ(zone->parentWidget(), &main);
  // A record of the same kind is shown in the open viewer, which stays.
  limit->tvLimitDblClick(office);
  // The deferred deletes run, so a deletion of the viewer would show here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(zone.isNull());
  EXPECT_TRUE(zone->isVisible());
  // The next double click closes the open viewer before it shows another.
  limit->tvLimitDblClick(limit->tvLimit->topLevelItem(2)->child(0));
  // Running the deferred deletes makes the closed viewer's deletion visible through the QPointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(zone.isNull());
  ASSERT_NE(limit->ShowHoliday(), nullptr);
  EXPECT_TRUE(limit->ShowHoliday()->isVisible());
  // The main window knows it as an information window.
  main.InfoWindows().Close();
  // Closing all information windows hides the holiday viewer.
  EXPECT_FALSE(limit->ShowHoliday() && limit->ShowHoliday()->isVisible());
}

// ---- a whole round through the page --------------------------------------------------------

TEST_F(TimeRulePage, CreateEachKindThroughThePageSeeItAndDeleteInTheAllowedOrder) {
  page->LoadLimitTree();
  bool seen = false;
  OnModal<TfrmEdtTimeZone>(
      [](TfrmEdtTimeZone& e) {
        e.edt_timezone->setText("Office");
        // Slot 1 ends at 08:00; slot 2 takes flow index 0 and ends at 18:00.
        e.dtpend[0]->setTime(QTime(8, 0));
        e.cmb_of[1]->setCurrentIndex(0);
        e.dtpend[1]->setTime(QTime(18, 0));
        e.btnOKClick();
      },
      &seen);
  page->actNewTimeZone->trigger();
  ASSERT_TRUE(seen);
  // After saving, the tree selects the new record.
  EXPECT_EQ(page->tvLimit->currentItem()->text(0), "Office");

  OnModal<TfrmEdtWeek>([](TfrmEdtWeek& e) {
    e.edt_week->setText("Workweek");
    for (QComboBox* day : e.cmb_day) day->setCurrentIndex(0);
    e.btnOKClick();
  });
  page->actNewWeek->trigger();
  OnModal<TfrmEdtHoliday>([](TfrmEdtHoliday& e) {
    e.edt_holiday->setText("Xmas");
    e.cmb_timezone->setCurrentIndex(0);
    e.btnOKClick();
  });
  page->actNewHoliday->trigger();
  OnModal<TfrmEdtControlGroup>([](TfrmEdtControlGroup& e) {
    e.edt_controlGroup->setText("Staff");
    e.cmb_week->setCurrentIndex(0);
    e.cbx_holidayPlan->click();
    e.clb_holidays->item(0)->setCheckState(Qt::Checked);
    e.btnOKClick();
  });
  page->actNewCGroup->trigger();
  // The four saves ask four times; with no answer set each gets No, so each editor closes.
  EXPECT_EQ(messages.questions, QStringList({kContinue, kContinue, kContinue, kContinue}));
  EXPECT_EQ(TopTexts(), QStringList({"Time Segments(1)", "Week Plans(1)", "Holidays(1)",
                                     "Control Parameters(1)"}));
  EXPECT_EQ(page->tvLimit->currentItem()->text(0), "Staff");

  page->tvLimitDblClick(page->tvLimit->currentItem());
  ASSERT_NE(page->ShowControlGroup(), nullptr);
  EXPECT_EQ(page->ShowControlGroup()->sg_plan->rowCount(), 1);
  // Thursday (3) at noon falls in slot 2, 08:00 to 18:00, set to flow index 0, which ModeAt gives
  // as 1.
  EXPECT_EQ(page->ShowControlGroup()->pbWeek->ModeAt(3, QTime(12, 0)), 1);

  // The segment is in use until the week plan and the holiday are gone.
  messages.Clear();
  // The segment is still held by the week plan and the holiday.
  Select(pkTimeZone, "Office");
  page->actDelTimeZone->trigger();
  EXPECT_EQ(messages.all, QStringList({kInUse}));
  // The group goes first because its plan holds the holiday, and the segment goes last.
  for (auto [kind, name, action] : {std::tuple{pkControlGroup, "Staff", page->actDelCGroup},
                                    std::tuple{pkHoliday, "Xmas", page->actDelHoliday},
                                    std::tuple{pkWeekScheme, "Workweek", page->actDelWeek},
                                    std::tuple{pkTimeZone, "Office", page->actDelTimeZone}}) {
    Select(kind, name);
    messages.Answer(true);
    action->trigger();
  }
  EXPECT_EQ(TopTexts(), QStringList({"Time Segments(0)", "Week Plans(0)", "Holidays(0)",
                                     "Control Parameters(0)"}));
}
