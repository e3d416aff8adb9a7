/*
 * Builds the "Why?" dialog and keeps its three views in step with the chosen door and moment. The
 * door list and the moment edit both feed Reload. Reload asks the explainer for an answer, shows
 * its lines, and, when the answer carries a registration, fills the week strip and the holiday
 * list from that registration's control group. The constructor fills the door list and answers
 * once before it connects the change signals, so each later edit answers again exactly once.
 * ShowFor builds the dialog inside a try, so a read failure while loading the doors shows a hint
 * and no dialog.
 */
#include "screens/AccessExplainFrm.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_RegUser.h"
#include "model/bll_door.h"
#include "screens/WeekStrip.h"

namespace {

// The span, in days after the moment's date, searched for holidays; the holiday caption and its
// accessible name say 30 as plain text.
constexpr int kHolidayDays = 30;

// Shows a door by name and device number, "Gate (3)" for name Gate and device 3, while the combo
// keeps the door key as item data.
QString DoorCaption(const QString& name, int deviceId) {
  return QStringLiteral("%1 (%2)").arg(name).arg(deviceId);
}

}  // namespace

// The caption is handed back through `caption` and made the edit's buddy, so the "&Moment"
// mnemonic moves the focus to the edit.
QDateTimeEdit* MomentEdit(const QDateTime& at, QWidget* parent, QLabel*& caption) {
  caption = new QLabel(N_("&Moment"), parent);
  caption->setObjectName(QStringLiteral("lblAt"));
  auto* edit = new QDateTimeEdit(at, parent);
  edit->setObjectName(QStringLiteral("dtpAt"));
  edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  edit->setCalendarPopup(true);
  edit->setAccessibleName(N_("Moment"));
  caption->setBuddy(edit);
  return edit;
}

TfrmAccessExplain::TfrmAccessExplain(const TUserInfo& person, int doorId, const QDateTime& at,
                                     QWidget* parent)
    : TfrmBaseEdit(parent), user(person) {
  setObjectName(QStringLiteral("frmAccessExplain"));
  setWindowTitle(N_("Why?"));
  lblHint->setText(N_("Whether this person can pass the door at that moment, and why"));

  auto* layout = new QVBoxLayout(pnlInfo);
  layout->setContentsMargins(16, 10, 16, 10);
  layout->setSpacing(6);
  auto* choice = new QGridLayout;
  choice->setHorizontalSpacing(8);
  lblDoor = new QLabel(N_("&Door"), pnlInfo);
  lblDoor->setObjectName(QStringLiteral("lblDoor"));
  cmbDoor = new QComboBox(pnlInfo);
  cmbDoor->setObjectName(QStringLiteral("cmbDoor"));
  cmbDoor->setAccessibleName(N_("Door"));
  lblDoor->setBuddy(cmbDoor);
  // MomentEdit also creates lblAt through its out parameter.
  dtpAt = MomentEdit(at, pnlInfo, lblAt);
  choice->addWidget(lblDoor, 0, 0);
  choice->addWidget(cmbDoor, 0, 1);
  choice->addWidget(lblAt, 0, 2);
  choice->addWidget(dtpAt, 0, 3);
  choice->setColumnStretch(1, 1);
  layout->addLayout(choice);

  lblAnswer = new QLabel(N_("&Answer"), pnlInfo);
  lblAnswer->setObjectName(QStringLiteral("lblAnswer"));
  memAnswer = new QPlainTextEdit(pnlInfo);
  memAnswer->setObjectName(QStringLiteral("memAnswer"));
  memAnswer->setReadOnly(true);
  memAnswer->setAccessibleName(N_("Answer"));
  memAnswer->setTabChangesFocus(true);
  // Room for the whole chain without scrolling.
  memAnswer->setMinimumHeight(memAnswer->fontMetrics().lineSpacing() * 9 + 12);
  lblAnswer->setBuddy(memAnswer);
  layout->addWidget(lblAnswer);
  layout->addWidget(memAnswer, 1);

  lblWeek = new QLabel(pnlInfo);
  lblWeek->setObjectName(QStringLiteral("lblWeek"));
  // The week caption is set again by every ShowWeek call from text that is already translated.
  gw::KeepUntranslated(lblWeek);
  pbWeek = new TWeekStrip(pnlInfo);
  pbWeek->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(lblWeek);
  layout->addWidget(pbWeek);

  lblHolidays = new QLabel(N_("&Holidays of the next 30 days"), pnlInfo);
  lblHolidays->setObjectName(QStringLiteral("lblHolidays"));
  lvHolidays = new QListWidget(pnlInfo);
  lvHolidays->setObjectName(QStringLiteral("lvHolidays"));
  lvHolidays->setAccessibleName(N_("Holidays of the next 30 days"));
  // At most about three rows of holidays are visible; more rows scroll.
  lvHolidays->setMaximumHeight(lvHolidays->fontMetrics().lineSpacing() * 3 + 8);
  lblHolidays->setBuddy(lvHolidays);
  layout->addWidget(lblHolidays);
  layout->addWidget(lvHolidays);
  layout->addStretch(0);

  btnOK->setText(N_("&Close"));
  // Only Close is offered, and it accepts the dialog.
  btnCancel->hide();

  FormCreate();
  SetClientSize(600, 640);
  // The week strip takes no focus, so tabbing goes door, moment, answer, holidays, Close.
  setTabOrder(cmbDoor, dtpAt);
  setTabOrder(dtpAt, memAnswer);
  setTabOrder(memAnswer, lvHolidays);
  setTabOrder(lvHolidays, btnOK);
  // The first answer is computed here, before the connections below, so filling the list does not
  // trigger extra Reloads.
  LoadDoors(doorId);
  Reload();
  connect(cmbDoor, &QComboBox::currentIndexChanged, this, &TfrmAccessExplain::Reload);
  connect(dtpAt, &QDateTimeEdit::dateTimeChanged, this, &TfrmAccessExplain::Reload);
  cmbDoor->setFocus();
}

