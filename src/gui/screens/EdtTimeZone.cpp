/*
 * Time-segment editor that splits the day into five consecutive slots. Each slot has a read-only
 * begin, an end and a door mode. Only the first four ends can be edited. Each end change runs
 * EndChanged, which keeps the ends in order and copies each end into the next slot's begin. The
 * last end stays at 23:59:59. LoadTimes shows a stored segment without triggering this, and
 * FillRecord stores the ten times as text and each mode as its list index plus one.
 */
#include "screens/EdtTimeZone.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimeEdit>

#include "base/Translation.h"
#include "base/u_Function.h"

namespace {

// The same format is used for display, for parsing stored texts and for the order check.
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

QTime ParseStoredTime(const QString& text) {
  const QTime time = QTime::fromString(text, kTimeFormat);
  // A text that does not parse as a time is shown as the end of the day.
  return time.isValid() ? time : QTime(23, 59, 59);
}

// Times are compared as their stored texts, to the second.
bool Earlier(const QTimeEdit* a, const QTimeEdit* b) {
  return FormatTime(a->time()) < FormatTime(b->time());
}

}  // namespace

TfrmEdtTimeZone::TfrmEdtTimeZone(QWidget* parent) : TfrmEdtTimeRule(pkTimeZone, parent) {
  setObjectName(QStringLiteral("frmEdtTimeZone"));
  lblHint->setText(N_("Time Segment"));
  QFormLayout* form = InfoForm();
  edt_timezone = AddNameRow(form, N_("Time Segment"), "lbl_timezone", "edt_timezone");

  for (int i = 0; i < 5; ++i) {
    const QString n = QString::number(i + 1);
    auto* row = new QWidget(pnlInfo);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto picker = [&](const QString& name) {
      auto* edit = new QTimeEdit(row);
      edit->setObjectName(name);
      edit->setDisplayFormat(kTimeFormat);
      return edit;
    };
    dtpbgn[i] = picker(QStringLiteral("dtpbgn") + n);
    // Begins are never typed in: EndChanged sets each one from the previous slot's end.
    dtpbgn[i]->setReadOnly(true);
    dtpbgn[i]->setButtonSymbols(QAbstractSpinBox::NoButtons);
    dtpbgn[i]->setFocusPolicy(Qt::NoFocus);
    dtpend[i] = picker(QStringLiteral("dtpend") + n);
    cmb_of[i] = new QComboBox(row);
    cmb_of[i]->setObjectName(QStringLiteral("cmb_of") + n);
    // The list holds modes 1 to 4 in order, so entry index = mode - 1, both when loading and when
    // saving.
    for (int flow = 1; flow <= 4; ++flow) {
      QString caption;
      DoorModeText(flow, caption);
      cmb_of[i]->addItem(caption);
    }
    cmb_of[i]->setCurrentIndex(2);  // closed
    auto* to = new QLabel(N_("To:"), row);
    to->setObjectName(QStringLiteral("lblTo") + n);
    to->setBuddy(dtpend[i]);
    auto* by = new QLabel(N_("by:"), row);
    by->setObjectName(QStringLiteral("lblBy") + n);
    by->setBuddy(cmb_of[i]);
    line->addWidget(dtpbgn[i]);
    line->addWidget(to);
    line->addWidget(dtpend[i]);
    line->addWidget(by);
    line->addWidget(cmb_of[i], 1);
    auto* caption = new QLabel(QStringLiteral("Segment %1:").arg(n), pnlInfo);
    caption->setObjectName(QStringLiteral("lblSegment") + n);
    form->addRow(caption, row);
    caption->setBuddy(dtpend[i]);
    // At first, slot 1 runs from 00:00:00 to 23:59:59 and every other slot is empty at 23:59:59.
    dtpbgn[i]->setTime(i == 0 ? QTime(0, 0, 0) : QTime(23, 59, 59));
    dtpend[i]->setTime(QTime(23, 59, 59));
  }
  // The day ends with the last slot.
  dtpend[4]->setReadOnly(true);
  dtpend[4]->setButtonSymbols(QAbstractSpinBox::NoButtons);
  dtpend[4]->setFocusPolicy(Qt::NoFocus);
  dtpend[4]->setFixedWidth(dtpend[0]->sizeHint().width());

  // Only ends 1 to 4 are connected, because end 5 is read-only.
  connect(dtpend[0], &QTimeEdit::timeChanged, this, &TfrmEdtTimeZone::dtpend1Change);
  connect(dtpend[1], &QTimeEdit::timeChanged, this, &TfrmEdtTimeZone::dtpend2Change);
  connect(dtpend[2], &QTimeEdit::timeChanged, this, &TfrmEdtTimeZone::dtpend3Change);
  connect(dtpend[3], &QTimeEdit::timeChanged, this, &TfrmEdtTimeZone::dtpend4Change);

  // The tab chain skips the read-only begins and runs through each end and its mode.
  QWidget::setTabOrder(edt_timezone, dtpend[0]);
  for (int i = 0; i < 4; ++i) {
    QWidget::setTabOrder(dtpend[i], cmb_of[i]);
    QWidget::setTabOrder(cmb_of[i], dtpend[i + 1]);
  }
  QWidget::setTabOrder(dtpend[4], cmb_of[4]);
  FormCreate();
}

