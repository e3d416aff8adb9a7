// Where the controller line is: the COM port of the serial port setting, or a serial device
// server on the network, reached in raw TCP ("tcp://HOST:PORT": the server's own line settings
// apply) or through RFC 2217 ("rfc2217://HOST:PORT": the program sets the line itself).
#pragma once

#include <QString>

struct TLineAddress {
  enum class Kind { SerialPort, RawTcp, Rfc2217 };
  Kind kind = Kind::SerialPort;
  QString host;  // an IPv6 address without its brackets
  int port = 0;  // 1..65535

  bool IsNetwork() const { return kind != Kind::SerialPort; }
  // "tcp://HOST:PORT" or "rfc2217://HOST:PORT" (IPv6 hosts in brackets); empty for the port.
  QString Text() const;
};

// Reads an address as the operator writes it; the scheme is not case-sensitive and blanks
// around the text do not count. An empty text is the serial port. False, with a translated
// `error`, for anything else that is no address.
bool ParseLineAddress(const QString& text, TLineAddress& address, QString* error = nullptr);
