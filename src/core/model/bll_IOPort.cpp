/*
 * Keeps the port name and port function texts in one process-wide set of lists, and reads and
 * writes each door's input and output port rows. LoadPortTexts fills the lists from the function
 * tables for the current language. The loaders then attach a port name by port number and a
 * function text by function number, so ports read before loading, or after FreePortTexts, come
 * back with empty texts. Each Operater class runs its statements on its own query object. A rename
 * changes the shared text of an input function and of the output function 11 below it, first in
 * the database and then in the loaded lists.
 */
#include "model/bll_IOPort.h"

#include <memory>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"

namespace {

// Null until LoadPortTexts and again after FreePortTexts; every lookup below checks it first and
// answers empty when it is null.
std::unique_ptr<TPortTexts> portTexts;

QString Num(int value) {
  return QString::number(value);
}

// Fills one number list and its text list from a function table of the current language.
void LoadFunctions(const QString& table, QStringList& numbers, QStringList& texts) {
  TQuery query;
  OpenQuery(QStringLiteral("select * from ") + table + QStringLiteral(" where Language='") +
                QuotedSql(LanguageCode) + QStringLiteral("' order by Fncid"),
            query);
  // Position 0 is always number "0" with the translated "No Setting", so index i of the numbers
  // matches index i of the texts for every row that follows; ordering by Fncid keeps the list
  // order stable.
  numbers = QStringList{QStringLiteral("0")};
  texts = QStringList{_("No Setting")};
  for (query.First(); !query.Eof(); query.Next()) {
    numbers << query.FieldByName(QStringLiteral("Fncid")).AsString();
    texts << query.FieldByName(QStringLiteral("Fnc_describe")).AsString();
  }
}

// The member pointers pick the in or the out lists, and the number is searched as text. For
// example, numbers "0", "57", "58" and fncid 58 give position 2, and so the text at position 2;
// value() answers empty when the text list is shorter.
QString FunctionText(const QStringList TPortTexts::*numbers, const QStringList TPortTexts::*texts,
                     int fncid) {
  if (!portTexts) return QString();
  const int at = ((*portTexts).*numbers).indexOf(Num(fncid));
  return at < 0 ? QString() : ((*portTexts).*texts).value(at);
}

// Changes only the loaded copy; lists not loaded, or a number not listed for the current language,
// leave everything unchanged.
void SetFunctionText(QStringList TPortTexts::*numbers, QStringList TPortTexts::*texts, int fncid,
                     const QString& text) {
  if (!portTexts) return;
  const int at = ((*portTexts).*numbers).indexOf(Num(fncid));
  if (at >= 0 && at < ((*portTexts).*texts).size()) ((*portTexts).*texts)[at] = text;
}

QString PortName(const QStringList TPortTexts::*names, int portNum) {
  if (!portTexts) return QString();
  const QStringList& list = (*portTexts).*names;
  // Port numbers are 1-based: port 1 takes the first name, while 0 or anything past the end of the
  // list gives an empty name.
  return portNum >= 1 && portNum <= list.size() ? list[portNum - 1] : QString();
}

// A stored "yyyy-mm-dd HH:MM:SS" or "HH:MM:SS" as the time of day "HH:MM:SS".
// A stored time that is no time at all is kept as it stands: the port is still listed, and the
// synchronisation refuses to send it and names it.
QString TimeOfDay(const TField& field) {
  try {
    // Any date part is dropped; only the time of day goes through FormatTime.
    return FormatTime(field.AsDateTime().time());
  } catch (const EConvertError&) {
    return field.AsString();
  }
}

// Leaves the statement open on the caller's query; true when at least one row matched.
bool Exists(const QString& statement, TQuery& query) {
  OpenQuery(statement, query);
  return !query.IsEmpty();
}

// Gives function `first` of table `firstTable` and function `second` of `secondTable` the
// same text, in one transaction, then in both loaded lists.
void RenameSharedFunction(const QString& firstTable, int first, const QString& secondTable,
                          int second, const QString& text) {
  // The fragment closes the quoted new text, then limits the update to the current language, so
  // the same function number in other languages keeps its text; each table's function number is
  // appended after it.
  const QString where = QStringLiteral("' where Language='") + QuotedSql(LanguageCode) +
                        QStringLiteral("' and Fncid=");
  // Both updates are committed together at Commit. The callers change the loaded lists only after
  // this returns, so a database error that propagates leaves the lists as they were.
  TTransactionGuard transaction;
  ExecSQL(QStringLiteral("update ") + firstTable + QStringLiteral(" set Fnc_describe='") +
          QuotedSql(text) + where + Num(first));
  ExecSQL(QStringLiteral("update ") + secondTable + QStringLiteral(" set Fnc_describe='") +
          QuotedSql(text) + where + Num(second));
  transaction.Commit();
}

// Sends `clear` for ports 1, 2 and 3, each even when an earlier one failed. Returns the first
// result that is not 0, or 0 when the controller confirmed all three.
int ClearPorts(int ComNo, const QString& DevNo, IProgress& progress, int (*clear)(int, int, int)) {
  // Repaints and lets pending interface events run before the three calls, which each wait on the
  // controller.
  progress.Repaint();
  progress.ProcessMessages();
  bool ok = false;
  const int device = DevNo.trimmed().toInt(&ok);
  // A device number that is not an integer sends no command at all and reports 1.
  if (!ok) return 1;  // nothing sent
  int first = 0;
  for (int port = 1; port <= 3; ++port) {
    const int result = clear(ComNo, device, port);
    // Only the first non-zero result is kept: results 0, 3, 5 for ports 1 to 3 return 3, yet all
    // three ports are still sent.
    if (first == 0) first = result;
  }
  return first;
}

}  // namespace

