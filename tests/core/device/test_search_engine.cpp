// The read-back engine against a simulated controller whose contents are known: the rows of
// each kind, names from the database, the failures and what stays of a read that fails.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSet>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "core/device/SearchFixture.h"
#include "data/bll_SerialPort.h"

using kv60sim::Fault;

namespace {

// Each Run builds a new engine over the same host, so the rows, range and positions the host
// records build up across runs within one test.
class SearchEngine : public SearchFixture {
 protected:
  TSearchResult Run(TSearchPage page, int deviceId = 1) {
    TCommSearchEngine engine(host);
    return engine.Run(page, deviceId, host);
  }

  RecordingSearchHost host;
};

// A zone is five begin times with one mode each; the row read back ends each span where the next
// begins and the last at 23:59:59.
kv60sim::TimeZone Zone(std::array<QTime, 5> begin, std::array<int, 5> mode) {
  kv60sim::TimeZone zone;
  zone.begin = begin;
  zone.mode = mode;
  return zone;
}

TEST_F(SearchEngine, TimeZonesHeldAreListedInIdOrderWithDatabaseNames) {
  controller->SetTimeZone(
      1, Zone({QTime(8, 0), QTime(12, 0), QTime(13, 30), QTime(18, 0), QTime(22, 0)},
              {0, 1, 2, 3, 0}));
  controller->SetTimeZone(
      5,
      Zone({QTime(0, 0), QTime(6, 15), QTime(7, 0), QTime(20, 0), QTime(23, 0)}, {3, 3, 0, 1, 2}));
  NameZone(1, "Office hours");  // zone 5 is unknown to the database

  EXPECT_EQ(Run(TSearchPage::TimeZones), TSearchResult::Done);

  ASSERT_EQ(host.rows.size(), 2u);
  // Row layout: name, id, then begin, end and mode text for each of the five spans; mode 0 reads
  // "by Card", 1 "by Card and password", 2 "closed", 3 "open".
  EXPECT_EQ(host.rows[0],
            QStringList({"Office hours", "1", "08:00:00", "12:00:00", "by Card", "12:00:00",
                         "13:30:00", "by Card and password", "13:30:00", "18:00:00", "closed",
                         "18:00:00", "22:00:00", "open", "22:00:00", "23:59:59", "by Card"}));
  // Zone 5 has no database name, so its row starts with "No Setting".
  EXPECT_EQ(host.rows[1],
            QStringList({"No Setting", "5", "00:00:00", "06:15:00", "open", "06:15:00", "07:00:00",
                         "open", "07:00:00", "20:00:00", "by Card", "20:00:00", "23:00:00",
                         "by Card and password", "23:00:00", "23:59:59", "closed"}));
  // The bar runs from 0 to 98 with only two zones held, and its last position reaches the end.
  EXPECT_EQ(host.range, std::make_pair(0, 98));
  EXPECT_EQ(host.positions.back(), 98);
  // Each row shows as soon as it is read.
  EXPECT_EQ(host.rowsAtStep[1], 1);
  EXPECT_EQ(host.rowsAtStep[5], 2);
  EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(SearchEngine, WeekPlanColumnsStartOnSundayWithTheSeventhZone) {
  kv60sim::WeekPlan plan;
  plan.zones = {1, 2, 3, 4, 5, 6, 7};  // Monday .. Sunday
  controller->SetWeekPlan(2, plan);
  kv60sim::WeekPlan unknownZones;
  unknownZones.zones = {0, 0, 0, 0, 0, 0, 40};
  controller->SetWeekPlan(3, unknownZones);
  for (int id = 1; id <= 7; ++id) NameZone(id, QStringLiteral("Zone %1").arg(id));
  NameWeekPlan(2, "Standard week");

  EXPECT_EQ(Run(TSearchPage::WeekPlans), TSearchResult::Done);

  ASSERT_EQ(host.rows.size(), 2u);
  // Zone 7, the plan's Sunday, comes first; the others follow in plan order from Monday to
  // Saturday.
  EXPECT_EQ(host.rows[0], QStringList({"Standard week", "2", "Zone 7", "Zone 1", "Zone 2", "Zone 3",
                                       "Zone 4", "Zone 5", "Zone 6"}));
  // Zones 0 and 40 have no name and the plan itself is unnamed, so every name reads "No Setting".
  EXPECT_EQ(host.rows[1], QStringList({"No Setting", "3", "No Setting", "No Setting", "No Setting",
                                       "No Setting", "No Setting", "No Setting", "No Setting"}));
}

TEST_F(SearchEngine, HolidayThatIsNoCalendarDateEndsTheReadKeepingWhatWasRead) {
  // The seventh value is the zone used, so the first row ends with the name of zone 1.
  controller->SetHoliday(1, {2024, 12, 24, 2024, 12, 26, 1});
  controller->SetHoliday(2, {2025, 13, 1, 2025, 13, 2, 1});  // month 13
  controller->SetHoliday(3, {2025, 5, 1, 2025, 5, 1, 1});
  NameZone(1, "Closed all day");
  NameHoliday(1, "Christmas");
  NameHoliday(2, "Broken");
  NameHoliday(3, "Labour Day");

  // The impossible date ends the read with Error and one hint.
  EXPECT_EQ(Run(TSearchPage::Holidays), TSearchResult::Error);

  EXPECT_EQ(messages.hints, QStringList({"Search control parameters error."}));
  ASSERT_EQ(host.rows.size(), 2u);
  EXPECT_EQ(host.rows[0],
            QStringList({"Christmas", "1", "2024-12-24", "2024-12-26", "Closed all day"}));
  // The failing holiday keeps only its name and id.
  EXPECT_EQ(host.rows[1], QStringList({"Broken", "2"}));
  // Nothing was read after the failing holiday.
  EXPECT_EQ(RequestCodes().count("016"), 2);
}

TEST_F(SearchEngine, ControlGroupsNameTheirPlansAndTellWhetherHolidaysApply) {
  // Group 1 uses week plan 2, holidays and holiday plan 1, as its row shows; group 4 names plans 9
  // and 150, which have no names, and does not use holidays.
  controller->SetControlGroup(1, {2, true, 1});
  controller->SetControlGroup(4, {9, false, 150});
  NameGroup(1, "Staff");
  NameWeekPlan(2, "Standard week");
  NameHolidayPlan(1, "Staff");

  EXPECT_EQ(Run(TSearchPage::ControlGroups), TSearchResult::Done);

  ASSERT_EQ(host.rows.size(), 2u);
  EXPECT_EQ(host.rows[0], QStringList({"Staff", "1", "Standard week", "Staff", "Use Holiday"}));
  EXPECT_EQ(host.rows[1],
            QStringList({"No Setting", "4", "No Setting", "No Setting", "No Holiday"}));
}

TEST_F(SearchEngine, InputPortsShowFunctionLevelAndValidTimes) {
  // Values are function, enabled, high level, begin and end; function 1 reads "Exit button", while
  // 200 and 0 both read "No Setting".
  controller->SetInPort(1, {1, true, true, QTime(7, 30), QTime(19, 0)});
  controller->SetInPort(2, {200, false, false, QTime(0, 0), QTime(23, 59)});  // unknown function
  controller->SetInPort(3, {0, true, false, QTime(0, 0), QTime(0, 0)});

  EXPECT_EQ(Run(TSearchPage::InPorts), TSearchResult::Done);

  ASSERT_EQ(host.rows.size(), 3u);
  EXPECT_EQ(host.rows[0],
            QStringList({"Input 1", "Exit button", "Yes", "High", "07:30:00", "19:00:00"}));
  EXPECT_EQ(host.rows[1],
            QStringList({"Input 2", "No Setting", "No", "Low", "00:00:00", "23:59:00"}));
  EXPECT_EQ(host.rows[2],
            QStringList({"Input 3", "No Setting", "Yes", "Low", "00:00:00", "00:00:00"}));
  // Three ports give a range of 0 to 2 and one position for each port.
  EXPECT_EQ(host.range, std::make_pair(0, 2));
  EXPECT_EQ(host.positions, std::vector<int>({0, 1, 2}));
}

TEST_F(SearchEngine, OutputDelayReadsCloseNormalOpenOrSeconds) {
  // A delay of 255 reads "Normal Open", 0 reads "Close", and any other value is shown as its
  // number of seconds.
  controller->SetOutPort(1, {1, 255});
  controller->SetOutPort(2, {33, 0});
  controller->SetOutPort(3, {250, 5});  // unknown function

  EXPECT_EQ(Run(TSearchPage::OutPorts), TSearchResult::Done);

  ASSERT_EQ(host.rows.size(), 3u);
  EXPECT_EQ(host.rows[0], QStringList({"Output 1", "Door lock", "Normal Open"}));
  EXPECT_EQ(host.rows[1], QStringList({"Output 2", "Alarm output", "Close"}));
  EXPECT_EQ(host.rows[2], QStringList({"Output 3", "No Setting", "5"}));
  // Every port has its place on the bar.
  EXPECT_EQ(host.range, std::make_pair(0, 2));
}

TEST_F(SearchEngine, ReadsInTheCurrentLanguage) {
  // Both the translation catalogue and LanguageCode are switched to German.
  gw::UseLanguage("de");
  LanguageCode = "de";
  controller->SetOutPort(1, {0, 255});

  EXPECT_EQ(Run(TSearchPage::OutPorts), TSearchResult::Done);

  ASSERT_EQ(host.rows.size(), 1u);
  // The port name and the delay text both come out translated, not in English.
  EXPECT_NE(host.rows[0][0], "Output 1");
  EXPECT_EQ(host.rows[0][2], _("Normal Open"));
  EXPECT_NE(host.rows[0][2], "Normal Open");
}

TEST_F(SearchEngine, ReadsOnlyAndWritesNothing) {
  controller->SetTimeZone(
      1,
      Zone({QTime(8, 0), QTime(9, 0), QTime(10, 0), QTime(11, 0), QTime(12, 0)}, {0, 0, 0, 0, 0}));
  // The controller's whole state, minus its clock, serves as proof that nothing was written to it.
  auto state = [this] {
    QJsonObject o = controller->ToJson();
    o.remove("clock");  // it runs on by itself
    return o;
  };
  const QJsonObject before = state();
  const QString doors = Scalar("select count(*) from Door");

  // Every page is read once.
  for (int page = 0; page < kSearchPageCount; ++page)
    EXPECT_EQ(Run(static_cast<TSearchPage>(page)), TSearchResult::Done) << page;

  const QStringList sent = RequestCodes();
  // Across all pages only these request codes go out; any other code would show a request outside
  // the reading set.
  EXPECT_EQ(QSet<QString>(sent.begin(), sent.end()),
            QSet<QString>({"001", "022", "019", "016", "013", "033", "036"}));
  EXPECT_EQ(state(), before);
  // Reading adds no door to the database.
  EXPECT_EQ(Scalar("select count(*) from Door"), doors);
}

enum class LineState { HungUp, NoPortConfigured, Ready };

struct FailureCase {
  const char* name;
  LineState line;
  int deviceId;
  TSearchResult result;
  const char* message;
};

// Lets GoogleTest print a case by its name.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class SearchFailure : public SearchEngine, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SearchFailure, ShowsItsMessageAndReadsNothing) {
  const FailureCase& c = GetParam();
  controller->SetOutPort(1, {1, 5});
  if (c.line == LineState::HungUp) sim->line.HangUp();
  // An empty port setting and port number 0 leave no port to open.
  if (c.line == LineState::NoPortConfigured) {
    TComOperater().SetComPort("");
    CurrentComPort = 0;
  }
  // A row left from before must still be the only row after the failure.
  host.rows.push_back({"left from before"});

  EXPECT_EQ(Run(TSearchPage::OutPorts, c.deviceId), c.result);

  EXPECT_EQ(messages.hints, QStringList({c.message}));
  EXPECT_EQ(host.rows.size(), 1u);  // the list is not touched
  EXPECT_FALSE(RequestCodes().contains("036"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFailure,
    ::testing::Values(FailureCase{"LineHungUp", LineState::HungUp, 1, TSearchResult::PortNotOpen,
                                  "The current serial port can not be opened."},
                      FailureCase{"NoPortConfigured", LineState::NoPortConfigured, 1,
                                  TSearchResult::PortNotOpen,
                                  "The current serial port can not be opened."},
                      FailureCase{"DoorOffline", LineState::Ready, 9, TSearchResult::Offline,
                                  "The current door is off-line."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchEngine, FourUnansweredReadsEndTheReadAndKeepItsRows) {
  for (int id = 1; id <= 9; ++id) controller->SetControlGroup(id, {1, false, 0});
  TCommSearchEngine engine(host);
  // Prepare runs on its own first, so the requests cleared next leave only those of the read.
  ASSERT_EQ(engine.Prepare(1), TSearchResult::Done);
  sim->line.ClearRequests();
  // Groups 1 and 2 are answered, then the controller falls silent.
  sim->line.AddFault(Fault::StopAfter(2).On("013"));

  EXPECT_EQ(engine.Read(TSearchPage::ControlGroups, 1, host), TSearchResult::Unanswered);

  EXPECT_EQ(host.rows.size(), 2u);
  EXPECT_EQ(RequestCodes().count("013"), 6);  // two answered, four not
  // Running out of answers ends the read without any message.
  EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(SearchEngine, OtherFailedReadsAddNothingAndTheReadGoesOn) {
  controller->SetTimeZone(
      3,
      Zone({QTime(8, 0), QTime(9, 0), QTime(10, 0), QTime(11, 0), QTime(12, 0)}, {0, 0, 0, 0, 0}));
  // Zone 4 is a copy of zone 3, so it survives the three spoilt replies and shows as the one row.
  controller->SetTimeZone(4, controller->TimeZones().at(3));
  sim->line.AddFault(Fault::BadChecksum().On("022").Times(3));  // zones 1..3 spoilt

  // Spoilt replies add no row yet the read still ends in Done.
  EXPECT_EQ(Run(TSearchPage::TimeZones), TSearchResult::Done);

  ASSERT_EQ(host.rows.size(), 1u);
  EXPECT_EQ(host.rows[0][1], "4");
}

TEST_F(SearchEngine, StopsBetweenTwoReadsWhenTheHostAsks) {
  for (int id = 1; id <= 20; ++id) controller->SetWeekPlan(id, {});
  // The host asks to stop at step 5: four plans were read and the fifth is never requested.
  host.stopAtStep = 5;

  EXPECT_EQ(Run(TSearchPage::WeekPlans), TSearchResult::Stopped);

  EXPECT_EQ(host.rows.size(), 4u);
  EXPECT_EQ(RequestCodes().count("019"), 4);
}

TEST_F(SearchEngine, PageNamesOfTheCommandLine) {
  for (int page = 0; page < kSearchPageCount; ++page) {
    TSearchPage back = TSearchPage::TimeZones;
    // Each page name reads back to the same page.
    ASSERT_TRUE(SearchPageFromName(SearchPageName(static_cast<TSearchPage>(page)), back));
    EXPECT_EQ(static_cast<int>(back), page);
  }
  TSearchPage page = TSearchPage::Holidays;
  // An unknown name is refused.
  EXPECT_FALSE(SearchPageFromName("plans", page));
  EXPECT_EQ(SearchPageName(TSearchPage::InPorts), "inports");
  // Seventeen columns: name, id and three for each of five spans.
  EXPECT_EQ(SearchColumns(TSearchPage::TimeZones).size(), 17);
  EXPECT_EQ(SearchColumns(TSearchPage::ControlGroups)[3], "Holiday Plan");
}

}  // namespace
