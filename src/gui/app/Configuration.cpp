/*
 * Builds the configuration dialog on the shared frame and moves settings between its fields and
 * two stores. TComOperater holds the serial port and the line address; TConfigOp holds the
 * language, the validity years and the skin. The constructor's FormCreate fills the language lists
 * and reads the line settings once, and each programmatic show runs FormActivate for the rest.
 * btnOKClick checks the line address first, then saves the language group, then the line group,
 * and accepts only when every save succeeded. cmbLineChange keeps only the fields of the chosen
 * kind of line editable.
 */
#include "app/Configuration.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/LineAddress.h"
#include "data/bll_SerialPort.h"
#include "data/bll_config.h"

TfrmConfig::TfrmConfig(QWidget* parent) : TfrmBaseEdit(parent) {
  setObjectName(QStringLiteral("frmConfig"));
  setWindowTitle(N_("Configuration"));
  lblHint->setText(N_("Configuration"));

  auto* form = new QFormLayout(pnlInfo);
  form->setContentsMargins(40, 24, 40, 16);
  form->setVerticalSpacing(14);
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

  cmbLine = new QComboBox(pnlInfo);
  cmbLine->setObjectName(QStringLiteral("cmbLine"));
  // The item order must follow TLineAddress::Kind, because combo indexes are cast to and from it.
  // Index 0 is the serial port, and cmbLineChange treats any index above 0 as a network line.
  for (const QString& kind :
       {N_("Serial port"), N_("Device server, raw TCP"), N_("Device server, RFC 2217")})
    cmbLine->addItem(_(kind));
  cmbLine->setMinimumWidth(160);
  lblLine = new QLabel(N_("Line:"), pnlInfo);
  lblLine->setBuddy(cmbLine);
  form->addRow(lblLine, cmbLine);

  cmbCom = new QComboBox(pnlInfo);
  cmbCom->setObjectName(QStringLiteral("cmbCom"));
  // Item i stands for COM(i + 1); COM3, for example, is index 2.
  for (int port = 1; port <= 20; ++port) cmbCom->addItem(QStringLiteral("COM%1").arg(port));
  cmbCom->setMaxVisibleItems(20);
  cmbCom->setMinimumWidth(160);
  lblCom = new QLabel(N_("Serial Port:"), pnlInfo);
  form->addRow(lblCom, cmbCom);

  edtLineAddress = new QLineEdit(pnlInfo);
  edtLineAddress->setObjectName(QStringLiteral("edtLineAddress"));
  edtLineAddress->setPlaceholderText(QStringLiteral("192.168.1.20:4001"));
  edtLineAddress->setMinimumWidth(200);
  lblLineAddress = new QLabel(N_("Device server (HOST:PORT):"), pnlInfo);
  lblLineAddress->setBuddy(edtLineAddress);
  form->addRow(lblLineAddress, edtLineAddress);
  connect(cmbLine, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &TfrmConfig::cmbLineChange);

  cmb_lang = new QComboBox(pnlInfo);
  cmb_lang->setObjectName(QStringLiteral("cmb_lang"));
  cmb_lang->setMinimumWidth(160);
  lblLang = new QLabel(N_("Language:"), pnlInfo);
  form->addRow(lblLang, cmb_lang);
  // Row i of this hidden list holds the language code whose display name is item i of cmb_lang.
  lst_lang = new QListWidget(pnlInfo);
  lst_lang->setObjectName(QStringLiteral("lst_lang"));
  lst_lang->hide();

  sp_invalidate = new QSpinBox(pnlInfo);
  sp_invalidate->setObjectName(QStringLiteral("sp_invalidate"));
  sp_invalidate->setRange(1, 50);
  lblInvalidate = new QLabel(N_("Default User Invalidate(years):"), pnlInfo);
  form->addRow(lblInvalidate, sp_invalidate);

  edt_skin = new QLineEdit(pnlInfo);
  edt_skin->setObjectName(QStringLiteral("edt_skin"));
  edt_skin->setReadOnly(true);
  edt_skin->hide();
  btnSkin = new QToolButton(pnlInfo);
  btnSkin->setObjectName(QStringLiteral("btnSkin"));
  btnSkin->setText(QStringLiteral("..."));
  btnSkin->hide();

  // It is created in Panel1, but inserting it at index 0 places it before the stretch, at the left
  // of the button row; FormCreate then hides it.
  btnIOPort = new QPushButton(N_("Input/Output Setting"), Panel1);
  btnIOPort->setObjectName(QStringLiteral("btnIOPort"));
  ButtonRow()->insertWidget(0, btnIOPort);

  // FormCreate runs before SetClientSize, so the size is measured on the translated captions.
  FormCreate();
  SetClientSize(460, 350);
}