// ---- port texts ---------------------------------------------------------------------------

void LoadPortTexts() {
  if (!portTexts) portTexts = std::make_unique<TPortTexts>();
  // The lists are built in a local set and moved in only after both table reads succeed, so a
  // database error keeps the previously loaded lists untouched.
  TPortTexts fresh;
  fresh.InPortNames = QStringList{_("Input 1"), _("Input 2"), _("Input 3")};
  LoadFunctions(QStringLiteral("InportFunc"), fresh.InFuncNumbers, fresh.InFuncTexts);
  fresh.OutPortNames = QStringList{_("Output 1"), _("Output 2"), _("Output 3")};
  LoadFunctions(QStringLiteral("OutportFunc"), fresh.OutFuncNumbers, fresh.OutFuncTexts);
  *portTexts = std::move(fresh);
}

void FreePortTexts() {
  // Afterwards PortTexts returns null, and function and port texts read as empty until the next
  // load.
  portTexts.reset();
}

TPortTexts* PortTexts() {
  return portTexts.get();
}

QString InFunctionText(int fncid) {
  return FunctionText(&TPortTexts::InFuncNumbers, &TPortTexts::InFuncTexts, fncid);
}

QString OutFunctionText(int fncid) {
  return FunctionText(&TPortTexts::OutFuncNumbers, &TPortTexts::OutFuncTexts, fncid);
}

QString DelayTimeText(int delay) {
  // Only 0 and 255 have names; any other value, e.g. 5, is shown as the plain number "5".
  if (delay == 0) return _("Close");
  if (delay == 255) return _("Normal Open");
  return QString::number(delay);
}

// ---- TInPortOperater ----------------------------------------------------------------------

std::vector<TInPort> TInPortOperater::LoadInPorts(int doorKey) {
  // Names and function texts are not stored with the rows; they are taken from the loaded lists at
  // read time.
  OpenQuery(QStringLiteral("SELECT * FROM Inportinfo where did=") + Num(doorKey) +
                QStringLiteral(" order by PortNum"),
            FQuery);
  std::vector<TInPort> ports;
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
    TInPort port;
    port.Inportid = FQuery.FieldByName(QStringLiteral("Inportid")).AsInteger();
    port.Portnum = FQuery.FieldByName(QStringLiteral("Portnum")).AsInteger();
    port.PortName = PortName(&TPortTexts::InPortNames, port.Portnum);
    port.Fncid = FQuery.FieldByName(QStringLiteral("Fncid")).AsInteger();
    port.FncText = InFunctionText(port.Fncid);
    // Isenable and Ishigh stay the stored strings; the insert and update write them back quoted.
    port.Isenable = FQuery.FieldByName(QStringLiteral("Isenable")).AsString();
    port.Ishigh = FQuery.FieldByName(QStringLiteral("Ishigh")).AsString();
    port.Bgntime = TimeOfDay(FQuery.FieldByName(QStringLiteral("Bgntime")));
    port.Endtime = TimeOfDay(FQuery.FieldByName(QStringLiteral("Endtime")));
    ports.push_back(std::move(port));
  }
  return ports;
}

