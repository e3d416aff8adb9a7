// The monitor window offscreen against kv60sim: event rows with names and colours, the filters,
// the alarm sound switch, an unknown card handed to card issuing, a silent door turning red,
// the other device windows asking for the line, and Esc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "comm/u_MjComm.h"
#include "core/device/CardFixture.h"
#include "data/db_Exec.h"
#include "device/IssueCardFrm.h"
#include "device/LineHolder.h"
#include "device/MonitorFrm.h"
#include "screens/ToolFram.h"

namespace {

// Lets the window poll until `done` holds; false after a generous timeout.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  // done() is tested before any events are pumped, so a condition that already holds returns true
  // at once. Each pass processes events for at most 20 ms, so the timeout can be overrun by about
  // one slice.
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Only top-level rows are read, in list order. With visibleOnly, rows a filter has hidden are
// skipped, so the result shows what the user sees, while Rows() still counts every row.
QStringList Column(const QTreeWidget* list, int column, bool visibleOnly = false) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    if (!visibleOnly || !row->isHidden()) texts << row->text(column);
  }
  return texts;
}

// A simulator record of type 2 with the given warnType; every other field keeps its default. The
// first test expects warnType 2 to be described as "Force Ingress".
kv60sim::Record Alarm(int warnType) {
  kv60sim::Record r;
  r.type = 2;
  r.warnType = warnType;
  return r;
}

class MonitorWindow : public CardFixture {
 protected:
  // Door Did 2 is put in group 1, "Entrances", which the first test treats as the back door. The
  // window is created only after these rows exist, because its door-group box must list
  // "Entrances".
  void SetUp() override {
    CardFixture::SetUp();
    AddBackDoorAndGroups();
    ExecSQL("insert into DoorGrp (DGrpId, DGrpName) values (1, 'Entrances')");
    ExecSQL("update Door set DGrpId=1 where Did=2");
    AddUser("0007", "Jane", "10000001");
    window = std::make_unique<TfrmMonitor>();
    window->show();
  }
  // The window is destroyed before the fixture's own teardown, which reverses the order used in
  // SetUp.
  void TearDown() override {
    window.reset();
    CardFixture::TearDown();
  }
  // Rows hidden by a filter are counted too, which is why the waits in the first test still
  // advance while a filter is on.
  int Rows() { return window->lvEvents->topLevelItemCount(); }

  std::unique_ptr<TfrmMonitor> window;
};

