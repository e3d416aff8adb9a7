// The floating information windows of the pages (user card, door view, time-rule viewers): one
// stands open at a time. The main window makes the one owner of the run; the pages register the
// window they open and close the others first, without knowing the main window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

class TInfoWindows {
 public:
  // In the order Close closes them.
  enum class TKind { UserInfo, ShowDoor, ShowHoliday, ShowTimeZone, ShowWeek, ShowControlGroup };

  // `host` is the window they float beside and belong to.
  explicit TInfoWindows(QWidget* host);
  ~TInfoWindows();
  TInfoWindows(const TInfoWindows&) = delete;
  TInfoWindows& operator=(const TInfoWindows&) = delete;

  // The owner of the run; nullptr when there is no main window (a page tested on its own).
  static TInfoWindows* Instance();
  // The host of the run's owner, else `fallback`.
  static QWidget* HostOr(QWidget* fallback);

  QWidget* Host() const { return host; }
  // Closes those that are open, but for the one a page is about to show again: a closed one is
  // deleted later, so showing it again would lose it.
  void Close(const QWidget* keep = nullptr);
  void Set(TKind kind, QWidget* window);

 private:
  QWidget* host;
  std::array<QPointer<QWidget>, 6> windows;
};
