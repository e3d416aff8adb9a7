// explain: what the stored rules say about one person at one door at one moment, and the chain
// of rules behind it; with --check also what the door's controller holds for the person.
#pragma once

#include "Command.h"

class TExplainCommand : public TCommand {
 public:
  TExplainCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  int Run() override;

 private:
  QString uid;
  int device = 0;
  QDateTime at;
  bool check = false;
};
