/*
 * Shows the details of one time-rule record in a floating viewer, with four kinds of viewer: time
 * segment, week plan, holiday and control group. All four share a base that builds a grid in the
 * body panel, with captions in column 0 and values in a stretching column 1. Each constructor adds
 * its rows through AddRow and ValueLabel, adds a stretch row, calls FormCreate, and then
 * ShowRecord fills the value labels from one record. The week and control-group viewers turn each
 * day's segment id into a TTimeZone through WeekOf and hand the result to a TWeekStrip. The week
 * viewer's "Detail ..." links keep the day's segment id in a "Tag" property, and its click slot
 * reads that id to open the page's segment editor.
 */
#include "screens/ShowTimeRules.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "screens/LimitFram.h"
#include "screens/WeekStrip.h"

namespace {

// Keeps only the date part, in the system locale's short format; the time of day is dropped.
QString ShortDate(const QDateTime& value) {
  return QLocale::system().toString(value.date(), QLocale::ShortFormat);
}

}  // namespace

// ---- the common part ----------------------------------------------------------------------

TfrmShowTimeRule::TfrmShowTimeRule(QWidget* parent) : TfrmShowBase(parent) {
  setAttribute(Qt::WA_DeleteOnClose);  // freed when closed; the page forgets it
  // The title shows the record's own name, so it is kept out of translation like the value labels.
  gw::KeepUntranslated(lbl_title);
  auto* body = new QVBoxLayout(pnlBody);
  body->setContentsMargins(14, 10, 14, 10);
  body->setSpacing(8);
  // Column 1 gets all the spare width, so long values widen their column while the captions keep
  // their size.
  rows = new QGridLayout;
  rows->setHorizontalSpacing(10);
  rows->setVerticalSpacing(6);
  rows->setColumnStretch(1, 1);
  body->addLayout(rows);
}

// The label is plain text, so a record name that contains markup characters is shown literally. It
// is selectable so its value can be copied. The label is only created here; the caller places it
// in the grid.
QLabel* TfrmShowTimeRule::ValueLabel(const char* name) {
  auto* label = new QLabel(pnlBody);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  gw::KeepUntranslated(label);
  return label;
}

QLabel* TfrmShowTimeRule::AddRow(const QString& caption, const char* valueName) {
  // The next row comes from the grid's current row count, so rows appear in the order AddRow is
  // called, and the caption's object name carries that index, as in lblCaption3.
  const int row = rows->rowCount();
  auto* label = new QLabel(caption, pnlBody);
  label->setObjectName(QStringLiteral("lblCaption%1").arg(row));
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  QLabel* value = ValueLabel(valueName);
  // The buddy pairs the caption with its value label for focus and accessibility.
  label->setBuddy(value);
  rows->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
  rows->addWidget(value, row, 1);
  return value;
}

// Each day's id in Wk is looked up separately, and a failed lookup leaves that day empty. For
// example, Wk = {3,3,3,3,3,9,9} where only segment 3 is stored gives five filled days and an empty
// Saturday and Sunday.
std::array<std::optional<TTimeZone>, 7> TfrmShowTimeRule::WeekOf(const TWeekScheme& plan) {
  std::array<std::optional<TTimeZone>, 7> days;
  TTimeZoneOp zones;
  for (int day = 0; day < 7; ++day) {
    TTimeZone zone;
    if (zones.GetById(QString::number(plan.Wk[day]), zone)) days[day] = zone;
  }
  return days;
}

// ---- time segment -------------------------------------------------------------------------

TfrmShowTimeZone::TfrmShowTimeZone(QWidget* parent) : TfrmShowTimeRule(parent) {
  setObjectName(QStringLiteral("frmShowTimeZone"));
  // Each of the five segments takes two grid rows: the captioned time range, then the door mode
  // alone in column 1 of the row below.
  for (int i = 0; i < 5; ++i) {
    const QString n = QString::number(i + 1);
    lbl_seg[i] = AddRow(QStringLiteral("Segment %1:").arg(n),
                        QStringLiteral("lbl_seg%1").arg(n).toLatin1().constData());
    lbl_type[i] = ValueLabel(QStringLiteral("lbl_type%1").arg(n).toLatin1().constData());
    rows->addWidget(lbl_type[i], rows->rowCount(), 1);
  }
  // The stretch goes on the empty row after the last one, so the rows stay packed at the top when
  // the window grows.
  rows->setRowStretch(rows->rowCount(), 1);
  FormCreate();
}

