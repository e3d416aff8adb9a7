/*
 * Input/output port settings of one door, showing either the input panel or the output panel.
 * SetPorts picks the kind and the door before the dialog is shown. The first show fills the list
 * from the store into inPorts or outPorts, one optional row per listed port, and shows port 1.
 * Moving to another row first offers to save the port being left if its function changed, then
 * shows the new one. The function list offers only functions that no other port holds, and
 * inChoices/outChoices give the function number behind each entry. OK saves the port on screen,
 * and Customize renames the chosen function when its number is in the renamable range.
 */
#include "screens/IOPortSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_IOPort.h"
#include "screens/InputFrm.h"

namespace {

// Inclusive ranges of function numbers whose text Customize may change: inputs 68 to 75 and
// outputs 57 to 64.
constexpr int kFirstInRenamable = 68;
constexpr int kLastInRenamable = 75;
constexpr int kFirstOutRenamable = 57;
constexpr int kLastOutRenamable = 64;
// An output's delaytime holds 0 for Always Off, 255 for Always On, and otherwise the on time in
// seconds.
constexpr int kAlwaysOff = 0;
constexpr int kAlwaysOn = 255;
constexpr int kDefaultDelay = 3;
// The longest delay is kept below kAlwaysOn, so a saved delay never reads back as Always On.
constexpr int kLongestDelay = 254;
// The date part of a stored port time carries no meaning.
const QDate kPortDate(2008, 1, 1);

QString Num(int value) {
  return QString::number(value);
}

// The function numbers offered for the item `shown`: every listed number except those held by
// an item whose first holder is another item. "No Setting" is always offered.
QStringList OfferedFunctions(const QStringList& numbers, const QStringList& held, int shown) {
  // held has one place per port. Example: numbers "0","5","7" and held "5","","5". For shown=2 the
  // offer is "0","7", because port 0 is the first holder of "5". For shown=0 it is "0","5","7".
  QStringList offered;
  for (int n = 0; n < numbers.size(); ++n) {
    const int holder = held.indexOf(numbers[n]);
    if (n == 0 || holder < 0 || holder == shown) offered << numbers[n];
  }
  return offered;
}

// Fills `box` with the texts of `offered` and selects the entry of `fncid` (the first entry
// when it is not offered).
void FillFunctionBox(QComboBox* box, const QStringList& offered, const QStringList& numbers,
                     const QStringList& texts, int fncid) {
  const QSignalBlocker quiet(box);
  box->clear();
  // The entry text is looked up by the number's position in the full number list. A number with no
  // text gets an empty entry.
  for (const QString& number : offered) box->addItem(texts.value(numbers.indexOf(number)));
  // fncid 0 ("No Setting") selects entry 0 through its position in offered.
  const int at = fncid < 0 ? 0 : offered.indexOf(Num(fncid));
  box->setCurrentIndex(at < 0 ? 0 : at);
}

QString ChosenFunction(const QComboBox* box, const QStringList& choices) {
  const int at = box->currentIndex();
  // If nothing is selected, or the entry has no number behind it, the result is "0", the same as
  // "No Setting".
  return at < 0 ? QStringLiteral("0") : choices.value(at, QStringLiteral("0"));
}

QListWidget* PortList(const char* name, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QLatin1String(name));
  list->setFixedWidth(110);
  return list;
}

QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

TPortTexts& Texts() {
  // The texts are loaded the first time they are needed and kept by PortTexts afterwards.
  if (!PortTexts()) LoadPortTexts();
  return *PortTexts();
}

// The row operations of one kind of port.
template <class Port, class Store>
struct TPortRows {
  // These member pointers let StorePort serve both input and output ports. A store object of the
  // given type is created for each call.
  bool (Store::*used)(int portNum, int fncid, int doorKey);
  void (Store::*update)(const Port& port, int doorKey);
  void (Store::*insert)(const Port& port, int doorKey);
  void (Store::*remove)(int portNum, int doorKey);
};