void TfrmEdtTimeZone::FormCreate() {
  TfrmEdtTimeRule::FormCreate();
  // Screen readers hear the slot's caption with each of its controls.
  for (int i = 0; i < 5; ++i) {
    // This looks up the captions by the object names given in the constructor, so it must run
    // after the rows exist.
    const QString slot =
        pnlInfo->findChild<QLabel*>(QStringLiteral("lblSegment%1").arg(i + 1))->text();
    dtpbgn[i]->setAccessibleName(slot);
    dtpend[i]->setAccessibleName(slot + QLatin1Char(' ') + _("To:"));
    cmb_of[i]->setAccessibleName(slot + QLatin1Char(' ') + _("by:"));
  }
  SetClientSize(520, 360);
}

TfrmEdtTimeRule::TMessages TfrmEdtTimeZone::Messages() const {
  return {N_("Time Segment is full."),
          N_("Time Segment Name is already exists, please check and try again.")};
}

void TfrmEdtTimeZone::LoadTimes(const TTimeZone& zone) {
  for (int i = 0; i < 5; ++i) {
    const TTimeSlot& slot = zone.Slots[i];
    // Blocked so that loading does not run EndChanged: the stored times are shown exactly as they
    // are.
    const QSignalBlocker blockBegin(dtpbgn[i]);
    const QSignalBlocker blockEnd(dtpend[i]);
    dtpbgn[i]->setTime(ParseStoredTime(slot.Bgn));
    dtpend[i]->setTime(ParseStoredTime(slot.End));
    cmb_of[i]->setCurrentIndex(slot.Flow - 1);
  }
}

void TfrmEdtTimeZone::EndChanged(int slot) {
  QTimeEdit* end = dtpend[slot];
  // With ends 08:00, 12:00, 18:00, 20:00, setting end 2 to 07:00 raises it back to 08:00, and slot
  // 3 then begins at 08:00.
  if (slot > 0 && Earlier(end, dtpend[slot - 1])) {
    // Without the blocker, setting the time would call this handler again for the same slot.
    const QSignalBlocker block(end);
    end->setTime(dtpend[slot - 1]->time());
  }
  // Example: ends 08:00, 12:00, 18:00, 20:00 and end 1 set to 19:00. End 2 becomes 19:00, the
  // recursion lifts end 3 to 19:00 and stops at 20:00, and begins 2 to 4 become 19:00. End 5 is
  // never pushed, because it stays at 23:59:59.
  if (slot < 3 && Earlier(dtpend[slot + 1], end)) {
    {
      const QSignalBlocker block(dtpend[slot + 1]);
      dtpend[slot + 1]->setTime(end->time());
    }
    // The push is made with signals blocked, so the chain is carried on by this explicit call, and
    // each slot is handled exactly once.
    EndChanged(slot + 1);
  }
  // The begins have no handler, so this set needs no blocker.
  dtpbgn[slot + 1]->setTime(end->time());
}

void TfrmEdtTimeZone::NewRecord(int id) {
  FRecord = TTimeZone();
  FRecord->ZoneId = id;
}

bool TfrmEdtTimeZone::FillRecord(const QString& name) {
  FRecord->ZoneName = name;
  for (int i = 0; i < 5; ++i) {
    TTimeSlot& slot = FRecord->Slots[i];
    slot.Bgn = FormatTime(dtpbgn[i]->time());
    slot.End = FormatTime(dtpend[i]->time());
    // Entry index 0..3 is stored as mode 1..4.
    slot.Flow = cmb_of[i]->currentIndex() + 1;
  }
  return true;
}