void TInPortOperater::InsertInPort(const TInPort& port, int doorKey) {
  // Bgntime and Endtime are written as text, in the form LoadInPorts produced; a value that
  // TimeOfDay kept unconverted is written back unchanged.
  ExecSQL(QStringLiteral(" Insert into Inportinfo (Did,Portnum, Fncid, Isenable, Ishigh, Bgntime, "
                         "Endtime) values(") +
          Num(doorKey) + QLatin1Char(',') + Num(port.Portnum) + QLatin1Char(',') + Num(port.Fncid) +
          QStringLiteral(", '") + QuotedSql(port.Isenable) + QStringLiteral("', '") +
          QuotedSql(port.Ishigh) + QStringLiteral("', '") + QuotedSql(port.Bgntime) +
          QStringLiteral("', '") + QuotedSql(port.Endtime) + QStringLiteral("') "));
}

void TInPortOperater::UpdateInPort(const TInPort& port, int doorKey) {
  // The row is found by door and port number, and Portnum is set to that same number, so this
  // never moves a row to another port; a delete followed by an insert does that.
  ExecSQL(QStringLiteral("update Inportinfo set Portnum=") + Num(port.Portnum) +
          QStringLiteral(",Fncid=") + Num(port.Fncid) + QStringLiteral(",Isenable='") +
          QuotedSql(port.Isenable) + QStringLiteral("',Ishigh='") + QuotedSql(port.Ishigh) +
          QStringLiteral("',Bgntime='") + QuotedSql(port.Bgntime) + QStringLiteral("',Endtime='") +
          QuotedSql(port.Endtime) + QStringLiteral("' where Portnum=") + Num(port.Portnum) +
          QStringLiteral(" and did=") + Num(doorKey));
}

void TInPortOperater::DeleteInPort(int portNum, int doorKey) {
  ExecSQL(QStringLiteral("delete from Inportinfo where PortNum=") + Num(portNum) +
          QStringLiteral(" and did=") + Num(doorKey));
}

bool TInPortOperater::InFunctionUsed(int portNum, int fncid, int doorKey) {
  // The port itself is excluded, so saving a port with the function it already has is not reported
  // as a conflict.
  return Exists(QStringLiteral("select Portnum from InportInfo where Portnum<>") + Num(portNum) +
                    QStringLiteral(" and Fncid=") + Num(fncid) + QStringLiteral(" and did=") +
                    Num(doorKey),
                FQuery);
}

bool TInPortOperater::InFunctionTextExists(const QString& text) {
  // Unlike the loaded lists, this check covers the rows of every language.
  return Exists(QStringLiteral("select Fncid from inportfunc where Fnc_describe='") +
                    QuotedSql(text) + QStringLiteral("' "),
                FQuery);
}

bool TInPortOperater::RenameInFunction(int n, const QString& text) {
  // Input function n pairs with output function n - kInToOutFunction, so n = 68 renames output
  // function 57 as well.
  RenameSharedFunction(QStringLiteral("Inportfunc"), n, QStringLiteral("outportfunc"),
                       n - kInToOutFunction, text);
  // The loaded lists change only after the transaction returned; failures arrive as exceptions, so
  // true is the only value ever returned.
  SetFunctionText(&TPortTexts::OutFuncNumbers, &TPortTexts::OutFuncTexts, n - kInToOutFunction,
                  text);
  SetFunctionText(&TPortTexts::InFuncNumbers, &TPortTexts::InFuncTexts, n, text);
  return true;
}

int TInPortOperater::ClearDeviceInPorts(int ComNo, const QString& DevNo, IProgress& progress) {
  // Sends the input-port clear command for ports 1 to 3, with results as ClearPorts gives them.
  return ClearPorts(ComNo, DevNo, progress, MjClearInPort);
}