// Stores `port` as the list item's port: a port with a function updates or adds its row, unless
// another port of the door has that function; "No Setting" deletes the row. Shows the outcome;
// true when stored. The item keeps its port when nothing is stored.
template <class Port, class Store>
bool StorePort(std::optional<Port>& item, const Port& port, int doorKey,
               const TPortRows<Port, Store>& rows) {
  try {
    Store store;
    if (port.Fncid != 0) {
      // The check covers the port number, the function and the door key together.
      if ((store.*rows.used)(port.Portnum, port.Fncid, doorKey)) {
        HintBox(_("Current port number has already been set up."));
        return false;
      }
      (store.*(item ? rows.update : rows.insert))(port, doorKey);
      item = port;
    } else {
      (store.*rows.remove)(port.Portnum, doorKey);
      item.reset();
    }
    HintBox(_("Save operation success."));
    return true;
  } catch (const std::exception&) {
    HintBox(_("Save operation error."));
    return false;
  }
}

}  // namespace

TfrmIOPortSetup::TfrmIOPortSetup(QWidget* parent) : TfrmBaseEdit(parent) {
  setObjectName(QStringLiteral("frmIOPortSetup"));
  setWindowTitle(N_("Input/Output Setting"));
  lblHint->setText(N_("Input/Output Setting"));
  auto* panels = new QVBoxLayout(pnlInfo);
  panels->setContentsMargins(20, 12, 20, 12);

  // Input panel
  pnlInPort = new QFrame(pnlInfo);
  pnlInPort->setObjectName(QStringLiteral("pnlInPort"));
  auto* in = new QGridLayout(pnlInPort);
  InportNumCB = PortList("InportNumCB", pnlInPort);
  lblInport = Caption(N_("Input"), InportNumCB, pnlInPort);
  in->addWidget(lblInport, 0, 0);
  // The port list spans rows 1 to 6 of the first column, next to the settings.
  in->addWidget(InportNumCB, 1, 0, 6, 1);
  FncCB = new QComboBox(pnlInPort);
  FncCB->setObjectName(QStringLiteral("FncCB"));
  FncCB->setMaxVisibleItems(16);
  FncCB->setMinimumWidth(200);
  lblFnc = Caption(N_("Description"), FncCB, pnlInPort);
  in->addWidget(lblFnc, 1, 1);
  in->addWidget(FncCB, 1, 2);
  cbx_enable = new QCheckBox(N_("Enable"), pnlInPort);
  cbx_enable->setObjectName(QStringLiteral("cbx_enable"));
  in->addWidget(cbx_enable, 2, 2);
  HighCB = new QComboBox(pnlInPort);
  HighCB->setObjectName(QStringLiteral("HighCB"));
  HighCB->addItems({_("Low"), _("High")});  // entries, not captions: translated here
  lblHigh = Caption(N_("Trigger Level"), HighCB, pnlInPort);
  in->addWidget(lblHigh, 3, 1);
  in->addWidget(HighCB, 3, 2);
  EnableBeginDTP = new QTimeEdit(pnlInPort);
  EnableBeginDTP->setObjectName(QStringLiteral("EnableBeginDTP"));
  EnableBeginDTP->setDisplayFormat(QStringLiteral("HH:mm"));
  lblBegin = Caption(N_("Valid Begin (Hour,minute)"), EnableBeginDTP, pnlInPort);
  in->addWidget(lblBegin, 4, 1);
  in->addWidget(EnableBeginDTP, 4, 2);
  EnableEndDTP = new QTimeEdit(pnlInPort);
  EnableEndDTP->setObjectName(QStringLiteral("EnableEndDTP"));
  EnableEndDTP->setDisplayFormat(QStringLiteral("HH:mm"));
  lblEnd = Caption(N_("Valid End (Hour,minute)"), EnableEndDTP, pnlInPort);
  in->addWidget(lblEnd, 5, 1);
  in->addWidget(EnableEndDTP, 5, 2);
  in->setRowStretch(6, 1);
  panels->addWidget(pnlInPort);

  // Output panel, in the same place
  pnlOutPort = new QFrame(pnlInfo);
  pnlOutPort->setObjectName(QStringLiteral("pnlOutPort"));
  auto* out = new QGridLayout(pnlOutPort);
  OutportNumCB = PortList("OutportNumCB", pnlOutPort);
  lblOutport = Caption(N_("Output"), OutportNumCB, pnlOutPort);
  out->addWidget(lblOutport, 0, 0);
  out->addWidget(OutportNumCB, 1, 0, 3, 1);
  cmbFunction = new QComboBox(pnlOutPort);
  cmbFunction->setObjectName(QStringLiteral("cmbFunction"));
  cmbFunction->setMaxVisibleItems(16);
  cmbFunction->setMinimumWidth(200);
  lblFunction = Caption(N_("Description"), cmbFunction, pnlOutPort);
  out->addWidget(lblFunction, 1, 1);
  out->addWidget(cmbFunction, 1, 2);
  auto* relay = new QGroupBox(N_(" Relay Time Setting "), pnlOutPort);
  relay->setObjectName(QStringLiteral("gbRelay"));
  auto* relayRows = new QVBoxLayout(relay);
  CloseRB = new QRadioButton(N_("Always Off"), relay);
  CloseRB->setObjectName(QStringLiteral("CloseRB"));
  relayRows->addWidget(CloseRB);
  auto* delayRow = new QHBoxLayout;
  DelayRB = new QRadioButton(N_("On"), relay);
  DelayRB->setObjectName(QStringLiteral("DelayRB"));
  delayRow->addWidget(DelayRB);
  delayTime = new QSpinBox(relay);
  delayTime->setObjectName(QStringLiteral("delayTime"));
  // Takes any three digits; a time above the longest the controller keeps is saved as 254.
  delayTime->setRange(1, 999);
  // A port with no stored row shows this delay as well.
  delayTime->setValue(kDefaultDelay);
  delayTime->setAccessibleName(N_("On"));
  delayRow->addWidget(delayTime);
  delayRow->addWidget(new QLabel(N_("sec."), relay));
  delayRow->addStretch(1);
  relayRows->addLayout(delayRow);
  OpenRB = new QRadioButton(N_("Always On"), relay);
  OpenRB->setObjectName(QStringLiteral("OpenRB"));
  relayRows->addWidget(OpenRB);
  out->addWidget(relay, 2, 1, 1, 2);
  out->setRowStretch(3, 1);
  panels->addWidget(pnlOutPort);

  ModifyNameBtn = new QPushButton(N_("Customize"), Panel1);
  ModifyNameBtn->setObjectName(QStringLiteral("ModifyNameBtn"));
  ModifyNameBtn->setEnabled(false);
  // The button goes at position 1 of the shared button row.
  ButtonRow()->insertWidget(1, ModifyNameBtn);

  // Every change of the current row shows its port: a click, the arrow keys, or a press on one
  // item and a release on another.
  connect(InportNumCB, &QListWidget::currentRowChanged, this, [this] { InportNumCBClick(); });
  connect(OutportNumCB, &QListWidget::currentRowChanged, this, [this] { OutportNumCBClick(); });
  // Each change of function re-decides whether Customize can be used.
  connect(FncCB, &QComboBox::currentIndexChanged, this, [this] { FncCBChange(); });
  connect(cmbFunction, &QComboBox::currentIndexChanged, this, [this] { cmbFunctionChange(); });
  connect(cbx_enable, &QCheckBox::clicked, this, [this] { cbx_enableClick(); });
  connect(ModifyNameBtn, &QPushButton::clicked, this, [this] { ModifyNameBtnClick(); });

  FormCreate();
  SetClientSize(560, 360);
}