// Writes all five slots, so any text from a previously shown zone is overwritten. DoorModeText
// returns the mode through its second argument.
void TfrmShowTimeZone::ShowRecord(const TTimeZone& zone) {
  lbl_title->setText(zone.ZoneName);
  for (int i = 0; i < 5; ++i) {
    const TTimeSlot& slot = zone.Slots[i];
    lbl_seg[i]->setText(slot.Bgn + QStringLiteral(" - ") + slot.End);
    QString mode;
    DoorModeText(slot.Flow, mode);
    lbl_type[i]->setText(mode);
  }
}

// ---- week plan ----------------------------------------------------------------------------

TfrmShowWeek::TfrmShowWeek(TframLimit* page, QWidget* parent)
    : TfrmShowTimeRule(parent), FPage(page) {
  setObjectName(QStringLiteral("frmShowWeek"));
  // N_ only marks the captions; they are translated with _ further down, where the links'
  // accessible names are built.
  const QString captions[7] = {N_("Monday:"), N_("Tuesday:"),  N_("Wednesday:"), N_("Thursday:"),
                               N_("Friday:"), N_("Saturday:"), N_("Sunday:")};
  // Each link is named after its day plus '2', as in lbl_mon2.
  static const char* const names[7] = {"lbl_mon", "lbl_tues", "lbl_wed", "lbl_thurs",
                                       "lbl_fri", "lbl_sat",  "lbl_sun"};
  for (int day = 0; day < 7; ++day) {
    lbl_day[day] = AddRow(captions[day], names[day]);
    auto* link = new QToolButton(pnlBody);
    link->setObjectName(QLatin1String(names[day]) + QLatin1Char('2'));
    link->setText(N_("Detail ..."));
    link->setAutoRaise(true);
    link->setCursor(Qt::PointingHandCursor);
    QFont underlined = link->font();
    underlined.setUnderline(true);
    link->setFont(underlined);
    QPalette blue = link->palette();
    blue.setColor(QPalette::ButtonText, QColor(0, 0, 200));
    link->setPalette(blue);
    // The Tag stays -1 until ShowRecord stores the day's segment id; a click before then finds no
    // segment.
    link->setProperty("Tag", -1);
    // rowCount() - 1 is the row AddRow has just filled, so the link sits in column 2 beside that
    // day's value.
    rows->addWidget(link, rows->rowCount() - 1, 2);
    lbl_day2[day] = link;
    // All seven links share one slot, which tells them apart through sender() and the link's Tag.
    connect(link, &QToolButton::clicked, this, &TfrmShowWeek::lbl_sun2Click);
  }
  pbWeek = new TWeekStrip(pnlBody);
  // The strip takes a full row across all three columns.
  rows->addWidget(pbWeek, rows->rowCount(), 0, 1, 3);
  rows->setRowStretch(rows->rowCount(), 1);
  FormCreate();
  // Built after FormCreate from the translated caption and the link's current text, giving names
  // such as "Monday: Detail ...".
  for (int day = 0; day < 7; ++day)
    lbl_day2[day]->setAccessibleName(_(captions[day]) + QLatin1Char(' ') + lbl_day2[day]->text());
  resize(320, 470);
}

// Every path returns true. A day without a stored segment gets an empty label, but its link still
// gets the plan's raw id.
bool TfrmShowWeek::ShowRecord(const TWeekScheme& plan) {
  lbl_title->setText(plan.WkSchemeName);
  const auto days = WeekOf(plan);
  for (int day = 0; day < 7; ++day) {
    lbl_day[day]->setText(days[day] ? days[day]->ZoneName : QString());
    lbl_day2[day]->setProperty("Tag", plan.Wk[day]);
  }
  pbWeek->SetWeek(days);
  return true;
}

// FPage is a QPointer, so once the page is gone it reads as null and the click does nothing. A Tag
// with no stored segment also opens nothing, while a failing lookup is reported in a hint box.
void TfrmShowWeek::lbl_sun2Click() {
  const QObject* link = sender();
  if (!link || !FPage) return;
  TTimeZone zone;
  try {
    if (!TTimeZoneOp().GetById(QString::number(link->property("Tag").toInt()), zone)) return;
  } catch (const std::exception&) {
    HintBox(_("Load control parameters information error."));
    return;
  }
  // The editor is given the caption of the page's own edit action.
  FPage->EditTimeZone(zone, FPage->actEditTimeZone->text());
}