// ---- TOutPortOperater ---------------------------------------------------------------------

std::vector<TOutPort> TOutPortOperater::LoadOutPorts(int doorKey) {
  OpenQuery(QStringLiteral("SELECT * FROM Outportinfo where did=") + Num(doorKey) +
                QStringLiteral(" order by PortNum"),
            FQuery);
  std::vector<TOutPort> ports;
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
    TOutPort port;
    port.Outportid = FQuery.FieldByName(QStringLiteral("Outportid")).AsInteger();
    port.Portnum = FQuery.FieldByName(QStringLiteral("Portnum")).AsInteger();
    port.PortName = PortName(&TPortTexts::OutPortNames, port.Portnum);
    port.Fncid = FQuery.FieldByName(QStringLiteral("Fncid")).AsInteger();
    port.FncText = OutFunctionText(port.Fncid);
    // Read as an integer; 0 and 255 carry the meanings that DelayTimeText shows.
    port.delaytime = FQuery.FieldByName(QStringLiteral("delaytime")).AsInteger();
    ports.push_back(std::move(port));
  }
  return ports;
}

void TOutPortOperater::InsertOutPort(const TOutPort& port, int doorKey) {
  // Every value is a number, so nothing is quoted.
  ExecSQL(QStringLiteral("insert into outportinfo(did,Portnum, Fncid, delaytime) values(") +
          Num(doorKey) + QLatin1Char(',') + Num(port.Portnum) + QLatin1Char(',') + Num(port.Fncid) +
          QLatin1Char(',') + Num(port.delaytime) + QStringLiteral(") "));
}

void TOutPortOperater::UpdateOutPort(const TOutPort& port, int doorKey) {
  // Found by door and port number, as in UpdateInPort; Portnum itself never changes.
  ExecSQL(QStringLiteral("update outportinfo set Portnum=") + Num(port.Portnum) +
          QStringLiteral(",Fncid=") + Num(port.Fncid) + QStringLiteral(",Delaytime=") +
          Num(port.delaytime) + QStringLiteral(" where Portnum=") + Num(port.Portnum) +
          QStringLiteral(" and did=") + Num(doorKey));
}

void TOutPortOperater::DeleteOutPort(int portNum, int doorKey) {
  ExecSQL(QStringLiteral("delete from Outportinfo where Portnum=") + Num(portNum) +
          QStringLiteral(" and did=") + Num(doorKey));
}

bool TOutPortOperater::OutFunctionUsed(int portNum, int fncid, int doorKey) {
  // Same rule as InFunctionUsed: the port being saved is excluded from the check.
  return Exists(QStringLiteral("select Portnum from Outportinfo where Portnum<>") + Num(portNum) +
                    QStringLiteral(" and Fncid=") + Num(fncid) + QStringLiteral(" and did=") +
                    Num(doorKey),
                FQuery);
}

bool TOutPortOperater::OutFunctionTextExists(const QString& text) {
  // Checks every language, as InFunctionTextExists does.
  return Exists(QStringLiteral("select Fncid from outportfunc where Fnc_describe='") +
                    QuotedSql(text) + QStringLiteral("' "),
                FQuery);
}

bool TOutPortOperater::RenameOutFunction(int n, const QString& text) {
  // Output n pairs with input n + kInToOutFunction, so n = 57 renames input function 68; the
  // output table is updated first and the input table second, in the same transaction.
  RenameSharedFunction(QStringLiteral("outportfunc"), n, QStringLiteral("inportfunc"),
                       n + kInToOutFunction, text);
  SetFunctionText(&TPortTexts::InFuncNumbers, &TPortTexts::InFuncTexts, n + kInToOutFunction, text);
  SetFunctionText(&TPortTexts::OutFuncNumbers, &TPortTexts::OutFuncTexts, n, text);
  return true;
}

int TOutPortOperater::ClearDeviceOutPorts(int ComNo, const QString& DevNo, IProgress& progress) {
  // Sends the output-port clear command for ports 1 to 3.
  return ClearPorts(ComNo, DevNo, progress, MjClearOutPort);
}
