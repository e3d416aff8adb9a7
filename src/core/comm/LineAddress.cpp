/*
 * Turns the operator's text into a TLineAddress and back. ParseLineAddress first resets the
 * address, so both an empty text and a rejected one leave the serial-port kind; Text() writes the
 * same form back, putting IPv6 hosts in brackets.
 */
#include "comm/LineAddress.h"

#include <QHostAddress>
#include <QRegularExpression>

#include "base/Translation.h"

QString TLineAddress::Text() const {
  if (!IsNetwork()) return QString();
  const QString shownHost =
      host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
  return (kind == Kind::RawTcp ? QStringLiteral("tcp://") : QStringLiteral("rfc2217://")) +
         shownHost + QLatin1Char(':') + QString::number(port);
}

bool ParseLineAddress(const QString& text, TLineAddress& address, QString* error) {
  const QString trimmed = text.trimmed();
  address = TLineAddress();
  if (trimmed.isEmpty()) return true;
  // scheme://host:port, the host a name, an IPv4 address or an IPv6 address in brackets.
  static const QRegularExpression form(
      QStringLiteral("^([A-Za-z0-9]+)://(\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9._-]+)):([0-9]{1,5})$"));
  const QRegularExpressionMatch match = form.match(trimmed);
  const QString scheme = match.captured(1).toLower();
  // The pattern allows five digits, so 99999 or 0 pass it and are refused by the range check
  // below.
  const int port = match.captured(5).toInt();
  const QString host = match.captured(3).isEmpty() ? match.captured(4) : match.captured(3);
  const bool ipv6Usable =
      match.captured(3).isEmpty() || QHostAddress(host).protocol() == QHostAddress::IPv6Protocol;
  // Captures are read before hasMatch is tested; on no match they are empty and the port 0, and
  // hasMatch rejects the text.
  if (!match.hasMatch() || (scheme != QLatin1String("tcp") && scheme != QLatin1String("rfc2217")) ||
      port < 1 || port > 65535 || !ipv6Usable) {
    if (error) {
      *error = _("\"%1\" is no line address. Write tcp://HOST:PORT for a device server in raw "
                 "TCP mode, rfc2217://HOST:PORT for one that speaks RFC 2217, or nothing for the "
                 "serial port.")
                   .arg(trimmed);
    }
    return false;
  }
  address.kind =
      scheme == QLatin1String("tcp") ? TLineAddress::Kind::RawTcp : TLineAddress::Kind::Rfc2217;
  address.host = host;
  address.port = port;
  return true;
}
