// A picture of a week: seven rows (Monday to Sunday) by the 24 hours of the day, each stretch
// of time coloured by the door mode that applies then (as the access explainer reads a time
// segment), with an hour scale and a legend. Days may be marked (holidays): their name is
// starred and their row framed.
#pragma once

#include <QColor>
#include <QTime>
#include <QWidget>
#include <array>
#include <optional>

#include "model/m_TimeZone.h"

class TWeekStrip : public QWidget {
  Q_OBJECT

 public:
  // Index 0 Monday .. 6 Sunday; an empty day has no time segment.
  using TWeek = std::array<std::optional<TTimeZone>, 7>;

  explicit TWeekStrip(QWidget* parent = nullptr);

  void SetWeek(const TWeek& week);
  // Marks days (index 0 Monday); none are marked until this is called.
  void SetMarkedDays(const std::array<bool, 7>& marked);
  bool IsMarked(int day) const { return day >= 0 && day < 7 && marked[day]; }
  // The door mode (1..4) at the time of the day; 0 when no slot covers it.
  int ModeAt(int day, const QTime& time) const;
  // The colour of a door mode (0: none).
  static QColor ModeColour(int mode);
  // Where the hour `hour` of the day `day` is drawn (the middle of its cell).
  QPoint HourCentre(int day, int hour) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect Chart() const;
  int LabelWidth() const;
  int LegendColumns() const;

  TWeek week;
  std::array<bool, 7> marked{};
};
