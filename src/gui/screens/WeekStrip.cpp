/*
 * Paints a week of door modes: one row per day with a grey background, and each span that DaySpans
 * reports for the day's time zone filled in its mode's colour. Hour lines, an hour scale and a
 * legend follow below. Marked days get a star on their name and a dashed frame. Chart, LabelWidth
 * and LegendColumns derive the whole layout from the widget's width and font. HourCentre and
 * ModeAt let callers map a cell or a time back to the same geometry and data. SetWeek and
 * SetMarkedDays store their value and repaint.
 */
#include "screens/WeekStrip.h"

#include <QPainter>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/AccessExplainer.h"

namespace {

constexpr int kRowHeight = 16;
constexpr int kScaleHeight = 14;
constexpr int kLegendLine = 16;
// 86400 seconds map a span's Begin and End onto the chart width.
constexpr int kSecondsPerDay = 24 * 3600;

// The day's short name, starred when the day is marked.
QString DayName(int day, bool marked) {
  return WeekdayName(day) + (marked ? QStringLiteral("*") : QString());
}

QString ModeCaption(int mode) {
  QString caption;
  DoorModeText(mode, caption);
  return caption;
}

}  // namespace

TWeekStrip::TWeekStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pbWeek"));
  setAccessibleName(N_("Week"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TWeekStrip::SetWeek(const TWeek& value) {
  week = value;
  update();
}

void TWeekStrip::SetMarkedDays(const std::array<bool, 7>& value) {
  marked = value;
  updateGeometry();
  update();
}

int TWeekStrip::ModeAt(int day, const QTime& time) const {
  // Out-of-range days and days without a time zone give 0.
  if (day < 0 || day > 6 || !week[day]) return 0;
  return SlotAt(*week[day], time).Mode;
}

QColor TWeekStrip::ModeColour(int mode) {
  switch (mode) {
    case 1:
      return QColor(58, 135, 181);  // by card
    case 2:
      return QColor(240, 166, 48);  // by card and password
    case 3:
      return QColor(196, 72, 64);  // closed
    case 4:
      return QColor(84, 168, 92);  // open
    default:
      return QColor(220, 220, 220);
  }
}

int TWeekStrip::LegendColumns() const {
  int widest = 0;
  for (int mode = 1; mode <= 4; ++mode)
    widest = qMax(widest, fontMetrics().horizontalAdvance(ModeCaption(mode)));
  // The +20 leaves room for the 10-pixel swatch and its gaps. For example, a width of 300 gives
  // 148 per column, so a widest caption of 120 needs 140, fits, and two columns are used.
  return widest + 20 <= (width() - 4) / 2 ? 2 : 1;
}

int TWeekStrip::LabelWidth() const {
  int width = 0;
  // Every day is measured with its star, so marking days never moves the chart.
  for (int day = 0; day < 7; ++day)
    width = qMax(width, fontMetrics().horizontalAdvance(DayName(day, true)));
  return width + 6;
}

QRect TWeekStrip::Chart() const {
  const int left = LabelWidth();
  // The chart is at least 24 pixels wide, one per hour.
  return QRect(left, 0, qMax(24, width() - left - 8), 7 * kRowHeight);
}

QPoint TWeekStrip::HourCentre(int day, int hour) const {
  const QRect chart = Chart();
  // For example, a chart 240 wide and at top 0 gives 10 per hour, so hour 3 of day 2 is at left +
  // 35 and y = 40.
  const double hourWidth = chart.width() / 24.0;
  return QPoint(chart.left() + static_cast<int>((hour + 0.5) * hourWidth),
                chart.top() + day * kRowHeight + kRowHeight / 2);
}

QSize TWeekStrip::sizeHint() const {
  return QSize(LabelWidth() + 24 * 10 + 8, minimumSizeHint().height());
}

QSize TWeekStrip::minimumSizeHint() const {
  // The height is 7 rows of 16 (112) plus a scale of 14, four legend lines of 64 and 6 more, 196
  // in all, which fits a one-column legend.
  return QSize(LabelWidth() + 24 * 6 + 8, 7 * kRowHeight + kScaleHeight + 4 * kLegendLine + 6);
}

void TWeekStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect chart = Chart();
  const double perSecond = chart.width() / static_cast<double>(kSecondsPerDay);
  p.setPen(palette().color(QPalette::WindowText));
  for (int day = 0; day < 7; ++day) {
    const int top = chart.top() + day * kRowHeight;
    p.drawText(QRect(0, top, chart.left() - 4, kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
               DayName(day, marked[day]));
    // Each slot's stretch of the day in its mode's colour; uncovered time stays grey.
    p.fillRect(QRectF(chart.left(), top, chart.width(), kRowHeight - 2), ModeColour(0));
    if (week[day]) {
      for (const TSlotSpan& span : DaySpans(*week[day])) {
        p.fillRect(QRectF(chart.left() + span.Begin * perSecond, top,
                          (span.End - span.Begin) * perSecond, kRowHeight - 2),
                   ModeColour(span.Mode));
      }
    }
    if (marked[day]) {  // a frame around the row, inside it so that no cell changes colour
      p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DashLine));
      // The half-pixel offset keeps the 1-pixel frame on whole pixels inside the row.
      p.drawRect(QRectF(chart.left() + 0.5, top + 0.5, chart.width() - 1, kRowHeight - 3));
      p.setPen(palette().color(QPalette::WindowText));
    }
  }
  // Hour lines, with the hours 0, 6, 12, 18 and 24 written under them.
  const double hourWidth = chart.width() / 24.0;
  for (int hour = 0; hour <= 24; ++hour) {
    const double x = chart.left() + hour * hourWidth;
    // Every sixth hour is drawn more opaque, matching the hours labelled beneath.
    p.setPen(QPen(QColor(255, 255, 255, hour % 6 == 0 ? 230 : 120), 1));
    p.drawLine(QPointF(x, chart.top()), QPointF(x, chart.bottom() - 1));
    if (hour % 6 == 0) {
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(QRectF(x - 15, chart.bottom() + 1, 30, kScaleHeight), Qt::AlignCenter,
                 QString::number(hour));
    }
  }
  // Legend: the four modes in two columns, or in one when a caption would not fit.
  const int legendTop = chart.bottom() + kScaleHeight + 4;
  const int columns = LegendColumns();
  const int column = (width() - 4) / columns;
  for (int mode = 1; mode <= 4; ++mode) {
    // With two columns, mode 3 wraps to column 0 of the second line; with one column, each mode
    // takes its own line.
    const int x = 4 + ((mode - 1) % columns) * column;
    const int y = legendTop + ((mode - 1) / columns) * kLegendLine;
    p.fillRect(QRect(x, y + 3, 10, 10), ModeColour(mode));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(x + 14, y, column - 16, kLegendLine), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(ModeCaption(mode), Qt::ElideRight, column - 16));
  }
}
