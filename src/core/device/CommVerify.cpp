#include "device/CommVerify.h"

#include <QSet>
#include <algorithm>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/MjReply.h"
#include "comm/u_MjComm.h"
#include "model/bll_RegUser.h"
#include "model/bll_Revocation.h"

namespace {

// More unanswered commands than this end a door's verify, as they end a synchronisation phase.
constexpr int kUnansweredLimit = 3;

enum class THeld { Yes, No, Unknown };

// What the controller holds under `card`. A controller's status for an entry it does not hold
// is its firmware's choice, so "not held" is proven by comparison only: the answer is the one
// it gives for a card that cannot have been issued (`absent`), alike in status and data, from a
// well-formed reply. Any other answer but a whole entry proves nothing.
struct TEntryRead {
  THeld held = THeld::Unknown;
  int result = 0;
  QString group;  // 2 hex digits
  QString userId;
};

TEntryRead ReadEntry(int device, const QString& card, const TMjAnswer& absent) {
  TEntryRead read;
  TMjAnswer answer;
  read.result = MjAskUser(CurrentComPort, device, card, answer);
  QString kind, password, groupField;
  if (read.result == 0) {
    if (ReadUserReply(answer.Reply, kind, password, groupField, read.userId) == 0) {
      read.held = THeld::Yes;
      read.group = groupField.left(2).toUpper();
    }
  } else if (absent.Status != 0 && answer.SameAs(absent)) {
    read.held = THeld::No;
  }
  return read;
}

QString Hex2(int value) {
  return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString VerifyFindingText(TVerifyFindingKind kind) {
  switch (kind) {
    case TVerifyFindingKind::StillPresent:
      return _("still present (queued again)");
    case TVerifyFindingKind::Missing:
      return _("granted entry missing");
    case TVerifyFindingKind::Different:
      return _("granted entry different");
  }
  return QString();
}

QString VerifySummary(const TVerifyDoorResult& r) {
  QString text =
      _("%1 removals confirmed, %2 still present (queued again), %3 granted entries missing or "
        "different")
          .arg(r.Confirmed)
          .arg(r.StillPresent)
          .arg(r.GrantedWrong);
  if (r.Unchecked > 0) text += QStringLiteral("; ") + _("%1 not answered").arg(r.Unchecked);
  if (r.Stopped) text += QStringLiteral("; ") + _("stopped");
  return text;
}

TVerifyDoorResult TCommVerifyEngine::VerifyDoor(int row, const TSyncRow& door, bool granted,
                                                std::vector<TVerifyFinding>& findings) {
  TVerifyDoorResult result;
  TRevocationOp ledger;
  TRegUserOperater regs;
  const std::vector<TRevocation> removals = ledger.SentUnverified(door.DeviceId);
  const std::vector<TRegUser> grants = regs.GetValidDoorRegs(door.DoorKey);
  QSet<QString> grantedEntries;  // UID and entry card of what the door grants now
  for (const TRegUser& g : grants)
    grantedEntries.insert(EntryUserId(g.UID) + QLatin1Char('|') +
                          EntryCard(g.UCard, EntryUserId(g.UID)));
  host.DoorStatus(row, _("Verifying..."));
  const int total = static_cast<int>(removals.size() + (granted ? grants.size() : 0));
  IProgress& progress = host.Progress();
  progress.SetRange(0, total > 0 ? total - 1 : 0);
  progress.SetPosition(0);
  int position = 0;
  int unanswered = 0;
  // Between two commands: the window catches up, a stop request is asked about, and a
  // controller that stopped answering ends the door. False: go no further.
  auto next = [&]() {
    progress.SetPosition(position++);
    progress.Repaint();
    host.ProcessMessages();
    if (unanswered > kUnansweredLimit) return false;
    if (host.StopRequested() && host.Ask(_("Verifying. Do you stop verifying?"))) {
      result.Stopped = true;
      return false;
    }
    return true;
  };
  auto count = [&](const TEntryRead& read) {
    if (read.held != THeld::Unknown) return true;
    ++result.Unchecked;
    if (read.result == 3) ++unanswered;
    return false;
  };
  // The controller's answer for a card none of ours can be under, asked before the entries and
  // again after them: a controller whose answer changed meanwhile (busy for a while, say) has
  // proven no absence in between.
  const QString unissued = ledger.UnissuedCard();
  TMjAnswer absent;
  if (MjAskUser(CurrentComPort, door.DeviceId, unissued, absent) == 3) ++unanswered;

  // Proven absences, written together at the end: one durable write instead of one per entry
  // (a verification lost to a crash is only done again next time).
  std::vector<int> verified;
  std::vector<TVerifyFinding> grantFindings;
  auto isMissing = [](const TVerifyFinding& f) { return f.Kind == TVerifyFindingKind::Missing; };
  auto finish = [&](int notReached) {
    result.Unchecked += notReached;
    const int missing =
        static_cast<int>(std::count_if(grantFindings.begin(), grantFindings.end(), isMissing));
    if (!verified.empty() || missing > 0) {
      TMjAnswer again;
      MjAskUser(CurrentComPort, door.DeviceId, unissued, again);
      if (!again.SameAs(absent)) {
        result.Unchecked += static_cast<int>(verified.size()) + missing;
        result.Confirmed -= static_cast<int>(verified.size());
        result.GrantedWrong -= missing;
        verified.clear();
        grantFindings.erase(std::remove_if(grantFindings.begin(), grantFindings.end(), isMissing),
                            grantFindings.end());
      }
    }
    ledger.MarkVerified(verified);
    findings.insert(findings.end(), grantFindings.begin(), grantFindings.end());
    return result;
  };

  for (size_t k = 0; k < removals.size(); ++k) {
    if (!next()) return finish(static_cast<int>(removals.size() - k));
    const TRevocation& r = removals[k];
    const QString card = EntryCard(r.UCard, r.UID);
    // Written again since: the entry is on the controller rightly.
    if (grantedEntries.contains(r.UID + QLatin1Char('|') + card)) {
      ledger.CloseGrantedAgain(r.Id);
      ++result.GrantedAgain;
      continue;
    }
    const TEntryRead read = ReadEntry(door.DeviceId, card, absent);
    if (!count(read)) continue;
    if (read.held == THeld::No) {
      verified.push_back(r.Id);
      ++result.Confirmed;
    } else if (read.userId == r.UID) {
      TTransactionGuard transaction;
      regs.AddWaitingDelete(r.UID, r.UCard, r.DeviceId, r.Reason);
      ledger.MarkFoundPresent(r.Id);
      transaction.Commit();
      ++result.StillPresent;
      findings.push_back({TVerifyFindingKind::StillPresent, door.DeviceId, door.DoorName, r.UID,
                          card, r.UName, QString()});
    } else {
      // The card is another UID's entry by now: this UID's entry is not proven gone.
      ++result.Unchecked;
    }
  }

  if (!granted) return finish(0);
  for (size_t k = 0; k < grants.size(); ++k) {
    if (!next()) return finish(static_cast<int>(grants.size() - k));
    const TRegUser& g = grants[k];
    const QString userId = EntryUserId(g.UID);
    const QString card = EntryCard(g.UCard, userId);
    const TEntryRead read = ReadEntry(door.DeviceId, card, absent);
    if (!count(read)) continue;
    if (read.held == THeld::Yes && read.group == Hex2(g.CGrpId) && read.userId == userId) continue;
    ++result.GrantedWrong;
    const bool gone = read.held == THeld::No;
    grantFindings.push_back({gone ? TVerifyFindingKind::Missing : TVerifyFindingKind::Different,
                             door.DeviceId, door.DoorName, g.UID, card, g.UName,
                             gone ? QString() : read.group + QLatin1Char(' ') + read.userId});
  }
  return finish(0);
}

TVerifyOutcome TCommVerifyEngine::Run(const std::vector<TSyncRow>& rows, bool granted) {
  TVerifyOutcome outcome;
  try {
    if (!IsPortOpen(CurrentComPort)) OpenPort(CurrentComPort);
    if (!IsPortOpen(CurrentComPort)) {
      HintBox(PortOpenFailure(CurrentComPort, _("The current serial port (COM") +
                                                  QString::number(CurrentComPort) +
                                                  _(") can not be opened.")));
      return outcome;
    }
    outcome.PortOpened = true;
    host.StopRequested();  // an earlier press does not count
    for (size_t row = 0; row < rows.size(); ++row) {
      const TSyncRow& door = rows[row];
      const int at = static_cast<int>(row);
      host.DoorStatus(at, QString());
      if (!door.Ticked) continue;
      if (MjTestOnline(CurrentComPort, door.DeviceId) != 0) {
        host.DoorStatus(at, _("Off-Line"));
        outcome.AnyOffline = true;
        continue;
      }
      host.DoorStatus(at, _("On-Line"));
      const TVerifyDoorResult r = VerifyDoor(at, door, granted, outcome.Findings);
      host.DoorStatus(at, VerifySummary(r));
      outcome.Total.Confirmed += r.Confirmed;
      outcome.Total.StillPresent += r.StillPresent;
      outcome.Total.GrantedWrong += r.GrantedWrong;
      outcome.Total.GrantedAgain += r.GrantedAgain;
      outcome.Total.Unchecked += r.Unchecked;
      if (r.Stopped) {
        outcome.Stopped = true;
        break;
      }
    }
  } catch (const std::exception& e) {
    outcome.Failed = true;
    HintBox(_("Verify operation failure.") + QString::fromUtf8(e.what()));
  }
  return outcome;
}