void TfrmAccessExplain::ShowFor(const TUserInfo& user, int doorId, const QDateTime& at,
                                QWidget* parent) {
  // Exceptions thrown while reading during construction end up here; Reload catches its own, so a
  // load failure in LoadDoors is the usual case.
  std::unique_ptr<TfrmAccessExplain> dialog;
  try {
    dialog = std::make_unique<TfrmAccessExplain>(user, doorId, at, parent);
  } catch (const std::exception&) {
    HintBox(_("Load user information error."));
    return;
  }
  dialog->exec();
}

void TfrmAccessExplain::LoadDoors(int doorId) {
  // No Reload runs while the list is cleared and refilled.
  const QSignalBlocker quiet(cmbDoor);
  cmbDoor->clear();
  for (const TRegUser& reg : TRegUserOperater().GetUserRegsDetailed(user.UKey))
    cmbDoor->addItem(DoorCaption(reg.DName, reg.DeviceId), reg.DId);
  // A door that is none of the person's, such as the door of a refused record, is added when it
  // still exists. A doorId of 0 is never added, so the first door is chosen.
  if (doorId > 0 && cmbDoor->findData(doorId) < 0) {
    if (const std::optional<TDoor> door = TDoorOp().LoadDoor(doorId))
      cmbDoor->addItem(DoorCaption(door->DName, door->DeviceId), door->Did);
  }
  const int index = cmbDoor->findData(doorId);
  // An index of -1 falls back to the first entry. With an empty list, Reload finds a count of 0.
  cmbDoor->setCurrentIndex(index >= 0 ? index : 0);
}

QDate TfrmAccessExplain::WeekMonday() const {
  const QDate day = dtpAt->dateTime().date();
  // Goes back to Monday: a Wednesday (dayOfWeek 3) moves 1 - 3 = -2 days, and a Sunday (7) moves
  // -6.
  return day.addDays(1 - day.dayOfWeek());
}

void TfrmAccessExplain::Reload() {
  memAnswer->clear();
  lvHolidays->clear();
  // Everything is reset first, so a missing door or a read failure leaves an empty answer and an
  // empty week rather than the previous one.
  week = {};
  try {
    const std::optional<TDoor> door =
        cmbDoor->count() > 0 ? TDoorOp().LoadDoor(cmbDoor->currentData().toInt()) : std::nullopt;
    if (!door) {
      memAnswer->setPlainText(_("The person is authorised for no door."));
      ShowWeek();
      return;
    }
    const QDateTime at = dtpAt->dateTime();
    answer = explainer.Explain(user, *door, at);
    memAnswer->setPlainText(answer.Lines().join(QLatin1Char('\n')));
    // The week and the holidays are shown only when the answer carries a registration; its control
    // group selects both.
    if (answer.Person.Reg) {
      const TAccessRules& rules = explainer.Rules();
      const int group = answer.Person.Reg->CGrpId;
      week = rules.WeekRules(group, at.date());
      for (const THoliday& h :
           rules.HolidaysBetween(group, at.date(), at.date().addDays(kHolidayDays))) {
        lvHolidays->addItem(QStringLiteral("%1  %2 - %3")
                                .arg(h.HolidayName, FormatDate(h.HolidayBgn.date()),
                                     FormatDate(h.HolidayEnd.date())));
      }
    }
  } catch (const std::exception&) {
    HintBox(_("Load user information error."));
  }
  ShowWeek();
}

// The strip receives each day's zone and a holiday mark, Monday first. The caption spans
// WeekMonday to six days later.
void TfrmAccessExplain::ShowWeek() {
  TWeekStrip::TWeek zones;
  std::array<bool, 7> holidays{};
  for (int day = 0; day < 7; ++day) {
    zones[day] = week[day].Zone;
    holidays[day] = week[day].Holiday.has_value();
  }
  pbWeek->SetWeek(zones);
  pbWeek->SetMarkedDays(holidays);
  const QDate monday = WeekMonday();
  lblWeek->setText(
      _("Week of %1 to %2 (* holiday)").arg(FormatDate(monday), FormatDate(monday.addDays(6))));
}

// Nothing is stored here; Close only ends the modal run.
void TfrmAccessExplain::btnOKClick() {
  accept();
}
