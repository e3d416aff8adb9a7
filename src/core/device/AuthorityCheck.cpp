#include "device/AuthorityCheck.h"

#include <stdexcept>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "model/bll_RegUser.h"
#include "model/bll_limit.h"

namespace {

// Results of a query that say nothing about what the controller holds: the line or the reply
// failed. Any other failure is the controller's own answer that it holds no such entry.
bool LinkFailure(int result) {
  switch (result) {
    case 1:  // port not open
    case 2:  // incomplete write
    case 3:  // no answer
    case 4:  // unusable answer
    case 6:  // checksum error
    case 7:  // answer too short
    case 9:  // wrong frame letter
      return true;
    default:
      return false;
  }
}

// The control group number of an entry's group field: its first two characters in hex.
bool GroupNumber(const QString& groupField, int& group) {
  bool ok = false;
  group = (groupField.size() == 8 ? groupField.left(2) : groupField).toInt(&ok, 16);
  return ok;
}

}  // namespace

QString AgreementText(TAgreement agreement) {
  switch (agreement) {
    case TAgreement::Unknown:
      return QString();
    case TAgreement::Agrees:
      return QString(QChar(0x2713));  // check mark
    case TAgreement::OtherGroup:
      return _("Other group");
    case TAgreement::OtherUser:
      return _("Other user");
    case TAgreement::Missing:
      return _("No entry");
    case TAgreement::NotExpected:
      return _("Expired, held");
  }
  return QString();
}

TCheckAnswer TAuthorityCheckEngine::CheckOne(const TRegUser& reg, bool entryExpected) {
  TCheckAnswer answer;
  if (MjTestOnline(CurrentComPort, reg.DeviceId) != 0) {
    answer.Status = _("Off-Line");
    return answer;
  }
  host.Progress().Repaint();
  // The synchronisation writes a user without UID as "FFFF"; look for the same entry.
  const QString uid = EntryUserId(reg.UID);
  QString kind, password, groupField, heldUid;
  const int result = MjGetUser(CurrentComPort, reg.DeviceId, EntryCard(reg.UCard, uid), kind,
                               password, groupField, heldUid);
  int group = -1;
  if (result != 0 || !GroupNumber(groupField, group)) {
    answer.Status = _("No Info.");
    if (result != 0 && !LinkFailure(result))
      answer.Agreement = entryExpected ? TAgreement::Missing : TAgreement::Agrees;
    return answer;
  }
  answer.ControllerGroup = group;
  answer.Status = TControlGroupOp().GetName(group);
  if (!entryExpected)
    answer.Agreement = TAgreement::NotExpected;
  else if (heldUid != uid)
    answer.Agreement = TAgreement::OtherUser;
  else if (group != reg.CGrpId)
    answer.Agreement = TAgreement::OtherGroup;
  else
    answer.Agreement = TAgreement::Agrees;
  return answer;
}

TCheckResult TAuthorityCheckEngine::Run(const std::vector<TCheckRow>& rows,
                                        const QString& validUntil) {
  try {
    if (!IsPortOpen(CurrentComPort)) OpenPort(CurrentComPort);
    if (!IsPortOpen(CurrentComPort)) {
      HintBox(PortOpenFailure(CurrentComPort, _("The current serial port can not be opened.")));
      return TCheckResult::PortNotOpen;
    }
    // Dates are stored as yyyy-mm-dd, so text order is time order.
    const bool entryExpected = validUntil.isEmpty() || validUntil >= FormatDate(Today());
    host.StopRequested();  // a request from before the start does not count
    for (size_t k = 0; k < rows.size(); ++k) {
      if (!rows[k].Ticked) continue;
      host.ProcessMessages();
      if (host.StopRequested()) return TCheckResult::Stopped;
      sink.RowChecked(static_cast<int>(k), CheckOne(rows[k].Reg, entryExpected));
    }
    return TCheckResult::Done;
  } catch (const std::exception&) {
    HintBox(_("Check authority information error."));
    return TCheckResult::Error;
  }
}