void TfrmConfig::FormCreate() {
  TfrmBaseEdit::FormCreate();
  const QStringList codes = gw::InstalledLanguages();
  // Codes and display names are appended in the same order, which keeps the two lists parallel.
  for (const QString& code : codes) {
    lst_lang->addItem(code);
    cmb_lang->addItem(gw::LanguageDisplayName(code));
  }
  btnIOPort->hide();
  try {
    TComOperater com;
    const QString stored = com.GetComPort();
    // An empty stored port leaves no port selected. Otherwise port n selects item n - 1.
    if (stored.trimmed().isEmpty())
      cmbCom->setCurrentIndex(-1);
    else
      cmbCom->setCurrentIndex(ComPortFromText(stored) - 1);
  } catch (const std::exception&) {
    cmbCom->setCurrentIndex(-1);
    HintBox(_("Get current serial port error."));
  }
  try {
    const QString stored = TComOperater().GetLineAddress().trimmed();
    TLineAddress address;
    if (ParseLineAddress(stored, address)) {
      // The kind's enum value is used directly as the combo index.
      cmbLine->setCurrentIndex(static_cast<int>(address.kind));
      if (address.IsNetwork())
        edtLineAddress->setText(address.Text().section(QStringLiteral("://"), 1));
    } else {
      // Shown as stored, for the operator to mend.
      cmbLine->setCurrentIndex(static_cast<int>(TLineAddress::Kind::RawTcp));
      edtLineAddress->setText(stored);
    }
  } catch (const std::exception&) {
    cmbLine->setCurrentIndex(0);
    HintBox(_("Get current serial port error."));
  }
  // Called directly because setting the index to the value it already has emits no
  // currentIndexChanged.
  cmbLineChange();
}

void TfrmConfig::cmbLineChange() {
  // An index of -1 (no selection) counts as the serial port, like index 0.
  const bool network = cmbLine->currentIndex() > 0;
  cmbCom->setEnabled(!network);
  edtLineAddress->setEnabled(network);
}

bool TfrmConfig::ChosenLineAddress(QString& address) {
  // qMax maps a missing selection (-1) to the serial port.
  const auto kind = static_cast<TLineAddress::Kind>(qMax(0, cmbLine->currentIndex()));
  address.clear();
  if (kind == TLineAddress::Kind::SerialPort) return true;
  // HOST:PORT; a scheme typed in front is the one chosen above.
  const QString typed = edtLineAddress->text().trimmed();
  const QString hostPort =
      typed.contains(QStringLiteral("://")) ? typed.section(QStringLiteral("://"), 1) : typed;
  TLineAddress parsed;
  const QString scheme =
      kind == TLineAddress::Kind::RawTcp ? QStringLiteral("tcp://") : QStringLiteral("rfc2217://");
  if (hostPort.isEmpty() || !ParseLineAddress(scheme + hostPort, parsed)) {
    HintBox(_("\"%1\" is no device server address. Write HOST:PORT, for example "
              "192.168.1.20:4001.")
                .arg(typed));
    edtLineAddress->setFocus();
    return false;
  }
  // The normalised text of the parsed address is saved, not the text as typed; a serial line saves
  // an empty address.
  address = parsed.Text();
  return true;
}

void TfrmConfig::FormActivate() {
  int position = -1;
  for (int i = 0; i < lst_lang->count() && position < 0; ++i)
    if (lst_lang->item(i)->text() == LanguageCode) position = i;
  cmb_lang->setCurrentIndex(position);
  TConfigOp config;
  sp_invalidate->setValue(config.GetValidityYears());
  edt_skin->setText(config.GetSkin());
}

void TfrmConfig::showEvent(QShowEvent* event) {
  TfrmBaseEdit::showEvent(event);
  // Activation reads the settings once per opening: re-reading them each time the dialog
  // becomes active again (after a message box) would undo the operator's choices.
  if (!event->spontaneous()) {
    try {
      // A read failure shows a message and leaves the dialog open with whatever the fields held
      // before.
      FormActivate();
    } catch (const std::exception&) {
      HintBox(_("Operation failed."));
    }
  }
}

void TfrmConfig::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  // An unusable address saves nothing.
  QString lineAddress;
  // Checked before anything is written, so an unusable address leaves every stored setting
  // unchanged.
  if (!ChosenLineAddress(lineAddress)) return;
  const int position = cmb_lang->currentIndex();
  // With no language chosen the current one stays.
  if (position >= 0 && position < lst_lang->count())
    LanguageCode = lst_lang->item(position)->text();
  try {
    // Switched before the stores are written. If a later write throws, the new language is already
    // in use.
    gw::UseLanguage(LanguageCode);
    TConfigOp config;
    config.SetLanguage(LanguageCode);
    config.SetValidityYears(sp_invalidate->value());
    config.SetSkin(edt_skin->text());
    SkinFile = edt_skin->text();
  } catch (const std::exception&) {
    HintBox(_("Operation failed."));
    return;
  }
  try {
    TComOperater com;
    // Written for every kind of line. With no port selected, this writes "0".
    com.SetComPort(QString::number(cmbCom->currentIndex() + 1));
    com.SetLineAddress(lineAddress);
    // Reached only when both the language group and the line group were stored. Any failure keeps
    // the dialog open.
    accept();
  } catch (const std::exception&) {
    HintBox(_("Set current serial port error."));
  }
}