TEST_F(MonitorWindow, ShowsEachEventWithNamesAndColourAndFiltersThem) {
  // Once polling has started, this window is the registered holder of the line.
  ASSERT_TRUE(window->StartPolling());
  EXPECT_EQ(LineHolder(), window.get());
  controller->PresentCard("10000001");
  // Each event is waited for before the next one is raised, so the three rows arrive in a known
  // order.
  ASSERT_TRUE(PumpUntil([&] { return Rows() == 1; }));
  back->PresentCard("55555555", 1, false);
  ASSERT_TRUE(PumpUntil([&] { return Rows() == 2; }));
  back->RaiseEvent(Alarm(2));
  ASSERT_TRUE(PumpUntil([&] { return Rows() == 3; }));

  // Newest first.
  EXPECT_EQ(Column(window->lvEvents, TfrmMonitor::kDoor),
            QStringList({"Back door", "Back door", "Front door"}));
  EXPECT_EQ(Column(window->lvEvents, TfrmMonitor::kUser), QStringList({"", "", "Jane Doe (0007)"}));
  EXPECT_EQ(Column(window->lvEvents, TfrmMonitor::kDirection), QStringList({"", "out", "in"}));
  EXPECT_EQ(Column(window->lvEvents, TfrmMonitor::kDescription),
            QStringList({"Force Ingress", "Valid Card", "Valid Card"}));
  EXPECT_EQ(Column(window->lvEvents, TfrmMonitor::kKind),
            QStringList({"Alarm", "Unknown card", "Valid"}));
  // The kinds are listed newest first, matching rows 0 to 2, and each colour is read from the user
  // column's background.
  const TEventKind kinds[] = {TEventKind::Alarm, TEventKind::UnknownCard, TEventKind::Valid};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(window->lvEvents->topLevelItem(i)->background(TfrmMonitor::kUser).color(),
              TfrmMonitor::KindColour(kinds[i]));
  }
  // Exactly one sound so far: only the third event was an alarm.
  EXPECT_EQ(window->AlarmSounds(), 1);

  // Filters: the door group "Entrances" holds the back door only; then alarms only.
  window->cmbDoorGroup->setCurrentIndex(window->cmbDoorGroup->findText("Entrances"));
  EXPECT_EQ(Column(window->lvEvents, TfrmMonitor::kDoor, true),
            QStringList({"Back door", "Back door"}));
  // The kind filter is combined with the group filter that is still set, so only the back door's
  // alarm stays visible.
  window->cmbKind->setCurrentIndex(window->cmbKind->findText("Alarm"));
  EXPECT_EQ(Column(window->lvEvents, TfrmMonitor::kDescription, true),
            QStringList({"Force Ingress"}));
  // A new event of another kind stays hidden under the filter.
  controller->PresentCard("10000001");
  // The new front-door card adds a row, but both filters keep it hidden, so the visible count
  // stays at one.
  ASSERT_TRUE(PumpUntil([&] { return Rows() == 4; }));
  EXPECT_EQ(Column(window->lvEvents, TfrmMonitor::kDescription, true).size(), 1);

  // The sound switched off: an alarm is shown, silently.
  QTest::mouseClick(window->chkSound, Qt::LeftButton);
  EXPECT_FALSE(window->chkSound->isChecked());
  controller->RaiseEvent(Alarm(0));
  ASSERT_TRUE(PumpUntil([&] { return Rows() == 5; }));
  // A second alarm has arrived, but the count is still 1 because the sound is off.
  EXPECT_EQ(window->AlarmSounds(), 1);
}

TEST_F(MonitorWindow, PauseStopsPollingAndADoorThatStopsAnsweringTurnsRed) {
  ASSERT_TRUE(window->StartPolling());
  // Two rounds are waited for, so that each door's health row has been coloured by a real answer
  // before the fault is added.
  ASSERT_TRUE(PumpUntil([&] { return window->Engine()->Rounds() >= 2; }));
  // Row 1 of the health list is the back door and row 0 the front door.
  const QTreeWidgetItem* backHealth = window->lvHealth->topLevelItem(1);
  EXPECT_NE(backHealth->background(0).color(), TfrmMonitor::SilentColour());

  sim->line.AddFault(kv60sim::Fault::NoAnswer().For(2).Times(0));
  const int faultRound = window->Engine()->Rounds();
  ASSERT_TRUE(
      PumpUntil([&] { return backHealth->background(0).color() == TfrmMonitor::SilentColour(); }));
  // The back door must turn red within two polling rounds of the fault being added.
  EXPECT_LE(window->Engine()->Rounds() - faultRound, 2);
  EXPECT_NE(window->lvHealth->topLevelItem(0)->background(0).color(), TfrmMonitor::SilentColour());
  // Once the fault is cleared, the next answer restores the back door's colour.
  sim->line.ClearFaults();
  ASSERT_TRUE(
      PumpUntil([&] { return backHealth->background(0).color() != TfrmMonitor::SilentColour(); }));

  // "Pause" by keyboard: no exchange while paused.
  window->btnPause->setFocus();
  // Space on the focused button presses it, so the pause is reached through the keyboard.
  QTest::keyClick(window->btnPause, Qt::Key_Space);
  ASSERT_TRUE(window->Paused());
  EXPECT_FALSE(window->HoldsLine());
  // Any exchange already in flight is allowed to finish before counting, so that a late reply is
  // not counted against the pause.
  sim->line.WaitIdle();
  const size_t before = sim->line.Requests().size();
  // Twenty passes of up to 10 ms each give a polling timer time to fire if it were still running.
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(sim->line.Requests().size(), before);
  // A second press resumes polling, and the window takes the line back.
  QTest::keyClick(window->btnPause, Qt::Key_Space);
  EXPECT_TRUE(window->HoldsLine());

  window->RefreshChart();  // a line per door, with the samples so far
  const QList<QAbstractSeries*> lines = window->chartReply->chart()->series();
  // One series per door, with the front door first; it already holds samples from the rounds
  // above.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0]->name(), "Front door");
  EXPECT_GT(qobject_cast<QLineSeries*>(lines[0])->count(), 0);
}

