// search: reads back what one controller holds.
#pragma once

#include "Command.h"
#include "device/CommSearch.h"

class TSearchCommand : public TCommand {
 public:
  TSearchCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  int Run() override;

 private:
  // Zero until TakeArguments reads --device.
  int device = 0;
  // Time zones until TakeArguments sets the page named by --what.
  TSearchPage page = TSearchPage::TimeZones;
};
