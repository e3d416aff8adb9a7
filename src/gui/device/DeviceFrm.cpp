/*
 * Implements the shared base for device windows. Event pumping and yes/no questions are passed to
 * the application's helpers. The progress calls move the optional progressBar and do nothing while
 * it is null. Two free helpers build the bold serial-port label and fill it from the current port
 * or line-address setting.
 */
#include "device/DeviceFrm.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/bll_SerialPort.h"

TfrmDeviceBase::TfrmDeviceBase(QWidget* parent) : TfrmBaseEdit(parent) {}

// Device loops call this between commands, so the window repaints and takes input while a long run
// is going.
void TfrmDeviceBase::ProcessMessages() {
  QApplication::processEvents();
}

bool TfrmDeviceBase::Ask(const QString& question) {
  return HintYesNo(question);
}

// Example: SetRange(5, 5) sets 5..6, and SetRange(0, -1) sets 0..1.
void TfrmDeviceBase::SetRange(int minimum, int maximum) {
  // An empty range (one record, or none) would turn the bar into a busy indicator.
  if (progressBar) progressBar->setRange(minimum, qMax(maximum, minimum + 1));
}

void TfrmDeviceBase::SetPosition(int position) {
  if (progressBar) progressBar->setValue(position);
}

void TfrmDeviceBase::Repaint() {
  if (progressBar) progressBar->repaint();
}

QLabel* SerialPortLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("lblSerialPort"));
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  gw::KeepUntranslated(label);
  return label;
}

// GetComPort is read before LoadCurrentComPort, and the trimmed text decides between an empty
// label and "COM" + number. Any std::exception from either call shows the message and leaves the
// label's text as it was.
void ShowSerialPortSetting(QLabel* label) {
  try {
    const QString text = TComOperater().GetComPort().trimmed();
    LoadCurrentComPort();
    // A device server on the network is shown by its address.
    if (!CurrentLineAddress.isEmpty())
      label->setText(CurrentLineAddress);
    else
      label->setText(text.isEmpty() ? QString() : QStringLiteral("COM") + text);
  } catch (const std::exception&) {
    HintBox(_("Get current serial port error."));
  }
}
