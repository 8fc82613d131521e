/// Positioned update, insert and delete.

#include <algorithm>

#include "asa/AsaSqlOperation.h"

namespace kestrune {

/// The current row on its way to the server: a descriptor with an entry for each column, and the server
/// variables of its blobs.
class TAsaSQL::TOutgoingRow {
 public:
  TOutgoingRow(TAsaSQL& sql, TAsaDescriptor descriptor)
      : FSql(sql), FDescriptor(std::move(descriptor)), FVariableNames(FDescriptor->sqln) {
    FDescriptor->sqld = FDescriptor->sqln;
  }

  /// An entry without a name is left alone by an update; one without data is NULL, or the default.
  void Add(const TVeluneFieldDef& def) {
    const int fieldNo = def.GetFieldNo();
    const esql::Tsqlvar& column = FSql.sqlda_open->Entries()[fieldNo];
    esql::Tsqlvar& entry = FDescriptor->Entries()[fieldNo];
    const bool isNull = FSql.GetNullIndicator(FSql.FCurrNullsBuffer, fieldNo);
    entry.sqlname = column.sqlname;
    entry.SetIndicator(isNull ? esql::kNullIndicator : 0);

    if (!IsBlobType(def.GetDataType())) {
      if (isNull && entry.sqlind) return;
      entry.sqltype = column.sqltype;
      entry.sqllen = column.sqllen;
      if (!isNull) entry.sqldata = def.In(FSql.GetCurrBuffer()).data();
    } else if (!isNull) {
      const auto blob = FSql.FBlobManager.BlobByName(def.GetName());
      FSql.InternalCreateBlobVariable(FSql.IdentifierOf(def.GetName()), blob->GetBlobBuf(), FBlobVars);
      FVariableNames[fieldNo] = FSql.ToClient(def.GetName());
      entry.sqltype = esql::Type::Variable;
      entry.sqldata = FVariableNames[fieldNo].data();
    }
  }

  esql::Tsqlda* GetDescriptor() const { return FDescriptor.get(); }
  const vcl::TStrings& GetBlobVars() const { return FBlobVars; }

 private:
  TAsaSQL& FSql;
  TAsaDescriptor FDescriptor;
  std::vector<win::AnsiString> FVariableNames;  ///< By column, for the entries to point at.
  vcl::TStrings FBlobVars;
};

void TAsaSQL::RequireUpdatable() {
  Require(GetOpened(), ZEL_ERR_CURS_NOT_OPENED);
  Require(!FReadOnly, ZEL_ERR_CURS_READ_ONLY);
}

bool TAsaSQL::ReadyOutgoingBlobs(bool onlyWritten) {
  for (int i = 0; i < FBlobManager.Count(); ++i) {
    const auto blob = FBlobManager.GetBlob(i);
    if (IsFieldNull(blob->GetFieldNo()) || (onlyWritten && !blob->GetIsDirty())) continue;
    // A blob that was fetched but not yet read is still on the server.
    if (!blob->Load()) return false;
    blob->GetBlobBuf();
  }
  return true;
}

bool TAsaSQL::Modify() {
  RequireUpdatable();
  if (!IsDirty()) return true;
  if (!ReadyOutgoingBlobs(true)) return false;
  return Run([&] {
    RecoverPosition();
    TOutgoingRow row(*this, FClient->AllocDescriptor(GetFieldCount()));
    const bool saved = RunChange(row.GetBlobVars(), [&] {
      for (const TVeluneFieldDef& def : FFieldDefs)
        if (IsColumnDirty(def)) row.Add(def);
      FClient->dbpp_update.Holding(FCursorName.c_str(), row.GetDescriptor());
      return Verify().Code;
    });
    if (saved) AcceptModifiedRow();
    return saved;
  });
}

void TAsaSQL::AcceptModifiedRow() {
  // What the row holds of a changed blob is the start of the value before.
  for (const TVeluneFieldDef& def : FFieldDefs)
    if (IsBlobType(def.GetDataType()) && IsColumnDirty(def) && !IsFieldNull(def.GetFieldNo()))
      MarkBlobTruncated(def.GetFieldNo());
  std::ranges::copy(FCurrBuffer, GetOldBuffer().begin());
  std::ranges::copy(FCurrNullsBuffer, GetOldNullsBuffer().begin());
  FBlobManager.ClearBlobs();
  // Unless the change was committed at once, a rollback may take it back, and the row is then read again.
  // A fetch can't come back to an appended row.
  FRowAccepted = !AutoCommits() && !FRowAppended;
}

/// The cursor now shows the row as stored, and so do the row's old values, against which the next `Modify`
/// finds what to send. Edits not yet sent go with the row.
void TAsaSQL::InternalRolledBack() {
  if (FRowAccepted && GetOpened()) Curr();
}

bool TAsaSQL::Append() {
  RequireUpdatable();
  if (!ReadyOutgoingBlobs(false)) return false;
  return Run([&] {
    RecoverPosition();
    TOutgoingRow row(*this, FClient->AllocDescriptorNoInd(GetFieldCount()));
    TOutcome inserted{};
    const bool saved = RunChange(row.GetBlobVars(), [&] {
      for (const TVeluneFieldDef& def : FFieldDefs) row.Add(def);
      ClearBlock();
      FClient->dbpp_put_into.Holding(FCursorName.c_str(), row.GetDescriptor(), sqlda_open.get());
      inserted = Verify();
      return inserted.Code;
    });
    if (inserted.Code != esql::Code::NoRow) {
      TakeFetchedRows(inserted.Count);
      ConvertFetchedBuffers();
      FRowAppended = true;
    }
    return saved;
  });
}

bool TAsaSQL::Delete() {
  RequireUpdatable();
  return Run([&] {
    RecoverPosition();
    return RunChange(vcl::TStrings(), [&] {
      FClient->dbpp_delete.Holding(FCursorName.c_str(), nullptr, nullptr);
      return Verify().Code;
    });
  });
}

}  // namespace kestrune
