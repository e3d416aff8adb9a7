// The serial port setting (PublicInfo id 6): the decimal text of the port number 1..20; and
// the serial line address setting (id 15): empty for that port, or a device server on the
// network (see comm/LineAddress.h).
#pragma once

#include <QString>

#include "data/db_Exec.h"

class TComOperater {
 public:
  QString GetComPort();  // empty when the row is missing
  void SetComPort(const QString& text);
  QString GetLineAddress();  // empty when the row is missing
  // Inserts the row when the database predates it.
  void SetLineAddress(const QString& text);

 private:
  TQuery FQuery;
};

// The port number of a stored setting text: 0 when blank after trimming, else its integer
// value. Throws EConvertError for a text that is not a number.
int ComPortFromText(const QString& text);
// The address of the current line: setting 15, or the address given for this run.
extern QString CurrentLineAddress;
// An address that takes the place of setting 15 for the rest of the run (the command-line
// tool's --line); an empty text ends the override.
void SetLineAddressForRun(const QString& text);
bool LineAddressGivenForRun();

// Reads setting 6 into CurrentComPort and returns it; reads setting 15 into CurrentLineAddress
// unless an address was given for the run. A network line needs no COM port: it takes the
// pool's slot of setting 6, or slot 1 when that holds no usable port.
int LoadCurrentComPort();
