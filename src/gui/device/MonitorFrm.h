// The "Monitor" window: the doors' events as they happen, coloured by kind and filtered by door
// group and kind, a sound on alarms, "Pause", card issuing for an unknown card, and the health
// of the line per door with a chart of the reply times of the last hour. It stays open beside
// the main window and holds the serial line while it polls: the other device windows ask to
// pause it. The polling is TMonitorEngine, one exchange per turn of the event loop.
#pragma once

#include <QColor>
#include <QTimer>
#include <memory>
#include <vector>

#include "device/DeviceFrm.h"
#include "device/LineHolder.h"
#include "device/Monitor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QChartView;
class QChart;
class QLineSeries;
class QDateTimeAxis;
class QValueAxis;

class TfrmMonitor : public TfrmDeviceBase, public IMonitorSink, public ILineHolder {
  Q_OBJECT

 public:
  // Columns of the event list and of the health table.
  enum { kTime = 0, kDoor, kDirection, kUser, kCard, kDescription, kKind };
  enum { kHealthDevice = 0, kHealthDoor = 1, kHealthFirst = 2 };
  // The event list keeps this many rows; older ones go.
  static constexpr int kMaxRows = 1000;

  explicit TfrmMonitor(QWidget* parent = nullptr);
  ~TfrmMonitor() override;

  // The background of an event row of `kind`, and of a silent door's health row.
  static QColor KindColour(TEventKind kind);
  static QColor SilentColour();

  QLabel* lblSerialPort;
  QLabel* lblDoorGroup;
  QComboBox* cmbDoorGroup;  // item data: group id; -1 for every group
  QLabel* lblKind;
  QComboBox* cmbKind;  // item data: kind number; -1 for every kind
  QLabel* lblCollect;
  QSpinBox* spnCollect;  // minutes between two collections; 0: none
  QCheckBox* chkSound;
  QPushButton* btnPause;  // checkable: checked while paused
  QPushButton* btnIssueCard;
  QTreeWidget* lvDoor;    // the doors, ticked when polled
  QTreeWidget* lvEvents;  // newest first
  QTreeWidget* lvHealth;
  QChartView* chartReply;

  // The engine, once the window polls (nullptr when the port could not be opened).
  TMonitorEngine* Engine() const { return engine.get(); }
  bool Paused() const;
  int AlarmSounds() const { return alarmSounds; }

  // IMonitorSink
  void EventSeen(const TMonitorEvent& event) override;
  void HealthChanged(int row) override;
  // IDeviceLoopHost: a door's "Off-Line"/"On-Line" and the collection's texts.
  void DoorStatus(int row, const QString& text) override;
  // ILineHolder
  bool HoldsLine() const override;
  void PauseForOtherWindow() override;

  // Starts polling the ticked doors; false when the port cannot be opened.
  bool StartPolling();
  // Draws the chart anew from the engine's samples.
  void RefreshChart();

 public slots:
  void btnPauseClick(bool paused);
  // Puts the selected row's unknown card on the waiting list and opens card issuing.
  void btnIssueCardClick();
  void ApplyFilters();

 protected:
  void done(int result) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void LoadDoors();
  void Turn();
  bool RowVisible(const QTreeWidgetItem* row) const;
  void SelectionChanged();
  void Stop();

  std::vector<TMonitorDoor> doors;
  std::unique_ptr<TMonitorEngine> engine;
  QTimer pollTimer;
  QTimer chartTimer;
  QChart* chart = nullptr;
  QDateTimeAxis* timeAxis = nullptr;
  QValueAxis* msAxis = nullptr;
  std::vector<QLineSeries*> series;
  int alarmSounds = 0;
  bool stopped = false;
};