void TfrmIOPortSetup::FormCreate() {
  TfrmBaseEdit::FormCreate();
  // Only OK remains, and it saves the port that is on screen.
  btnCancel->hide();
}

void TfrmIOPortSetup::SetPorts(TPortKind portKind, int key) {
  // Both values must be set before the first show, because FormActivate reads them to pick the
  // panel and to load the rows.
  kind = portKind;
  doorKey = key;
}

void TfrmIOPortSetup::showEvent(QShowEvent* event) {
  TfrmBaseEdit::showEvent(event);
  // Once per opening: a message box or the "User Defined" box closing over the dialog must not
  // reload the ports and take the operator back to the first one.
  if (!event->spontaneous() && !activated) {
    // activated is never reset, so the ports are loaded once per dialog object.
    activated = true;
    FormActivate();
  }
}

void TfrmIOPortSetup::FormActivate() {
  const bool input = kind == InPorts;
  // The two panels share one layout, and only one of them is ever visible.
  pnlInPort->setVisible(input);
  pnlOutPort->setVisible(!input);
  try {
    if (input) {
      FillInList();
      // ShowInPort checks the index itself, so an empty list simply shows nothing.
      ShowInPort(0);
    } else {
      FillOutList();
      if (OutportNumCB->count() > 0) ShowOutPort(0);
    }
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
}

void TfrmIOPortSetup::FillInList() {
  const QSignalBlocker quiet(InportNumCB);  // the first port is shown once the list is full
  InportNumCB->clear();
  const std::vector<TInPort> loaded = TInPortOperater().LoadInPorts(doorKey);
  const QStringList& names = Texts().InPortNames;
  // A loaded port with number n goes to row n-1. A number outside the list is dropped, and if two
  // loaded ports share a number, the later one wins.
  inPorts.assign(static_cast<size_t>(names.size()), std::nullopt);
  for (int i = 0; i < names.size(); ++i) {
    InportNumCB->addItem(names[i]);
    for (const TInPort& port : loaded)
      if (port.Portnum == i + 1) inPorts[static_cast<size_t>(i)] = port;
  }
  // The list's signals are blocked here, so nothing is shown yet. Resetting shownIn makes the next
  // ShowInPort skip the save question.
  InportNumCB->setCurrentRow(0);
  shownIn = -1;
  rememberedIn.clear();
}

void TfrmIOPortSetup::FillOutList() {
  const QSignalBlocker quiet(OutportNumCB);
  OutportNumCB->clear();
  const std::vector<TOutPort> loaded = TOutPortOperater().LoadOutPorts(doorKey);
  const QStringList& names = Texts().OutPortNames;
  outPorts.assign(static_cast<size_t>(names.size()), std::nullopt);
  for (int i = 0; i < names.size(); ++i) {
    OutportNumCB->addItem(names[i]);
    for (const TOutPort& port : loaded)
      if (port.Portnum == i + 1) outPorts[static_cast<size_t>(i)] = port;
  }
  OutportNumCB->setCurrentRow(0);
  shownOut = -1;
  rememberedOut.clear();
}

// ---- showing a port -----------------------------------------------------------------------

void TfrmIOPortSetup::InportNumCBClick() {
  ShowInPort(InportNumCB->currentRow());
}

void TfrmIOPortSetup::OutportNumCBClick() {
  ShowOutPort(OutportNumCB->currentRow());
}

void TfrmIOPortSetup::ShowInPort(int index) {
  if (index < 0 || index >= static_cast<int>(inPorts.size())) return;
  // Leaving a port whose function was changed: only a changed function is noticed.
  if (shownIn >= 0 && !rememberedIn.isEmpty()) {
    const std::optional<TInPort>& previous = inPorts[static_cast<size_t>(shownIn)];
    // A port with no row counts as "0". The function box still shows the port being left, so its
    // entry is compared against the stored function.
    const QString before = previous ? Num(previous->Fncid) : QStringLiteral("0");
    if (ChosenFunction(FncCB, inChoices) != before && HintYesNo(_("Do you save this operation?")))
      SaveInPort(shownIn);
  }
  // The save above used the old index, and only after it does the shown index move.
  shownIn = index;
  const std::optional<TInPort>& port = inPorts[static_cast<size_t>(index)];
  rememberedIn = port ? Num(port->Fncid) : QStringLiteral("0");

  QStringList held;
  // held is built after the optional save, so a function just stored is already counted as taken.
  for (const std::optional<TInPort>& item : inPorts) held << (item ? Num(item->Fncid) : QString());
  const TPortTexts& texts = Texts();
  inChoices = OfferedFunctions(texts.InFuncNumbers, held, index);
  // A port with no row selects "No Setting". FillFunctionBox blocks the box's signals, which is
  // why FncCBChange is called at the end.
  FillFunctionBox(FncCB, inChoices, texts.InFuncNumbers, texts.InFuncTexts, port ? port->Fncid : 0);
  if (port) {
    // Ishigh text "1" selects High, and any other value selects Low.
    HighCB->setCurrentIndex(port->Ishigh.toInt() == 1 ? 1 : 0);
    cbx_enable->setChecked(port->Isenable == QLatin1String("1"));
    EnableBeginDTP->setTime(QTime::fromString(port->Bgntime, QStringLiteral("HH:mm:ss")));
    EnableEndDTP->setTime(QTime::fromString(port->Endtime, QStringLiteral("HH:mm:ss")));
  } else {
    // A port with no row shows as Low, enabled, from 00:00 to 23:59.
    HighCB->setCurrentIndex(0);
    cbx_enable->setChecked(true);
    EnableBeginDTP->setTime(QTime(0, 0, 0));
    EnableEndDTP->setTime(QTime(23, 59, 59));
  }
  // setChecked does not emit clicked, so the enabled state of the fields is updated here directly.
  cbx_enableClick();
  FncCBChange();
}

void TfrmIOPortSetup::ShowOutPort(int index) {
  if (index < 0 || index >= static_cast<int>(outPorts.size())) return;
  if (shownOut >= 0 && !rememberedOut.isEmpty()) {
    const std::optional<TOutPort>& previous = outPorts[static_cast<size_t>(shownOut)];
    const QString before = previous ? Num(previous->Fncid) : QStringLiteral("0");
    if (ChosenFunction(cmbFunction, outChoices) != before &&
        HintYesNo(_("Do you save this operation?")))
      SaveOutPort(shownOut);
  }
  shownOut = index;
  const std::optional<TOutPort>& port = outPorts[static_cast<size_t>(index)];
  rememberedOut = port ? Num(port->Fncid) : QStringLiteral("0");

  QStringList held;
  for (const std::optional<TOutPort>& item : outPorts)
    held << (item ? Num(item->Fncid) : QString());
  const TPortTexts& texts = Texts();
  outChoices = OfferedFunctions(texts.OutFuncNumbers, held, index);
  FillFunctionBox(cmbFunction, outChoices, texts.OutFuncNumbers, texts.OutFuncTexts,
                  port ? port->Fncid : 0);
  // Example: delaytime 10 selects "On" with 10 seconds, 0 selects Always Off and 255 selects
  // Always On. A port with no row shows 3 seconds.
  const int delay = port ? port->delaytime : kDefaultDelay;
  if (delay == kAlwaysOff) {
    CloseRB->setChecked(true);
  } else if (delay == kAlwaysOn) {
    OpenRB->setChecked(true);
  } else {
    DelayRB->setChecked(true);
    delayTime->setValue(delay);
  }
  cmbFunctionChange();
}

void TfrmIOPortSetup::FncCBChange() {
  const int fncid = ChosenFunction(FncCB, inChoices).toInt();
  // Entry 0 is "No Setting", which can never be renamed.
  ModifyNameBtn->setEnabled(FncCB->currentIndex() > 0 && fncid >= kFirstInRenamable &&
                            fncid <= kLastInRenamable);
}

void TfrmIOPortSetup::cmbFunctionChange() {
  const int fncid = ChosenFunction(cmbFunction, outChoices).toInt();
  ModifyNameBtn->setEnabled(cmbFunction->currentIndex() > 0 && fncid >= kFirstOutRenamable &&
                            fncid <= kLastOutRenamable);
}

void TfrmIOPortSetup::cbx_enableClick() {
  // Clearing Enable locks the level and the time window, but their values are still saved.
  const bool on = cbx_enable->isChecked();
  HighCB->setEnabled(on);
  EnableBeginDTP->setEnabled(on);
  EnableEndDTP->setEnabled(on);
}

// ---- saving -------------------------------------------------------------------------------

bool TfrmIOPortSetup::SaveInPort(int index) {
  if (index < 0 || index >= static_cast<int>(inPorts.size())) return false;
  // The time window is checked even for a disabled port or "No Setting". Equal times, such as
  // 08:00 to 08:00, are refused.
  if (EnableBeginDTP->time() >= EnableEndDTP->time()) {
    HintBox(_("Setting is invalid, please check and try again."));
    EnableBeginDTP->setFocus();
    return false;
  }
  std::optional<TInPort>& item = inPorts[static_cast<size_t>(index)];
  // Fields that the dialog does not show keep their stored values. A new port starts from a
  // default TInPort.
  TInPort port = item.value_or(TInPort());
  // The port number is the row plus one, the same mapping FillInList uses.
  port.Portnum = index + 1;
  port.PortName = InportNumCB->item(index)->text();
  // Entry 0 stores 0, which makes StorePort delete the row.
  port.Fncid = FncCB->currentIndex() > 0 ? ChosenFunction(FncCB, inChoices).toInt() : 0;
  port.FncText = FncCB->currentText();
  port.Isenable = cbx_enable->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  // The entry index is the level: 0 is Low and 1 is High.
  port.Ishigh = Num(HighCB->currentIndex());
  // The time is stored inside a full date-time, on the fixed kPortDate.
  port.Bgntime = FormatDateTimeText(QDateTime(kPortDate, EnableBeginDTP->time()));
  port.Endtime = FormatDateTimeText(QDateTime(kPortDate, EnableEndDTP->time()));
  return StorePort(item, port, doorKey,
                   TPortRows<TInPort, TInPortOperater>{
                       &TInPortOperater::InFunctionUsed, &TInPortOperater::UpdateInPort,
                       &TInPortOperater::InsertInPort, &TInPortOperater::DeleteInPort});
}

bool TfrmIOPortSetup::SaveOutPort(int index) {
  if (index < 0 || index >= static_cast<int>(outPorts.size())) return false;
  std::optional<TOutPort>& item = outPorts[static_cast<size_t>(index)];
  TOutPort port = item.value_or(TOutPort());
  port.Portnum = index + 1;
  port.PortName = OutportNumCB->item(index)->text();
  port.Fncid =
      cmbFunction->currentIndex() > 0 ? ChosenFunction(cmbFunction, outChoices).toInt() : 0;
  port.FncText = cmbFunction->currentText();
  if (CloseRB->isChecked())
    port.delaytime = kAlwaysOff;
  else if (OpenRB->isChecked())
    port.delaytime = kAlwaysOn;
  else
    port.delaytime = qBound(1, delayTime->value(), kLongestDelay);
  if (DelayRB->isChecked()) delayTime->setValue(port.delaytime);  // shows what is saved
  return StorePort(item, port, doorKey,
                   TPortRows<TOutPort, TOutPortOperater>{
                       &TOutPortOperater::OutFunctionUsed, &TOutPortOperater::UpdateOutPort,
                       &TOutPortOperater::InsertOutPort, &TOutPortOperater::DeleteOutPort});
}

void TfrmIOPortSetup::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  // The port whose settings are on screen, whatever the list's highlight says.
  if (kind == InPorts)
    SaveInPort(shownIn);
  else
    SaveOutPort(shownOut);
}

