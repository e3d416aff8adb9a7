// revocations: lists the revocation ledger.
#pragma once

#include "Command.h"

// The two flags are filled by TakeArguments and read by Run; each stays false when its option is
// absent.
class TRevocationsCommand : public TCommand {
 public:
  TRevocationsCommand();

 protected:
  QString HelpBody() const override;
  QString BadArgument(const QString& argument) const override;
  int TakeArguments(const QCommandLineParser& parser) override;
  int Run() override;

 private:
  bool pending = false;
  bool csv = false;
};
