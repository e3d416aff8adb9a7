// "Input/Output Setting": the three input ports or the three output ports of one door. The list
// on the left holds the ports; the settings of the port chosen there are shown beside it and
// saved one port at a time (OK, or "Yes" when leaving a port whose function was changed).
// "Customize" gives a renamable function a text of its own (shared by input function n and
// output function n - 11). Relies on the port texts (LoadPortTexts) being loaded.
#pragma once

#include <QStringList>
#include <optional>
#include <vector>

#include "app/BaseSetFrm.h"
#include "model/m_InPort.h"
#include "model/m_OutPort.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

class TfrmIOPortSetup : public TfrmBaseEdit {
  Q_OBJECT

 public:
  enum TPortKind { InPorts = 0, OutPorts = 1 };

  explicit TfrmIOPortSetup(QWidget* parent = nullptr);

  // Set by the opener before showing.
  void SetPorts(TPortKind kind, int doorKey);

  QFrame* pnlInPort;
  QLabel* lblInport;
  QListWidget* InportNumCB;
  QLabel* lblFnc;
  QComboBox* FncCB;
  QCheckBox* cbx_enable;
  QLabel* lblHigh;
  QComboBox* HighCB;  // "Low", "High"
  QLabel* lblBegin;
  QTimeEdit* EnableBeginDTP;
  QLabel* lblEnd;
  QTimeEdit* EnableEndDTP;

  QFrame* pnlOutPort;
  QLabel* lblOutport;
  QListWidget* OutportNumCB;
  QLabel* lblFunction;
  QComboBox* cmbFunction;
  QRadioButton* CloseRB;
  QRadioButton* DelayRB;
  QSpinBox* delayTime;
  QRadioButton* OpenRB;

  QPushButton* ModifyNameBtn;

  // The port of list position i, if it is set.
  const std::optional<TInPort>& InPortAt(int i) const { return inPorts[static_cast<size_t>(i)]; }
  const std::optional<TOutPort>& OutPortAt(int i) const { return outPorts[static_cast<size_t>(i)]; }
  // The function numbers the function box offers, in box order.
  const QStringList& InChoices() const { return inChoices; }
  const QStringList& OutChoices() const { return outChoices; }

  // Loads the door's ports of the kind and shows the first one; runs when the dialog opens.
  void FormActivate();

 public slots:
  void InportNumCBClick();
  void OutportNumCBClick();
  void FncCBChange();
  void cmbFunctionChange();
  void cbx_enableClick();
  void btnOKClick() override;
  void ModifyNameBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void FillInList();
  void FillOutList();
  void ShowInPort(int index);
  void ShowOutPort(int index);
  // True when the port was saved (its message shown).
  bool SaveInPort(int index);
  bool SaveOutPort(int index);

  TPortKind kind = InPorts;
  int doorKey = 0;
  bool activated = false;
  std::vector<std::optional<TInPort>> inPorts;
  std::vector<std::optional<TOutPort>> outPorts;
  int shownIn = -1;
  int shownOut = -1;
  QString rememberedIn;
  QString rememberedOut;
  QStringList inChoices;
  QStringList outChoices;
};