// ---- holiday ------------------------------------------------------------------------------

TfrmShowHoliday::TfrmShowHoliday(QWidget* parent) : TfrmShowTimeRule(parent) {
  setObjectName(QStringLiteral("frmShowHoliday"));
  lbl_start = AddRow(N_("Start from:"), "lbl_start");
  lbl_to = AddRow(N_("To:"), "lbl_to");
  lbl_zone = AddRow(N_("Time Segment:"), "lbl_zone");
  rows->setRowStretch(rows->rowCount(), 1);
  FormCreate();
}

// Both dates are shown in the short locale form through ShortDate, and the segment is shown by
// name.
void TfrmShowHoliday::ShowRecord(const THoliday& holiday) {
  lbl_title->setText(holiday.HolidayName);
  lbl_start->setText(ShortDate(holiday.HolidayBgn));
  lbl_to->setText(ShortDate(holiday.HolidayEnd));
  lbl_zone->setText(TTimeZoneOp().GetName(holiday.ZoneId));
}

// ---- control group ------------------------------------------------------------------------

TfrmShowControlGroup::TfrmShowControlGroup(QWidget* parent) : TfrmShowTimeRule(parent) {
  setObjectName(QStringLiteral("frmShowControlGroup"));
  lbl_week = AddRow(N_("Week Plan"), "lbl_week");
  lblEnabled = AddRow(N_("Holiday"), "lblEnabled");
  pbWeek = new TWeekStrip(pnlBody);
  rows->addWidget(pbWeek, rows->rowCount(), 0, 1, 2);
  // Four columns are created so that the hidden fourth can carry each holiday's id beside the
  // three visible ones.
  sg_plan = new QTableWidget(0, 4, pnlBody);
  sg_plan->setObjectName(QStringLiteral("sg_plan"));
  sg_plan->setHorizontalHeaderLabels({N_("Start"), N_("To"), N_("Time Segment"), QString()});
  sg_plan->setColumnHidden(3, true);  // the holiday id
  sg_plan->verticalHeader()->hide();
  sg_plan->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sg_plan->setSelectionBehavior(QAbstractItemView::SelectRows);
  sg_plan->horizontalHeader()->setStretchLastSection(false);
  // The time-segment column takes the spare width, since the last section does not stretch.
  sg_plan->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  sg_plan->setAccessibleName(N_("Holiday"));
  rows->addWidget(sg_plan, rows->rowCount(), 0, 1, 2);
  // Here the table's own row stretches, so the table, not an empty row, takes the extra height.
  rows->setRowStretch(rows->rowCount() - 1, 1);
  FormCreate();
  sg_plan->setAccessibleName(_("Holiday"));
  resize(320, 470);
}

// Returns false without touching the other labels when the week plan is missing; the title has
// already changed by then. The holiday plan is looked up by the group's CGrpId, and when one is
// found its name replaces the group name in the title.
bool TfrmShowControlGroup::ShowRecord(const TControlGroup& group) {
  lbl_title->setText(group.CGroupName);
  TWeekScheme plan;
  if (!TWeekSchemeOp().GetById(QString::number(group.WkSchemeId), plan)) return false;
  lbl_week->setText(plan.WkSchemeName);
  lblEnabled->setText(group.HldPlanEnabled == QLatin1String("1") ? _("Use Holiday")
                                                                 : _("No Holiday"));
  pbWeek->SetWeek(WeekOf(plan));

  // Emptied first, so a group without holiday rows shows an empty table rather than the previous
  // group's rows.
  sg_plan->setRowCount(0);
  THolidayPlan holidays;
  if (THolidayPlanOp().GetById(QString::number(group.CGrpId), holidays)) {
    lbl_title->setText(holidays.HolidayPlanName);
    THolidayOp holidayStore;
    int row = 0;
    for (int id : holidays.HolidayId) {
      QStringList cells;
      // An id that AddHolidayRow rejects adds nothing. The code relies on AddHolidayRow advancing
      // row: the table is grown to row and the cells go into row - 1.
      if (!holidayStore.AddHolidayRow(false, id, cells, row)) continue;
      sg_plan->setRowCount(row);
      // Cells beyond the table's four columns are dropped.
      for (int column = 0; column < cells.size() && column < sg_plan->columnCount(); ++column)
        sg_plan->setItem(row - 1, column, new QTableWidgetItem(cells[column]));
    }
  }
  return true;
}
