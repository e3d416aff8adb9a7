// The configuration dialog: the controller line (a serial port, or a serial device server on
// the network), language and the default validity of new users.
// The skin setting is carried through unchanged (its field stays hidden).
#pragma once

#include "app/BaseSetFrm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QToolButton;

class TfrmConfig : public TfrmBaseEdit {
  Q_OBJECT

 public:
  explicit TfrmConfig(QWidget* parent = nullptr);

  QLabel* lblLine;
  QComboBox* cmbLine;  // the kind of line, in the order of TLineAddress::Kind
  QLabel* lblCom;
  QComboBox* cmbCom;  // item i stands for port i + 1
  QLabel* lblLineAddress;
  QLineEdit* edtLineAddress;  // HOST:PORT of a device server
  QLabel* lblLang;
  QComboBox* cmb_lang;    // display names, in the order of lst_lang
  QListWidget* lst_lang;  // hidden: the language codes
  QLabel* lblInvalidate;
  QSpinBox* sp_invalidate;
  QLineEdit* edt_skin;     // hidden
  QToolButton* btnSkin;    // hidden
  QPushButton* btnIOPort;  // hidden

  // Shows the stored language, validity and skin; runs each time the dialog is shown.
  void FormActivate();

 public slots:
  void btnOKClick() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  // Only the fields of the chosen kind of line can be edited.
  void cmbLineChange();
  // The line address the fields stand for; false, with the message shown, when the device
  // server's address is unusable.
  bool ChosenLineAddress(QString& address);
};
