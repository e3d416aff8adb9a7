// report: exports the collected event records to a workbook or a text file.
#pragma once

#include "Command.h"
#include "model/ReportCondition.h"

class TReportCommand : public TCommand {
 public:
  TReportCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  QString StopNote() const override;
  int Run() override;

 private:
  TReportFilter filter;
  bool workbook = true;
  QString out;
};
