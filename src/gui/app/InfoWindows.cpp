/*
 * Keeps the last constructed TInfoWindows in a file-level pointer that its own destructor clears.
 * The registered windows are held in QPointers, so a deleted window reads as null and Close skips
 * it.
 */
#include "app/InfoWindows.h"

namespace {
TInfoWindows* theOwner = nullptr;
}

TInfoWindows::TInfoWindows(QWidget* host) : host(host) {
  theOwner = this;
}

TInfoWindows::~TInfoWindows() {
  if (theOwner == this) theOwner = nullptr;
}

TInfoWindows* TInfoWindows::Instance() {
  return theOwner;
}

QWidget* TInfoWindows::HostOr(QWidget* fallback) {
  return theOwner ? theOwner->host : fallback;
}

void TInfoWindows::Set(TKind kind, QWidget* window) {
  windows[static_cast<size_t>(kind)] = window;
}

void TInfoWindows::Close(const QWidget* keep) {
  for (const QPointer<QWidget>& window : windows) {
    if (window && window != keep && window->isVisible()) window->close();
  }
}