// ---- Customize ----------------------------------------------------------------------------

void TfrmIOPortSetup::ModifyNameBtnClick() {
  const bool input = kind == InPorts;
  QComboBox* box = input ? FncCB : cmbFunction;
  const int entry = box->currentIndex();
  // Nothing is renamed when nothing is selected or when "No Setting" is selected.
  if (entry <= 0) return;
  const QString current = box->itemText(entry);
  QString text;
  {
    // The dialog is scoped, so it is gone before the store is touched. Its text is read however it
    // was closed, and an unchanged text ends at the check below.
    TfrmInput dialog(this);
    dialog.InputEdit->setText(current);
    dialog.exec();
    // A new function text is cut to 30 characters.
    text = dialog.InputEdit->text().left(30);
  }
  if (text.isEmpty() || text == current) return;
  try {
    // The entry's function number comes from the choices list, which runs parallel to the box's
    // entries.
    const int fncid = ChosenFunction(box, input ? inChoices : outChoices).toInt();
    bool renamed = false;
    if (input) {
      TInPortOperater store;
      // The rename is tried only when no function already has that text. A taken text and a failed
      // rename show the same message.
      if (!store.InFunctionTextExists(text)) renamed = store.RenameInFunction(fncid, text);
    } else {
      TOutPortOperater store;
      if (!store.OutFunctionTextExists(text)) renamed = store.RenameOutFunction(fncid, text);
    }
    if (!renamed) {
      HintBox(_("This name has already been used."));
      return;
    }
    // Only this box's entry is changed. Re-selecting the entry keeps the renamed function chosen.
    box->setItemText(entry, text);
    box->setCurrentIndex(entry);
    HintBox(_("Save operation success."));
  } catch (const std::exception&) {
    HintBox(_("Save operation error."));
  }
}
