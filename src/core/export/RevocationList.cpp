/*
 * Turns revocation ledger entries into rows of text: a fixed list of untranslated column captions,
 * one entry's cells in the same order, and both written through TCsvWriter.
 */
#include "export/RevocationList.h"

#include "base/Translation.h"

QStringList RevocationColumns() {
  // N_ only marks the captions for the catalogue; they are translated where they are shown, as in
  // WriteRevocations.
  return {N_("State"),         N_("UID"),         N_("User Name"),        N_("Card"),
          N_("Device Number"), N_("Door Name"),   N_("Reason"),           N_("Queued at"),
          N_("Sent at"),       N_("Verified at"), N_("Still present at"), N_("Queued again"),
          N_("Closed at")};
}

QStringList RevocationCells(const TRevocation& e) {
  QString state = RevocationStateText(e.State());
  // Closed with its door: nothing could be sent any more, and nothing was ever proven.
  if (e.Closure == TRevocationClosure::DoorGone)
    state += QStringLiteral(": ") + _("door deleted, never proven");
  if (e.Closure == TRevocationClosure::GrantedAgain)
    state += QStringLiteral(": ") + _("granted again");
  if (e.Closure == TRevocationClosure::Replaced)
    state += QStringLiteral(": ") + _("card now another user's entry");
  // When the requeue count is zero or less, that cell is left empty rather than showing 0.
  return {state,
          e.UID,
          e.UName,
          e.UCard,
          QString::number(e.DeviceId),
          e.DName,
          RevocationReasonText(e.Reason),
          e.QueuedAt,
          e.SentAt,
          e.VerifiedAt,
          e.FoundAt,
          e.Requeued > 0 ? QString::number(e.Requeued) : QString(),
          e.ClosedAt};
}

void WriteRevocations(TCsvWriter& csv, const std::vector<TRevocation>& entries) {
  QStringList header;
  for (const QString& column : RevocationColumns()) header << _(column);
  csv.WriteRow(header);
  for (const TRevocation& e : entries) csv.WriteRow(RevocationCells(e));
}
