// Received text -> ExtractFrame -> CheckReply, and the frame helpers on whatever arrives.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "comm/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString received =
      QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString frame;
  const int length = ExtractFrame(received, frame);
  if (length != frame.size() || (length != 0 && length < 6)) __builtin_trap();
  const QString checked = length ? frame : received;
  const int result = CheckReply(checked, QLatin1Char('A'));
  if (result < 0 || result > 255) __builtin_trap();
  // A status read from a reply comes from two hex digits, under a checksum of two hex digits:
  // success (0) is never made of other characters.
  const auto hexPair = [&checked](int from, int& value) {
    const QString pair = checked.mid(from, 2);
    if (pair.size() != 2) return false;
    value = 0;
    for (const QChar c : pair) {
      const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    return true;
  };
  const bool coded = result == 4 || result == 6 || result == 7 || result == 8 || result == 9;
  if (!coded) {
    const int at = checked.indexOf(QLatin1Char('A'));  // 0-based; the status follows at + 10
    int status = -1;
    int checksum = -1;
    if (!hexPair(at + 10, status) || status != result) __builtin_trap();
    if (!hexPair(checked.size() - 3, checksum)) __builtin_trap();
  }
  FrameChecksum(received, received.size() + 2);
  HexByteAt(received, received.size());
  ReplyBody(received);
  FrameLetter(received);
  return 0;
}
