/*
 * Keeps the serial port (row 6) and line address (row 15) settings of PublicInfo and derives the
 * globals CurrentComPort and CurrentLineAddress from them. SetLineAddressForRun records a run
 * override that LoadCurrentComPort uses in place of row 15, so it has to be called before
 * LoadCurrentComPort to count.
 */
#include "data/bll_SerialPort.h"

#include "base/u_Function.h"

QString CurrentLineAddress;

namespace {

constexpr int kLineAddressId = 15;
// The trimmed override text; empty means none, and LoadCurrentComPort then reads row 15 again.
QString runAddress;

}  // namespace

void SetLineAddressForRun(const QString& text) {
  runAddress = text.trimmed();
  if (!runAddress.isEmpty()) CurrentLineAddress = runAddress;
}

bool LineAddressGivenForRun() {
  return !runAddress.isEmpty();
}

QString TComOperater::GetComPort() {
  OpenQuery(QStringLiteral("SELECT Value FROM PublicInfo where id=6"), FQuery);
  if (FQuery.IsEmpty()) return QString();
  return FQuery.FieldByName(QStringLiteral("Value")).AsString();
}

void TComOperater::SetComPort(const QString& text) {
  ExecSQL(QStringLiteral("update PublicInfo set value='") + QuotedSql(text) +
          QStringLiteral("' where id=6"));
}

QString TComOperater::GetLineAddress() {
  OpenQuery(
      QStringLiteral("SELECT Value FROM PublicInfo where id=") + QString::number(kLineAddressId),
      FQuery);
  if (FQuery.IsEmpty()) return QString();
  return FQuery.FieldByName(QStringLiteral("Value")).AsString();
}

void TComOperater::SetLineAddress(const QString& text) {
  const QString id = QString::number(kLineAddressId);
  // An update alone changes nothing on a database without row 15, so the row is looked up first
  // and inserted with its description when missing.
  OpenQuery(QStringLiteral("SELECT 1 FROM PublicInfo where id=") + id, FQuery);
  if (FQuery.IsEmpty()) {
    ExecSQL(QStringLiteral("insert into PublicInfo(id,value,desc) values(") + id +
            QStringLiteral(",'") + QuotedSql(text) + QStringLiteral("','serial line address')"));
  } else {
    ExecSQL(QStringLiteral("update PublicInfo set value='") + QuotedSql(text) +
            QStringLiteral("' where id=") + id);
  }
}

int ComPortFromText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return 0;
  bool ok = false;
  const int port = trimmed.toInt(&ok);
  if (!ok) {
    throw EConvertError(QStringLiteral("'%1' is not a valid serial port number").arg(text));
  }
  return port;
}

int LoadCurrentComPort() {
  TComOperater op;
  if (!LineAddressGivenForRun()) CurrentLineAddress = op.GetLineAddress().trimmed();
  const QString comText = op.GetComPort();
  if (CurrentLineAddress.isEmpty()) {
    // A serial line keeps the strict reading, so non-numeric text throws EConvertError here.
    CurrentComPort = ComPortFromText(comText);
  } else {
    bool ok = false;
    const int port = comText.trimmed().toInt(&ok);
    // A network line never throws: stored "3" gives 3, while "25", "abc" or an empty text give
    // slot 1.
    CurrentComPort = ok && port >= 1 && port <= 20 ? port : 1;
  }
  return CurrentComPort;
}