TEST_F(MonitorWindow, AnUnknownCardsRowOpensCardIssuingWithThatCardWaiting) {
  ASSERT_TRUE(window->StartPolling());
  controller->PresentCard("10000001");
  controller->PresentCard("77777777");  // the current record is the last card presented
  // Two cards are presented, but only one row is expected, for the last card, "77777777".
  ASSERT_TRUE(PumpUntil([&] { return Rows() == 1; }));
  window->lvEvents->setFocus();
  window->lvEvents->setCurrentItem(window->lvEvents->topLevelItem(0));
  ASSERT_TRUE(window->btnIssueCard->isEnabled());

  QString waitingRow;
  bool pausedMeanwhile = false;
  // The zero-delay timer fires inside the dialog's own event loop, which the click below starts.
  // While the dialog is open, the lambda reads the monitor's pause state and the waiting card,
  // then rejects the dialog so the click returns.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfrmIssueCard*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    pausedMeanwhile = window->Paused();
    waitingRow = dialog->lvWaitingCard->currentItem()
                     ? dialog->lvWaitingCard->currentItem()->text(TfrmIssueCard::kCardNo)
                     : QString();
    dialog->reject();
  });
  QTest::mouseClick(window->btnIssueCard, Qt::LeftButton);
  EXPECT_EQ(waitingRow, "77777777");
  EXPECT_TRUE(pausedMeanwhile);
  // Polling resumes once the dialog is closed.
  EXPECT_FALSE(window->Paused());  // polling again after card issuing closed

  // A known card's row offers nothing.
  controller->PresentCard("10000001");
  ASSERT_TRUE(PumpUntil([&] { return Rows() == 2; }));
  window->lvEvents->setCurrentItem(window->lvEvents->topLevelItem(0));
  // Card issuing is offered only for a row with an unknown card.
  EXPECT_FALSE(window->btnIssueCard->isEnabled());
}

TEST_F(MonitorWindow, OtherDeviceWindowsAskForTheLineAndEscClosesTheMonitor) {
  ASSERT_TRUE(window->StartPolling());
  TframTool tools;
  // The queued "no" answers the question that the Synchronize button asks.
  messages.Answer(false);  // keep the monitor running: Synchronize does not open
  tools.btn_CommSync->click();
  // The question is asked exactly once, and the monitor keeps the line.
  EXPECT_EQ(messages.questions,
            QStringList({"The monitor has the serial line. Pause the monitor?"}));
  EXPECT_TRUE(window->HoldsLine());

  messages.Clear();
  messages.Answer(true);
  // With "yes" queued, claiming the line pauses the monitor.
  EXPECT_TRUE(ClaimLine());
  EXPECT_TRUE(window->Paused());
  // The second claim asks nothing, because a paused monitor no longer holds the line.
  EXPECT_TRUE(ClaimLine());  // a paused monitor holds nothing
  EXPECT_EQ(messages.questions.size(), 1);

  // Esc hides the window, clears the line holder and closes the port.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(LineHolder(), nullptr);
  EXPECT_FALSE(IsPortOpen(CurrentComPort));
}

}  // namespace
